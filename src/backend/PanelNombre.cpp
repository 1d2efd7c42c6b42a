/*
 * Gives the name panels their common parts: reading the typed name, the social-network calls and
 * the shared frame and buttons. A derived panel builds its layout with the two construction
 * methods and receives the button presses through its own AlAceptar and AlEntrarConRedSocial. Both
 * network calls hold only a weak reference to `vivo`, so an answer that arrives after the panel is
 * destroyed is dropped.
 */
#include "backend/PanelNombre.h"

#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "services/I18N.h"

using lm::Log;
namespace ui = lm::ui;
namespace palette = lm::palette;

// Without an input node or its input part the name reads as empty.
std::string PanelNombre::Nombre() const {
    return inputUserName && inputUserName->input ? inputUserName->input->text : std::string();
}

void PanelNombre::EntraEnRedSocial(const std::vector<std::string>& permisos, std::function<void()> alEntrar) {
    // A copy of the shared pointer would keep `vivo` alive and the test below would never find it
    // expired.
    std::weak_ptr<bool> sigueVivo = vivo;
    lm::SocialNetwork::Get().LogInWithReadPermissions(
        permisos, [sigueVivo, alEntrar = std::move(alEntrar)](const lm::SocialLoginResult& result) {
            if (sigueVivo.expired()) return;
            if (!result.loggedIn) {
                Log::Info("User cancelled login");
                return;
            }
            // Services learns of the sign-in before `alEntrar` runs, so the panel's next step
            // already finds it marked.
            if (Services::instance) Services::instance->MarcaRedSocialIniciada();
            alEntrar();
        });
}

void PanelNombre::PideGrafo(const std::string& ruta,
                            std::function<void(const lm::SocialGraphResult&)> alResponder) {
    std::weak_ptr<bool> sigueVivo = vivo;
    lm::SocialNetwork::Get().GraphRequest(
        ruta, [sigueVivo, alResponder = std::move(alResponder)](const lm::SocialGraphResult& graph) {
            // Must come first, since `alResponder` may use the destroyed panel.
            if (sigueVivo.expired()) return;
            if (!graph.Ok()) {
                Log::Error(graph.error);
                return;
            }
            alResponder(graph);
        });
}

lm::Node* PanelNombre::ConstruyeMarco(lm::Node* root, float alto) {
    ui::Box(root, "Velo", {0, 0}, {1080, 1920}, palette::kOverlayDim);
    lm::Node* box = ui::Box(root, "Panel", {0, 0}, {900, alto}, palette::kPanel, 40);
    box->image->outlineWidth = 6;
    box->image->outlineColor = palette::kPanelEdge;
    return box;
}

lm::Node* PanelNombre::ConstruyeBotones(lm::Scene& scene, lm::Node* box, float yRedSocial) {
    // The handlers capture this panel, so the buttons must not be pressed after it is gone.
    okButton = ui::Button(box, "OkButton", {0, 110}, {520, 130}, palette::kButtonPrimary, "",
                          [this] { AlAceptar(); });
    okButton->button->submitOnEnter = true;
    scene.AddController<I18N>(ui::Label(okButton, "Text", {0, 0}, {480, 110}, "", 56, palette::kTextLight),
                              "aceptar");
    lm::Node* red = ui::Button(box, "FacebookButton", {0, yRedSocial}, {640, 120}, palette::kButtonSecondary,
                               "", [this] { AlEntrarConRedSocial(); });
    scene.AddController<I18N>(ui::Label(red, "Text", {0, 0}, {600, 100}, "", 46, palette::kTextLight),
                              "conectarFacebook");
    return red;
}
