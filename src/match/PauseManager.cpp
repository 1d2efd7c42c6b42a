/*
 * Creates the pause panel and handles its sliders and buttons. Construye lays out the nodes
 * hidden; Open later finds them by name, fills in the stored volumes and attaches the handlers, so
 * it must run after Construye. Actions that belong to the host screen go out through the functions
 * in EnlacePausa, each tested for emptiness before it is called. Mostrar and Ocultar change active
 * state and opacity together, and Visible reads both to decide whether a button tap counts.
 */
#include "match/PauseManager.h"

#include <cmath>
#include <cstdlib>

#include "backend/PreferenceKeys.h"
#include "backend/ScreenNames.h"
#include "match/ColoresPartida.h"
#include "match/MatchLayout.h"
#include "match/TextosPartida.h"
#include "platform/Device.h"
#include "platform/Icons.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace ui = lm::ui;

lm::Node* PauseManager::Construye(lm::Node* root) {
    lm::Node* velo = match_layout::Velo(root, "pauseManager", 0.65f);
    velo->SetActive(false);
    velo->opacity = 0;
    lm::Node* p = match_layout::Panel(velo, "panel", {}, {940, 1500}, Traduce("pausa"));
    ui::IconLabel(p, "iconoMusica", {-400, -520}, 44, lm::Icon::Music, colores::kBlanco);
    ui::Label(p, "etiquetaMusica", {-250, -520}, {400, 60}, Traduce("musica"), 40, colores::kBlanco,
              lm::HAlign::Left);
    ui::Slider(p, "musica", {-40, -440}, {640, 60}, 1, {});
    ui::Label(p, "valueMusica", {360, -440}, {120, 60}, "100", 40, colores::kOro);
    ui::IconLabel(p, "iconoEfectos", {-400, -340}, 44, lm::Icon::Sound, colores::kBlanco);
    ui::Label(p, "etiquetaEfectos", {-250, -340}, {400, 60}, Traduce("efectos"), 40, colores::kBlanco,
              lm::HAlign::Left);
    ui::Slider(p, "efectos", {-40, -260}, {640, 60}, 1, {});
    ui::Label(p, "valueEfectos", {360, -260}, {120, 60}, "100", 40, colores::kOro);
    ui::AddIcon(
        ui::Button(p, "reanudar", {0, -120}, {560, 120}, colores::kColumna[3], Traduce("reanudar"), {}, 40),
        lm::Icon::Play);
    // Shares its position with "salir" below; Open activates just one of the two.
    ui::AddIcon(ui::Button(p, "terminar", {0, 20}, {560, 120}, colores::kColumna[1],
                           Traduce("terminarPartida"), {}, 40),
                lm::Icon::Exit);
    ui::AddIcon(ui::Button(p, "salir", {0, 20}, {560, 120}, colores::kLila, Traduce("cerrar"), {}, 40),
                lm::Icon::Close);
    ui::AddIcon(
        ui::Button(p, "comoJugar", {0, 160}, {560, 120}, colores::kPanel, Traduce("comoJugar"), {}, 40),
        lm::Icon::Info);
    ui::AddIcon(
        ui::Button(p, "privacidad", {-300, 320}, {280, 90}, colores::kPanel, Traduce("privacidad"), {}, 30),
        lm::Icon::Privacy);
    ui::AddIcon(ui::Button(p, "terminos", {0, 320}, {280, 90}, colores::kPanel, Traduce("terminos"), {}, 30),
                lm::Icon::Terms);
    ui::AddIcon(
        ui::Button(p, "licencias", {300, 320}, {280, 90}, colores::kPanel, Traduce("licencias"), {}, 30),
        lm::Icon::Info);
    ui::AddIcon(ui::Button(p, "Spanish", {-300, 460}, {260, 90}, colores::kPanelClaro, "ES", {}, 30),
                lm::Icon::Language);
    ui::AddIcon(ui::Button(p, "English", {0, 460}, {260, 90}, colores::kPanelClaro, "EN", {}, 30),
                lm::Icon::Language);
    ui::AddIcon(ui::Button(p, "French", {300, 460}, {260, 90}, colores::kPanelClaro, "FR", {}, 30),
                lm::Icon::Language);
    ui::Label(p, "versionText", {0, 650}, {600, 50}, "", 30, colores::kLetraSinBoost);
    return velo;
}

// True when the scene name contains "Game", as "Game1Carton" and "GameMulticarton" do. Another
// screen with that text in its name would also get the match version of the menu.
bool PauseManager::EnPartida() const {
    return GetScene() && GetScene()->Name().find("Game") != std::string::npos;
}

// Returns early on a screen without the menu; menu then stays null, which Mostrar, Ocultar and
// Visible all accept.
void PauseManager::Open() {
    menu = Find("pauseManager");
    if (!menu) return;
    // An unset or empty variable keeps the default address.
    if (const char* url = std::getenv("LUMORA_LEGAL_URL"); url && *url) direccionLegal = url;
    lm::Node* p = menu->Child("panel");
    musica = p->Child("musica");
    efectos = p->Child("efectos");
    valueMusica = p->Child("valueMusica");
    valueEfectos = p->Child("valueEfectos");
    versionText = p->Child("versionText");
    salir = p->Child("salir");
    reanudar = p->Child("reanudar");
    terminar = p->Child("terminar");
    // Null on a screen without this panel; Terminar checks for that.
    pantallaTerminarJuego = Find("panelTerminarJuego");
    versionText->SetText("v" + lm::Device::AppVersion());
    if (auto* sm = SoundManager::instance) sm->CargaVolumenes();
    float vm = pref::volumenMusica.Get(), ve = pref::volumenEfectos.Get();
    if (musica->slider) {
        // The start value is set before the handler is attached, so on first opening this cannot
        // write the preference back.
        musica->slider->Set(vm, false);
        musica->slider->onValueChanged = [this](float v) { CambiaMusica(v); };
    }
    if (efectos->slider) {
        efectos->slider->Set(ve, false);
        efectos->slider->onValueChanged = [this](float v) { CambiaEfectos(v); };
    }
    // Volumes are fractions shown as percentages, rounded to the nearest whole: 0.456 shows 46,
    // where a plain cast would give 45.
    valueMusica->SetText(std::to_string(static_cast<int>(std::lround(vm * 100))));
    valueEfectos->SetText(std::to_string(static_cast<int>(std::lround(ve * 100))));
    // A match offers resume and end; elsewhere the menu offers close and shows the version.
    bool partida = EnPartida();
    salir->SetActive(!partida);
    versionText->SetActive(!partida);
    reanudar->SetActive(partida);
    terminar->SetActive(partida);
    reanudar->Button().onClick = [this] { Reanudar(); };
    salir->Button().onClick = [this] { Salir(); };
    terminar->Button().onClick = [this] { Terminar(); };
    p->Child("comoJugar")->Button().onClick = [this] { ComoJugar(); };
    for (const char* legal : {"privacidad", "terminos", "licencias"})
        p->Child(legal)->Button().onClick = [this] { AbrirLegal(); };
    for (const char* idioma : {"Spanish", "English", "French"}) {
        std::string nombre = idioma;
        p->Child(idioma)->Button().onClick = [this, nombre] { CambiaIdioma(nombre); };
    }
}

// Mostrar's fade counts as visible from its start, and Ocultar's until the opacity reaches 0.
bool PauseManager::Visible() const {
    return menu && menu->ActiveSelf() && menu->opacity > 0;
}

void PauseManager::Mostrar(float fundido) {
    if (!menu) return;
    // A fade left running by Ocultar would go on pulling the opacity down and then deactivate the
    // menu that is being shown.
    lm::Tweens::KillTarget(menu);
    menu->SetActive(true);
    if (fundido <= 0) {
        menu->opacity = 1;
        return;
    }
    // Slightly above 0, so that Visible() is true at once and the buttons respond during the fade.
    menu->opacity = 0.01f;
    lm::Tweens::Fade(menu, 1, fundido).SetUpdate(true);
}

void PauseManager::Ocultar(float fundido) {
    if (!menu) return;
    lm::Tweens::KillTarget(menu);
    if (fundido <= 0) {
        menu->opacity = 0;
        menu->SetActive(false);
        return;
    }
    // The node is deactivated after the fade, since doing it earlier would cut the fade short. The
    // callback holds the node itself and does not use this controller.
    lm::Node* m = menu;
    lm::Tweens::Fade(menu, 0, fundido).SetUpdate(true).OnComplete([m] { m->SetActive(false); });
}

void PauseManager::Reanudar() {
    if (!Visible()) return;
    // A linked screen takes over completely: the menu is not hidden here, so that callback must
    // see to it.
    if (enlace.reanudar)
        enlace.reanudar();
    else
        Ocultar(0.01f);
}

void PauseManager::Salir() {
    if (Visible()) Ocultar(0.3f);
}

// Does not end the match. It brings up the confirmation panel, if there is one, and closes the
// menu at once; the match ends through AceptarTerminar.
void PauseManager::Terminar() {
    if (!Visible()) return;
    if (pantallaTerminarJuego) {
        pantallaTerminarJuego->SetActive(true);
        pantallaTerminarJuego->opacity = 0;
        lm::Tweens::Fade(pantallaTerminarJuego, 1, 0.3f).SetUpdate(true);
    }
    Ocultar(0);
}

// Has no Visible() test, unlike the button handlers: Terminar has already hidden the menu when the
// confirmation panel is accepted, so the test would block it.
void PauseManager::AceptarTerminar() {
    if (enlace.terminar) enlace.terminar();
}

void PauseManager::ComoJugar() {
    if (!Visible()) return;
    Ocultar(0.3f);
    // Without a link the menu still closes and the analytics call below is still made.
    if (enlace.comoJugar) enlace.comoJugar();
    if (auto* za = ZebAnalytics::instance) za->TutorialSacado();
}

void PauseManager::AbrirLegal() {
    if (Visible()) lm::Device::OpenURL(direccionLegal);
}

// The preference must be stored before CargaVolumenes, which takes no argument and so cannot be
// handed the new value. The label rounds halves up: 0.375 shows 38.
void PauseManager::CambiaMusica(float valor) {
    if (valueMusica) valueMusica->SetText(std::to_string(static_cast<int>(std::lround(valor * 100))));
    pref::volumenMusica.Set(valor);
    if (auto* sm = SoundManager::instance) sm->CargaVolumenes();
}

void PauseManager::CambiaEfectos(float valor) {
    if (valueEfectos) valueEfectos->SetText(std::to_string(static_cast<int>(std::lround(valor * 100))));
    pref::volumenEfectos.Set(valor);
    if (auto* sm = SoundManager::instance) sm->CargaVolumenes();
    // Only a match is told of the change; on other screens the link is not called even when set.
    if (EnPartida() && enlace.efectosCambiados) enlace.efectosCambiados();
}

// The panel's texts are translated when Construye makes them, so nodes already on screen would
// keep the old language. Loading the home screen after the change leaves the current screen, a
// match included.
void PauseManager::CambiaIdioma(const std::string& idioma) {
    if (!Visible()) return;
    I18NDictionary::ChangeLanguage(idioma);
    screens::Load(screens::kHome);
}
