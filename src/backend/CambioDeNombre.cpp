/*
 * Runs the dialog that lets a player replace a generated name, either by typing one or through
 * Facebook. Services carries out the change, and its reply closes the panel or unlocks it for
 * another try. While registrando is set, Update leaves the confirm button alone. Replies from
 * Services check the weak pointer to vivo before they touch the dialog.
 */
#include "backend/CambioDeNombre.h"

#include <filesystem>
#include <fstream>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "services/I18N.h"
#include "services/ZebAnalytics.h"

using lm::Log;
namespace ui = lm::ui;
namespace palette = lm::palette;

// Offered only while the name was never changed, still contains lowercase "user" ("user48" does,
// "Ana" does not) and the match counter is at 3 or more.
bool CambioDeNombre::TocaOfrecer() {
    Services* s = Services::instance;
    return s && pref::nombreYaCambiado.Get() <= 0 && s->Profile().user.find("user") != std::string::npos &&
           pref::partidasCambioDeNombre.Get() > 2;
}

void CambioDeNombre::Abrir() {
    // Restarting the count spaces the offers: a player who closes the panel is not asked again
    // until it has passed 2 once more.
    pref::partidasCambioDeNombre.Set(0);
    if (ZebAnalytics::instance) ZebAnalytics::instance->Name_request();
    registrando = false;
    if (inputUserName && inputUserName->input) inputUserName->input->characterLimit = kMaxNombre;
    if (okButton && okButton->button) okButton->button->interactable = false;
    if (panel) panel->SetActive(true);
}

void CambioDeNombre::Cerrar() {
    if (panel) panel->SetActive(false);
}

bool CambioDeNombre::Abierto() const {
    return panel && panel->ActiveSelf();
}

void CambioDeNombre::Update() {
    // Without the registrando test the next frame would enable the button again during a request
    // and allow a second one.
    if (!Abierto() || registrando) return;
    if (okButton && okButton->button) okButton->button->interactable = !Nombre().empty();
}

// An empty argument means the name typed in the input field; if that is empty too, nothing is
// sent.
void CambioDeNombre::RegisterAsGuest(const std::string& nombre) {
    Services* s = Services::instance;
    std::string elegido = nombre.empty() ? Nombre() : nombre;
    if (!s || elegido.empty()) return;
    registrando = true;
    if (okButton && okButton->button) okButton->button->interactable = false;
    // The callback holds a raw this, so it first checks that vivo still exists; the reply may come
    // after the dialog is gone.
    std::weak_ptr<bool> sigueVivo = vivo;
    s->CambiaDeNombre(elegido, "", [this, sigueVivo](bool ok) {
        if (!sigueVivo.expired()) AlTerminarCambio(ok);
    });
}

void CambioDeNombre::AlTerminarCambio(bool ok) {
    if (ok) {
        pref::nombreYaCambiado.Set(1);
        Cerrar();
        registrando = false;
        return;
    }
    // The error was logged by the request; the typed name stays so the player can send it again.
    registrando = false;
    if (okButton && okButton->button) okButton->button->interactable = !Nombre().empty();
}

// Writes the picture under a temporary name and renames it into place, so a failed write leaves
// the previous picture whole.
void CambioDeNombre::GuardaFoto(const std::string& png) {
    if (png.empty()) return;
    std::string path = lm::Paths::DataFile("Background.png");
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // Flushing first brings buffered write errors into the stream state tested next. The block
        // then closes the file before the rename.
        out.flush();
        if (!out) {
            Log::Error("CambioDeNombre: cannot write the profile picture");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        Log::Error("CambioDeNombre: cannot save the profile picture: ", ec.message());
        return;
    }
    if (Services::instance) Services::instance->SetUserImage(path);
}

// After login the picture and the identity are requested separately, so a missing picture does not
// hold back the registration.
void CambioDeNombre::FacebookLogin() {
    EntraEnRedSocial({"public_profile", "email", "user_friends"}, [this] {
        PideGrafo("/me/picture?type=med",
                  [this](const lm::SocialGraphResult& graph) { GuardaFoto(graph.bytes); });
        PideGrafo("/me?fields=id,name,email", [this](const lm::SocialGraphResult& graph) {
            std::optional<lm::Json> me = lm::ParseJson(graph.text);
            if (!me || !me->is_object() || !Services::instance) return;
            // A field that is absent or not a string becomes an empty string.
            auto text = [&](const char* key) {
                auto it = me->find(key);
                return it != me->end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            std::weak_ptr<bool> sigueVivo = vivo;
            Services::instance->RegisterNewUserFacebook(text("name"), text("id"), [this, sigueVivo] {
                if (!sigueVivo.expired()) Cerrar();
            });
        });
    });
}

CambioDeNombre* CambioDeNombre::Build(lm::Scene& scene, lm::Node* parent) {
    auto* manager = scene.AddController<CambioDeNombre>();
    lm::Node* root = ui::Empty(parent, "CambioDeNombre", {0, 0}, {1080, 1920});
    lm::Node* box = ConstruyeMarco(root, 880);
    scene.AddController<I18N>(ui::Label(box, "Titulo", {0, -330}, {800, 110}, "", 62, palette::kTextDark),
                              "cambioNombreTitulo");
    scene.AddController<I18N>(ui::Label(box, "Descripcion", {0, -220}, {780, 110}, "", 40,
                                        palette::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text),
                              "cambioNombreDesc");
    lm::Node* input = ui::TextInput(box, "InputUserName", {0, -70}, {700, 120}, "", kMaxNombre);
    scene.AddController<I18N>(ui::Label(box, "FacebookDesc", {0, 240}, {780, 70}, "", 36, palette::kTextMuted,
                                        lm::HAlign::Centre, lm::FontFace::Text),
                              "conectarFacebookDesc");
    manager->facebookButton = manager->ConstruyeBotones(scene, box, 340);
    manager->panel = root;
    manager->inputUserName = input;
    // The panel is built hidden; Abrir shows it.
    root->SetActive(false);
    return manager;
}
