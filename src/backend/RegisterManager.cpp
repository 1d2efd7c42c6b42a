/*
 * Runs the name panel that registers a guest account. Open prepares the controls, and
 * AplicaReglaOk then keeps the accept button in step with the name. RegisterAsGuest and a
 * successful FacebookLogin lead to the same registration request, whose callback reaches
 * OnRegisterDidFinish. While registrando is set, neither typing nor Update can turn the button
 * back on.
 */
#include "backend/RegisterManager.h"

#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Json.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "services/I18N.h"
#include "services/ZebAnalytics.h"

namespace ui = lm::ui;
namespace palette = lm::palette;

// Caches the global instance on first use. The dereference needs one to exist, which is why
// RegisterAsGuest tests Services::instance before calling this.
Services& RegisterManager::Servicio() {
    if (!service) service = Services::instance;
    return *service;
}

void RegisterManager::Open() {
    if (inputUserName && inputUserName->input) {
        inputUserName->input->characterLimit = kMaxNombre;
        inputUserName->input->onValueChanged = [this](const std::string&) {
            if (!registrando) AplicaReglaOk();
        };
    }
    if (okButton && okButton->button) okButton->button->interactable = false;
    if (ZebAnalytics::instance) ZebAnalytics::instance->Name_request();
}

void RegisterManager::Update() {
    if (!registrando) AplicaReglaOk();
}

void RegisterManager::AplicaReglaOk() {
    // One test drives both controls: an empty name disables the button and shows mano, and any
    // text does the reverse.
    bool vacio = Nombre().empty();
    if (okButton && okButton->button) okButton->button->interactable = !vacio;
    if (mano) mano->SetActive(vacio);
}

void RegisterManager::RegisterAsGuest() {
    if (!Services::instance) return;
    // The reply may arrive after this controller is gone, so the callback checks the weak pointer
    // before it touches any member.
    std::weak_ptr<bool> sigueVivo = vivo;
    Servicio().RegisterNewUser(Nombre(), [this, sigueVivo] {
        if (!sigueVivo.expired()) OnRegisterDidFinish();
    });
    registrando = true;
    if (okButton) {
        if (okButton->button) okButton->button->interactable = false;
        if (lm::Node* label = okButton->Child("Text")) label->SetText("Loading...");
    }
}

void RegisterManager::FacebookLogin() {
    EntraEnRedSocial({"public_profile", "email"}, [this] {
        PideGrafo("/me?fields=first_name", [this](const lm::SocialGraphResult& graph) {
            std::optional<lm::Json> me = lm::ParseJson(graph.text);
            std::string nombre;
            // A missing key reads as null and fails the string test, leaving nombre empty.
            if (me && me->is_object() && (*me)["first_name"].is_string())
                nombre = (*me)["first_name"].get<std::string>();
            if (inputUserName && inputUserName->input) inputUserName->input->SetText(nombre, false);
            RegisterAsGuest();
        });
    });
}

void RegisterManager::OnRegisterDidFinish() {
    // In the Register scene the player moves on to the first island; elsewhere the panel lies over
    // another screen and is just hidden.
    if (lm::SceneManager::Get().ActiveName() == "Register")
        screens::Load(screens::kIsla1);
    else if (panel)
        panel->SetActive(false);
}

RegisterManager* RegisterManager::Build(lm::Scene& scene, lm::Node* parent) {
    auto* manager = scene.AddController<RegisterManager>();
    lm::Node* root = ui::Empty(parent, "RegisterPanel", {0, 0}, {1080, 1920});
    lm::Node* box = ConstruyeMarco(root, 820);
    scene.AddController<I18N>(ui::Label(box, "Titulo", {0, -300}, {800, 110}, "", 62, palette::kTextDark),
                              "registroTitulo");
    lm::Node* input = ui::TextInput(box, "InputUserName", {0, -120}, {700, 120}, "", kMaxNombre);
    scene.AddController<I18N>(ui::Label(box, "Ayuda", {0, -30}, {700, 60}, "", 36, palette::kTextMuted,
                                        lm::HAlign::Centre, lm::FontFace::Text),
                              "registroNombre");
    lm::Node* mano = ui::Label(box, "Mano", {300, -60}, {90, 90}, "\xE2\x98\x9D", 70, palette::kTextGold);
    manager->ConstruyeBotones(scene, box, 280);
    // Open skips null controls, so these links must be set before it runs or the length limit and
    // change handler are not attached.
    manager->panel = root;
    manager->inputUserName = input;
    manager->mano = mano;
    return manager;
}
