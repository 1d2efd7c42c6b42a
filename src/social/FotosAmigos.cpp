/*
 * Serves pictures from a disk cache and refreshes them through at most one running transfer per
 * cache file. Pide answers at once with what is on disk and, if that is missing or stale, queues
 * the listener in esperando and starts a download unless one is running. Descargado closes the
 * transfer, writes the file and then calls the queued listeners. Both maps use the full cache path
 * as their key.
 */
#include "social/FotosAmigos.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Http.h"
#include "platform/ImageSearch.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kCaducidad = std::chrono::hours(24 * 7);

uint64_t Digest(const std::string& texto) {
    // Unsigned overflow wraps, which the multiplication relies on. The result is part of file
    // names on disk, so changing either constant makes the pictures already cached unfindable.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : texto)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

bool Reciente(const fs::path& archivo) {
    std::error_code ec;
    const auto cuando = fs::last_write_time(archivo, ec);
    // A missing file or unreadable time counts as old, which leads to a fetch.
    if (ec) return false;
    return fs::file_time_type::clock::now() - cuando < kCaducidad;
}

// Written beside and renamed over, so a half-written picture is never shown.
bool Escribe(const fs::path& archivo, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(archivo.parent_path(), ec);
    const fs::path temporal = archivo.string() + ".tmp";
    {
        std::ofstream out(temporal, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Flushing brings a write error out before the check, and the inner block closes the file
        // before it is renamed.
        out.flush();
        if (!out) return false;
    }
    fs::rename(temporal, archivo, ec);
    return !ec;
}

}  // namespace

FotosAmigos::~FotosAmigos() {
    // The pending callbacks capture this object, so they must not outlive it.
    for (const auto& [archivo, id] : transferencias)
        lm::HttpClient::Get().Cancel(id);
}

std::string FotosAmigos::NombreArchivo(const std::string& id) {
    std::string nombre;
    for (unsigned char c : id)
        if (std::isalnum(c) && nombre.size() < 40) nombre += static_cast<char>(c);
    // Sixteen hex digits and the terminator. The ids "ab-12" and "ab12" both start "ab12_", and
    // the digest of the whole id tells them apart.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(id)));
    return nombre + "_" + digest + ".png";
}

bool FotosAmigos::DireccionAceptable(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string FotosAmigos::Pide(const std::string& id, const std::string& url, Lista lista) {
    if (id.empty()) return {};
    const std::string archivo = lm::Paths::DataFile(std::string(kCarpeta) + "/" + NombreArchivo(id));
    std::error_code ec;
    const std::string guardada = fs::exists(archivo, ec) ? archivo : std::string();
    if ((!guardada.empty() && Reciente(archivo)) || url.empty()) return guardada;
    if (!DireccionAceptable(url)) {
        lm::Log::Warning("friend picture: not an http address, not fetched");
        return guardada;
    }
    esperando[archivo].push_back(std::move(lista));
    // Later requests for the same file join the running transfer, and their url is not used.
    if (!transferencias.count(archivo))
        transferencias[archivo] = lm::ImageSearch::Download(
            url, [this, archivo](bool ok, const std::string& bytes) { Descargado(archivo, ok, bytes); });
    return guardada;
}

void FotosAmigos::Descargado(const std::string& archivo, bool ok, const std::string& bytes) {
    transferencias.erase(archivo);
    // The listeners move to a local list and both map entries go before any listener runs, so one
    // that calls Pide again does not disturb this loop. After a failure they are dropped uncalled,
    // and the next Pide starts a new download.
    std::vector<Lista> listas = std::move(esperando[archivo]);
    esperando.erase(archivo);
    if (!ok) return;  // the download path has logged why
    if (!Escribe(archivo, bytes)) {
        lm::Log::Warning("friend picture: cannot write ", archivo);
        return;
    }
    for (Lista& lista : listas)
        if (lista) lista(archivo);
}
