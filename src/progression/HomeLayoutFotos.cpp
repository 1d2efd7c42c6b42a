/*
 * Gets a picture for a card by searching with two random keywords, downloading one of the hits,
 * writing it to a data file and showing that file on the node. Busca starts the chain, AlResponder
 * picks a hit and AlDescargar stores it; an empty reply or a failed download goes through
 * Reintenta back to a new search. The rival and daily requests each have their own Peticion, whose
 * transferencia holds the transfer under way and goes back to 0 when its callback starts.
 */
#include "progression/HomeLayoutFotos.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/RandomProfilePicture.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "progression/HomeLayoutModel.h"

namespace {

constexpr int kMaxHits = 100;

std::string_view Palabra() {
    const auto& palabras = RandomProfilePicture::keywords;
    return palabras[static_cast<size_t>(
        lm::Random::Shared().Range(0, static_cast<int>(palabras.size()) - 1))];
}

// The drawn face ("icono") is hidden here and not earlier, so it stays in view while a search runs
// or when none succeeds.
void Pon(lm::Node* imagen, const std::string& path) {
    if (!imagen) return;
    imagen->Image().picture = path;
    imagen->image->shape = lm::Shape::Ellipse;
    imagen->image->preserveAspect = true;
    if (lm::Node* cara = imagen->Child("icono")) cara->SetActive(false);
}

}  // namespace

HomeLayoutFotos::~HomeLayoutFotos() {
    // A reply that arrives after the screen closed must not reach its nodes.
    for (Peticion* p : {&rival, &diario})
        if (p->transferencia) lm::HttpClient::Get().Cancel(p->transferencia);
}

bool HomeLayoutFotos::EscribeAtomico(const std::string& path, const std::string& bytes) {
    const std::string temporal = path + ".tmp";
    {
        // The inner block closes the stream before the rename below, and the flush brings out
        // buffered write errors in time for the test.
        std::ofstream out(temporal, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporal, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporal, path, ec);
    if (ec) {
        std::filesystem::remove(temporal, ec);
        return false;
    }
    return true;
}

std::string HomeLayoutFotos::Direccion() {
    // A configured address wins over the game server's; with neither, the empty result makes Busca
    // give up without counting an attempt.
    const std::string& configurada = lm::ImageSearch::Settings().address;
    if (!configurada.empty()) return configurada;
    if (Services::ServerAddress().empty()) return {};
    return Services::ServerAddress() + RandomProfilePicture::kRutaBusqueda;
}

void HomeLayoutFotos::PideRival(lm::Node* imagen) {
    // A search still running answers into the request it belongs to, never a newer one.
    if (rival.transferencia) lm::HttpClient::Get().Cancel(rival.transferencia);
    // A whole new Peticion also sets intentos back to 0, so this picture gets all its attempts.
    rival = Peticion{imagen, false, 0, 0, 0};
    Busca(rival);
}

void HomeLayoutFotos::PideRivalDiario(lm::Node* imagen, int hoy) {
    const std::string path = lm::Paths::DataFile(kArchivoDiario);
    std::error_code ec;
    const bool existe = std::filesystem::is_regular_file(path, ec);
    if (!home_layout::NecesitaFotoNueva(pref::diaImagen.Get(), hoy, existe)) {
        Pon(imagen, path);
        return;
    }
    if (diario.transferencia) lm::HttpClient::Get().Cancel(diario.transferencia);
    diario = Peticion{imagen, true, hoy, 0, 0};
    Busca(diario);
}

void HomeLayoutFotos::Busca(Peticion& p) {
    const std::string direccion = Direccion();
    if (direccion.empty()) {
        lm::Log::Warning("home rival picture: no image-search address is configured");
        return;
    }
    // Counted before the search, so a failure in either the search or its download uses up one
    // attempt. The callbacks keep a reference to p, which is the member rival or diario, and the
    // destructor cancels what still runs.
    ++p.intentos;
    p.transferencia =
        lm::ImageSearch::Search(direccion, Palabra(), Palabra(), [this, &p](const lm::ImageSearchReply& r) {
            p.transferencia = 0;
            AlResponder(p, r);
        });
}

void HomeLayoutFotos::Reintenta(Peticion& p) {
    if (p.intentos >= kMaxIntentos) {
        lm::Log::Warning("home rival picture: none after ", p.intentos, " attempts; the drawn face stays");
        return;
    }
    Busca(p);
}

void HomeLayoutFotos::AlResponder(Peticion& p, const lm::ImageSearchReply& reply) {
    if (reply.totalHits <= 0 || reply.previewUrls.empty()) {
        Reintenta(p);
        return;
    }
    // With 250 hits announced and 20 addresses on the page, total is 100 and the index is then
    // held to 19 at most.
    const int total = std::min(reply.totalHits, kMaxHits);
    // A page may hold fewer hits than the total announces.
    const int i =
        std::min(RandomProfilePicture::IndiceDeHit(total), static_cast<int>(reply.previewUrls.size()) - 1);
    const std::string& url = reply.previewUrls[static_cast<size_t>(i)];
    if (url.empty()) {
        Reintenta(p);
        return;
    }
    p.transferencia = lm::ImageSearch::Download(url, [this, &p](bool ok, const std::string& bytes) {
        p.transferencia = 0;
        AlDescargar(p, ok, bytes);
    });
}

void HomeLayoutFotos::AlDescargar(Peticion& p, bool ok, const std::string& bytes) {
    if (!ok) {
        Reintenta(p);
        return;
    }
    const std::string path = lm::Paths::DataFile(p.diaria ? kArchivoDiario : kArchivoRival);
    if (!EscribeAtomico(path, bytes)) {
        lm::Log::Warning("home rival picture: cannot write ", path);
        return;
    }
    // The day is saved after the file is in place, so a failed write leaves the old day and does
    // not mark the picture as today's.
    if (p.diaria) pref::diaImagen.Set(p.hoy);
    Pon(p.imagen, path);
}
