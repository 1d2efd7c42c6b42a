/*
 * Finds a picture for the rival through a chain of asynchronous steps: Busca sends a search,
 * AlResponder picks a hit and starts its download, and AlDescargar writes the file and shows it. A
 * failed step goes to Reintenta, which starts again from a new search until the attempts run out
 * and the fixed picture is used. Both outcomes end in Termina, which sets listo and reveals the
 * continue button. Meanwhile Update keeps changing the name each frame, unless the first rival's
 * fixed name is in use.
 */
#include "match/RandomProfilePicture.h"

#include <algorithm>
#include <fstream>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/SocialNetworkLocal.h"
#include "platform/Trace.h"

// kKeywords must equal the number of words: std::array would fill missing entries with empty views
// without a compile error.
const std::array<std::string_view, RandomProfilePicture::kKeywords> RandomProfilePicture::keywords = {
    "cats",  "dogs",   "games",  "videogames", "art",   "profile", "face",     "fanart", "excursion",
    "music", "nature", "film",   "movie",      "name",  "house",   "football", "soccer", "hockey",
    "geek",  "sport",  "apple",  "",           "cloud", "fruit",   "sound",    "happy",  "party",
    "fire",  "heavy",  "guitar", "drums",      "anime", "manga"};

namespace {

constexpr size_t kRespuestaMinima = 60;  // replies this short carry no hits
constexpr int kMaxHits = 100;

bool GuiaHecha() {
    return pref::Tutorial1.Get() == 1;
}

// If the file cannot be opened the stream is already in a failed state, write does nothing and the
// result is false.
bool Escribe(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

// transferencia is 0 when no request is pending; each callback clears it on arrival.
RandomProfilePicture::~RandomProfilePicture() {
    // A reply that arrives after the screen closed must not reach this component.
    if (transferencia) lm::HttpClient::Get().Cancel(transferencia);
}

std::string_view RandomProfilePicture::Palabra() {
    return keywords[static_cast<size_t>(lm::Random::Shared().Range(0, kKeywords - 1))];
}

// Halves round down: "games" and "guitar" give "ga" and "gui", so "gagui".
std::string RandomProfilePicture::NombreDe(std::string_view primera, std::string_view segunda) {
    return std::string(primera.substr(0, primera.size() / 2)) +
           std::string(segunda.substr(0, segunda.size() / 2));
}

// With 10 hits the bounds are 1 and 8. With two hits the upper bound would be 0, below the lower
// one, so it is raised to 1.
int RandomProfilePicture::IndiceDeHit(int totalHits) {
    if (totalHits <= 1) return 0;
    return lm::Random::Shared().Range(1, std::max(1, totalHits - 2));
}

void RandomProfilePicture::Start() {
    // Must come before Busca, which can finish at once with the fixed picture and reveal the
    // button; hiding it afterwards would leave it hidden.
    if (continueButton) continueButton->SetActive(false);
    if (!GuiaHecha()) {
        // Stops Update from replacing the fixed name.
        nombreFijo = true;
        if (Services::instance) Services::instance->SetRival(firstRivalName);
        if (profileName) profileName->SetText(firstRivalName);
    }
    Busca();
}

void RandomProfilePicture::Update() {
    if (listo || nombreFijo) return;
    // A new name every frame while the picture loads; the last one stays.
    std::string_view a = Palabra(), b = Palabra();
    std::string nombre = NombreDe(a, b);
    if (profileName) profileName->SetText(nombre);
    if (Services::instance) Services::instance->SetRival(nombre);
}

// A configured address wins over the one derived from the game server; an empty result means that
// no search is possible.
std::string RandomProfilePicture::DireccionBusqueda() const {
    const std::string& configurada = lm::ImageSearch::Settings().address;
    if (!configurada.empty()) return configurada;
    if (Services::ServerAddress().empty()) return {};
    return Services::ServerAddress() + kRutaBusqueda;
}

void RandomProfilePicture::Busca() {
    std::string direccion = DireccionBusqueda();
    // Another attempt would find the same lack of an address, so this goes straight to the fixed
    // picture.
    if (direccion.empty()) {
        lm::Log::Warning("rival picture: no image-search address is configured");
        MuestraImagenFija();
        return;
    }
    ++intentos;
    // Drawn separately from the words in Update, so the picture has no link with the name shown.
    std::string_view a = Palabra(), b = Palabra();
    if (lm::Trace::Enabled())
        lm::Trace::Emit("rivalsearch", {{"attempt", intentos}, {"q", std::string(a) + "+" + std::string(b)}});
    transferencia = lm::ImageSearch::Search(direccion, a, b, [this](const lm::ImageSearchReply& r) {
        // Cleared before AlResponder, which may start a new request and store its id; clearing
        // afterwards would lose that id and the destructor could not cancel it.
        transferencia = 0;
        AlResponder(r);
    });
}

void RandomProfilePicture::Reintenta() {
    // Busca has already counted the attempt that failed, so the fourth failure ends the search.
    if (intentos >= kMaxIntentos) {
        lm::Log::Warning("rival picture: no picture after ", intentos, " attempts; the fixed one is shown");
        MuestraImagenFija();
        return;
    }
    Busca();
}

void RandomProfilePicture::AlResponder(const lm::ImageSearchReply& reply) {
    if (reply.bytes <= kRespuestaMinima || reply.totalHits <= 0 || reply.previewUrls.empty()) {
        Reintenta();
        return;
    }
    // A reply announcing 500 hits counts as 100, giving bounds of 1 and 98; if it lists 20
    // addresses, the index is then limited to 19.
    int total = std::min(reply.totalHits, kMaxHits);
    // A page may hold fewer hits than the total announces.
    int i = std::min(IndiceDeHit(total), static_cast<int>(reply.previewUrls.size()) - 1);
    const std::string& url = reply.previewUrls[static_cast<size_t>(i)];
    // Until the tutorial is done the hit is dropped, and the fixed face goes with the fixed name
    // set in Start.
    if (!GuiaHecha()) {
        MuestraImagenFija();
        return;
    }
    if (url.empty()) {
        Reintenta();
        return;
    }
    transferencia = lm::ImageSearch::Download(url, [this](bool ok, const std::string& bytes) {
        transferencia = 0;
        AlDescargar(ok, bytes);
    });
}

void RandomProfilePicture::AlDescargar(bool ok, const std::string& bytes) {
    if (!ok) {
        Reintenta();
        return;
    }
    // Two files in turn, so the picture of the match before is never overwritten while it may be shown.
    std::string path = lm::Paths::DataFile("RivalBusqueda1.png");
    // The name stored for the match decides: if it is the first file the second is written, and in
    // any other case the first.
    if (Services::instance && Services::instance->Match().rivalImage == path)
        path = lm::Paths::DataFile("RivalBusqueda2.png");
    if (!Escribe(path, bytes)) {
        lm::Log::Warning("rival picture: cannot write ", path);
        Reintenta();
        return;
    }
    if (profilePicture) profilePicture->Image().picture = path;
    if (Services::instance) Services::instance->SetRivalImage(path);
    Termina();
}

std::string RandomProfilePicture::ImagenFija() {
    if (!firstRivalPicture.empty()) return firstRivalPicture;
    // The fixed rival's face is a generated avatar, written once into the data folder.
    std::string path = lm::Paths::DataFile("PrimerRival.png");
    std::ifstream existe(path, std::ios::binary);
    // An existing file is reused as it is, so changing firstRivalName does not redraw the face. If
    // writing fails the path stays empty and the next call tries again.
    if (existe || Escribe(path, lm::SocialNetworkLocal::AvatarPng(firstRivalName, 128)))
        firstRivalPicture = path;
    return firstRivalPicture;
}

void RandomProfilePicture::MuestraImagenFija() {
    usoImagenFija = true;
    std::string imagen = ImagenFija();
    // With no path the node keeps the picture it has, while Services still receives the empty
    // path.
    if (profilePicture && !imagen.empty()) profilePicture->Image().picture = imagen;
    if (Services::instance) Services::instance->SetRivalImage(imagen);
    Termina();
}

void RandomProfilePicture::Termina() {
    // Also stops Update, so the name set last is the one that stays.
    listo = true;
    if (continueButton) continueButton->SetActive(true);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("rivalsearch",
                        {{"ready", true},
                         {"attempts", intentos},
                         {"fixed", usoImagenFija},
                         {"name", Services::instance ? Services::instance->Match().rival : std::string()}});
}
