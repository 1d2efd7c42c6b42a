/*
 * Builds the rival-search screen, starts loading the match scene behind it and holds that scene
 * back until the player presses the button. Construye makes the nodes and hands the rival's
 * portrait, name and the button to RandomProfilePicture. Open finds the nodes again by name and
 * starts the load, Update takes the button becoming active as the sign that a rival was found, and
 * Continuar stores the progress and releases the load. The names tie Construye to Open, so a
 * renamed node has to change in both.
 */
#include "match/BuscarRivalManager.h"

#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BotJugador.h"
#include "match/ColoresPartida.h"
#include "match/EmojiManager.h"
#include "match/FinalScreen.h"
#include "match/GameManager.h"
#include "match/MatchLayout.h"
#include "match/MatchScreens.h"
#include "match/RandomProfilePicture.h"
#include "match/SimulacionRival.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"

namespace {

using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;

Node* Texto(Node* parent, const std::string& nombre, Vec2 pos, Vec2 size, const std::string& t, float tam,
            lm::Color color) {
    Node* n = ui::Label(parent, nombre, pos, size, t, tam, color);
    n->Text().autoFit = true;
    // Labels let touches through, so one lying over a button does not take its press.
    n->text->raycastTarget = false;
    return n;
}

// A round portrait with a white frame and an initial drawn until a picture is set.
Node* Retrato(Node* parent, const std::string& nombre, Vec2 pos, lm::Color fondo) {
    // A frame 330 across around a photo of 300 leaves a white rim of 15 on each side. The photo is
    // returned, not the frame, which is why Open looks for "userPictureMarco/userPicture".
    Node* marco = match_layout::SinToques(ui::Circle(parent, nombre + "Marco", pos, 330, colores::kBlanco));
    marco->image->shadowSize = 18;
    Node* foto = match_layout::SinToques(ui::Circle(marco, nombre, {}, 300, fondo));
    foto->image->preserveAspect = true;
    return foto;
}

}  // namespace

void BuscarRivalManager::RegistraPantallas() {
    screens::Register(screens::kBuscarRival, [](lm::Scene& s) { Construye(s); });
    RegisterMatchScreens(&BuscarRivalManager::ExtiendePartida);
}

void BuscarRivalManager::ExtiendePartida(lm::Scene& escena, GameManager& partida) {
    SimulacionRival::Adjunta(escena, partida.hooks);
    EmojiManager::Adjunta(escena, partida.hooks);
    FinalScreen::Adjunta(escena, partida.hooks);
}

screens::ScreenName BuscarRivalManager::PantallaPartida(int numeroCartones) {
    // Values below 2, zero included, open the single-card screen; 2 and above share the other one.
    return numeroCartones < 2 ? screens::kGame1Carton : screens::kGameMulticarton;
}

void BuscarRivalManager::Construye(lm::Scene& escena) {
    Node* root = escena.Root();
    match_layout::SinToques(ui::Gradient(root, "Fondo", {},
                                         {lm::Engine::kCanvasWidth, lm::Engine::kCanvasHeight},
                                         colores::kFondoArriba, colores::kFondoAbajo));
    Node* titulo = Texto(root, "estado", {0, -760}, {980, 120}, I18NDictionary::GetText("buscandoRival"), 70,
                         colores::kOro);
    titulo->text->bold = true;
    titulo->text->outlineWidth = 4;

    Node* yo = Retrato(root, "userPicture", {0, -420}, colores::kLila);
    Texto(yo, "inicial", {}, {240, 240}, "", 140, colores::kBlanco);
    Texto(root, "nombreTU", {0, -210}, {900, 90}, "", 56, colores::kBlanco)->text->bold = true;

    Node* vs = match_layout::SinToques(ui::Circle(root, "vs", {0, -60}, 150, colores::kColumna[1]));
    vs->image->outlineWidth = 6;
    vs->image->outlineColor = colores::kOro;
    Texto(vs, "texto", {}, {130, 110}, "VS", 70, colores::kBlanco)->text->bold = true;

    Node* rival = Retrato(root, "rivalPicture", {0, 300}, colores::kColumna[0]);
    Node* nombre = Texto(root, "nombreRival", {0, 510}, {900, 90}, "", 56, colores::kBlanco);
    nombre->text->bold = true;
    Node* indicador = match_layout::SinToques(
        ui::Ring(root, "indicador", {0, 300}, 360, 14, colores::kOro.WithAlpha(0.9f)));
    // With a radial fill of 0.3 only an arc of the ring is drawn. A full ring would look still
    // while Open spins it.
    indicador->image->fillMethod = lm::FillMethod::Radial;
    indicador->image->fillAmount = 0.3f;

    Node* tip = match_layout::SinToques(
        ui::Box(root, "tutorial", {0, 660}, {960, 140}, colores::kPanel.WithAlpha(0.9f), 30));
    tip->image->outlineWidth = 3;
    tip->image->outlineColor = colores::kLila;
    Node* t =
        Texto(tip, "texto", {}, {900, 120}, I18NDictionary::GetText("consejoRival"), 40, colores::kBlanco);
    t->text->wrap = true;
    tip->SetActive(false);

    Node* boton = ui::Button(root, "continuar", {0, 830}, {560, 150}, colores::kOro,
                             I18NDictionary::GetText("continuar"), {}, 75);
    boton->image->shadowSize = 14;
    if (Node* etiqueta = boton->Child("Text"))
        etiqueta->Text().color = colores::kNumero;  // dark on gold reads
    // The button has to start hidden, because Update reads its becoming active as the end of the
    // search.
    boton->SetActive(false);

    auto* manager = escena.AddController<BuscarRivalManager>();
    // The handler holds a plain pointer, so the manager must live as long as the button can be
    // pressed.
    boton->Button().onClick = [manager] { manager->Continuar(); };
    auto* picture = escena.AddController<RandomProfilePicture>();
    picture->profilePicture = rival;
    picture->profileName = nombre;
    picture->continueButton = boton;
}

void BuscarRivalManager::Open() {
    nombreTU = Find("nombreTU");
    nombreRival = Find("nombreRival");
    userPicture = Find("userPictureMarco/userPicture");
    tutorial = Find("tutorial");
    estado = Find("estado");
    indicador = Find("indicador");
    continuar = Find("continuar");
    Services* s = Services::instance;
    if (s) {
        if (nombreTU) nombreTU->SetText(s->Profile().user);
        if (nombreRival) nombreRival->SetText(s->Match().rival);
        if (userPicture && !s->Profile().userImage.empty())
            userPicture->Image().picture = s->Profile().userImage;
        // The initial is filled in only when there is no picture, so it does not lie over one;
        // with an empty name it stays blank.
        if (userPicture && s->Profile().userImage.empty() && !s->Profile().user.empty())
            if (Node* inicial = userPicture->Child("inicial"))
                inicial->SetText(s->Profile().user.substr(0, 1));
    }
    // The tip keeps appearing until Continuar has written buscarRival for the first time.
    if (tutorial) tutorial->SetActive(!pref::buscarRival.Exists());
    if (indicador) lm::Tweens::Rotate(indicador, 360, 1.2f).SetEase(lm::Ease::Linear).SetLoops(-1);
    cargaPartida = screens::LoadAsync(PantallaPartida(pref::numeroCartones.Get()));
    // Loading goes on during the search, but the loaded scene may not take over until Continuar
    // sets this to true.
    cargaPartida->allowSceneActivation = false;
}

void BuscarRivalManager::Update() {
    // Checked on each update but acted on once: encontrado latches the first time the button is
    // seen active, so the title change and the punch do not repeat.
    if (encontrado || !continuar || !continuar->ActiveSelf()) return;
    encontrado = true;
    if (estado) estado->SetText(I18NDictionary::GetText("rivalEncontrado"));
    if (indicador) {
        // The spin loops without end, so it has to be killed here; hiding the node alone would not
        // finish it.
        lm::Tweens::KillTarget(indicador);
        indicador->SetActive(false);
    }
    lm::Tweens::PunchScale(continuar, {0.12f, 0.12f}, 0.4f, 4, 1);
}

void BuscarRivalManager::Continuar() {
    if (continuado) return;  // one press lets the match show
    continuado = true;
    if (continuar && continuar->button) continuar->button->interactable = false;
    if (auto* sm = SoundManager::instance) {
        sm->PlayButton();
        lm::Device::Vibrate();
        sm->PlayBeginButton();
    } else {
        lm::Device::Vibrate();
    }
    Services* s = Services::instance;
    // The match counts only once Tutorial1 exists and while allModifiedGamesPlayed is false.
    // gameCount is read after CuentaPartida, so a change made by that call is in the stored value.
    if (s && !s->allModifiedGamesPlayed() && pref::Tutorial1.Exists()) {
        s->CuentaPartida();
        pref::GamesPlayed.Set(s->Match().gameCount);
    }
    pref::TutorialInicio.Set(1);
    pref::buscarRival.Set(1);
    // Releasing the scene comes last, so the preferences above are already written when the match
    // screen starts and reads them.
    if (cargaPartida) cargaPartida->allowSceneActivation = true;
}
