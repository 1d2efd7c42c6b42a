/*
 * Runs the slot machine screen: it turns taps and keys into spins, and the model's timed events
 * into changes on the nodes. Tirada draws the outcome before a reel moves and gives it to the
 * model; each Update then advances the model and passes its events to Aplica, which stops reels,
 * opens the win panel and ends the spin. The spins count lives in Services, not here, and one spin
 * is taken only when the spin ends. Leaving is refused while a spin is running, and the home
 * screen is loaded in the background so that GoHome only has to activate it.
 */
#include "economy/SlotMachineManager.h"

#include "backend/PreferenceKeys.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "economy/SlotMachineLayout.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

using tragaperras::SlotMachineModel;

namespace {

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Interactivo;
using pantalla::Mostrar;

// Binds a tap action, skipping a node that was not found, so a layout without that button still
// opens.
void Enlaza(lm::Node* n, std::function<void()> accion) {
    if (n) n->Button().onClick = std::move(accion);
}

std::time_t RelojDelJuego() {
    // The device clock the backend signs with; tests pin it there.
    return Services::instance ? static_cast<std::time_t>(Services::instance->Timestamp())
                              : std::time(nullptr);
}

}  // namespace

SlotMachineManager::SlotMachineManager() : recarga(RelojDelJuego) {}

void SlotMachineManager::Open() {
    const char* tiras[] = {"maquina/rodillo0/scroll", "maquina/rodillo1/scroll2", "maquina/rodillo2/scroll3"};
    const char* premios[] = {"maquina/rodillo0/premio", "maquina/rodillo1/premio2",
                             "maquina/rodillo2/premio3"};
    for (int k = 0; k < 3; ++k) {
        scroll[k] = Nodo(tiras[k]);
        premio[k] = Nodo(premios[k]);
    }
    // Takes the page count from the strip itself; all three are built alike, so the first is
    // enough. The minimum of 1 keeps the modulo in MueveRodillos from dividing by zero on an empty
    // strip.
    if (lm::Node* content = scroll[0] ? scroll[0]->Child("content") : nullptr)
        paginas = std::max(1, static_cast<int>(content->Children().size()));
    homeButton = Nodo("HomeButton");
    Enlaza(Nodo("Tirada"), [this] { Tirada(); });
    Enlaza(homeButton, [this] { GoHome(); });
    Enlaza(Nodo("enhorabuena/panel/continuar"), [this] { CierraPanel(); });

    if (SoundManager::instance) SoundManager::instance->PararMusicaPrincipal();
    musica.clip = "sounds/musicaTragaperras";
    musica.loop = true;
    if (SoundManager::instance) musica.SetVolume(SoundManager::instance->volumenMusica);
    if (pref::configMusica.Get() == 0)
        musica.Stop();
    else
        musica.Play();
    if (ZebAnalytics::instance) ZebAnalytics::instance->SlotScreen();
    RefrescaCash();
    if (screens::Exists(screens::kHome)) {
        home = screens::LoadAsync(screens::kHome);
        // Holds the loaded home screen back until GoHome allows it; otherwise it could replace
        // this one as soon as it was ready.
        home->allowSceneActivation = false;
    }
    // The refill comes before the labels so the first count shown already includes it.
    CompruebaRecarga();
    RefrescaTiradas();
    RefrescaTiempo();
}

// Without Services the count is 0, which makes PuedeTirar refuse every spin.
int SlotMachineManager::Tiradas() const {
    return Services::instance ? Services::instance->GetTiradasTragaperras() : 0;
}

// Events go first, so a reel that stops in this frame already has its strip hidden when
// MueveRodillos runs.
void SlotMachineManager::Update() {
    for (SlotMachineModel::Evento e : modelo.Avanza(lm::Time::DeltaTime()))
        Aplica(e);
    // The refill first, so the labels of this frame already show it.
    CompruebaRecarga();
    // The count on screen stays frozen until the third reel stops, even if a refill arrives during
    // the spin.
    if (!modelo.gira3) RefrescaTiradas();
    MueveRodillos();
    RefrescaTiempo();
}

// Moves each spinning strip on by one whole page per call, so the visible speed follows the frame
// rate. After the last page it wraps to the first: 13 + 1 = 14, and 14 % 14 = 0.
void SlotMachineManager::MueveRodillos() {
    const bool gira[] = {modelo.gira, modelo.gira2, modelo.gira3};
    for (int k = 0; k < 3; ++k) {
        Mostrar(scroll[k], gira[k]);
        if (!gira[k]) continue;
        pagina[k] = (pagina[k] + 1) % paginas;
        if (lm::Node* content = scroll[k] ? scroll[k]->Child("content") : nullptr)
            content->position.y = -slot_layout::kAltoPagina * static_cast<float>(pagina[k]);
    }
}

// A refill sets the count to 5 rather than adding 5. Comprueba() stands first in the condition so
// that it runs even when Services is absent.
void SlotMachineManager::CompruebaRecarga() {
    if (recarga.Comprueba() && Services::instance)
        Services::instance->SetTiradasTragaperras(tragaperras::kTiradasRecarga);
}

void SlotMachineManager::RefrescaTiradas() {
    Escribe(Nodo("tiradasText"), I18NDictionary::GetText("totalTiradasTragaperras", Tiradas()));
}

void SlotMachineManager::RefrescaCash() {
    Escribe(Nodo("cash/cashGanadoText"),
            I18NDictionary::GetText("cashGanadoTragaperras", modelo.CashGanado()));
}

void SlotMachineManager::RefrescaTiempo() {
    const std::string texto =
        recarga.SegundosRestantes() > 0 ? std::to_string(recarga.MinutosRestantes()) + " m" : "0";
    Escribe(Nodo("tiempoTiradasText"),
            I18NDictionary::ReplacePlaceholder(I18NDictionary::GetText("tresTiradasTragaperras"), texto));
}

// Ignored with no spins left or while a spin is running. A fixed outcome is used once and then
// cleared, so the following spin is drawn again.
void SlotMachineManager::Tirada() {
    if (!modelo.PuedeTirar(Tiradas())) return;
    Boton();
    const tragaperras::Resultado r = fijado ? *fijado : tragaperras::SorteaResultado(lm::Random::Shared());
    fijado.reset();
    // The win or loss is reported now, seconds before the player sees it, since the outcome is
    // already settled.
    if (auto* za = ZebAnalytics::instance) {
        if (r.ganar)
            za->Win_Reward_SlotMachine(std::string(tragaperras::EventoDePremio(r.premioFinal)));
        else
            za->TiradaSinPremio();
    }
    Interactivo(homeButton, false);
    for (lm::Node* p : premio)
        Mostrar(p, false);
    modelo.Tirada(Tiradas(), r);
    // Shows the strips at once; the resting tiles have just been hidden and the windows would
    // otherwise stay empty until the next Update.
    MueveRodillos();
}

// Reading the outcome here is valid even for Fin, because the model keeps it until the next spin
// starts.
void SlotMachineManager::Aplica(SlotMachineModel::Evento evento) {
    const tragaperras::Resultado& r = modelo.Actual();
    switch (evento) {
        case SlotMachineModel::Evento::ParaRodillo1:
            ParaRodillo(0, r.slot1);
            break;
        case SlotMachineModel::Evento::ParaRodillo2:
            ParaRodillo(1, r.slot2);
            break;
        case SlotMachineModel::Evento::ParaRodillo3:
            ParaRodillo(2, r.slot3);
            if (r.ganar && SoundManager::instance) SoundManager::instance->PlayVictoria();
            break;
        case SlotMachineModel::Evento::Premio:
            MuestraPremio();
            break;
        case SlotMachineModel::Evento::Fin:
            TerminaTirada();
            break;
    }
}

// Swaps the strip for the resting tile, painted with the drawn symbol. The page is stored too, so
// the next spin goes on from there: after stopping on 11, the strip starts at 12.
void SlotMachineManager::ParaRodillo(int rodillo, int simbolo) {
    const size_t k = static_cast<size_t>(rodillo);
    pagina[k] = simbolo;
    if (lm::Node* content = scroll[k] ? scroll[k]->Child("content") : nullptr)
        content->position.y = -slot_layout::kAltoPagina * static_cast<float>(simbolo);
    Mostrar(scroll[k], false);
    slot_layout::PonSimbolo(premio[k], simbolo);
    Mostrar(premio[k], true);
    if (premio[k]) {
        // Back to full size first, so the punch has a known scale to start from and return to.
        premio[k]->scale = {1, 1};
        lm::Tweens::PunchScale(premio[k], {0.12f, 0.12f}, 0.3f);
    }
}

// Any reel would do for the symbol, since a drawn win shows the same one on all three. The cash
// label is refreshed here because the model adds the prize just before it reports Premio.
void SlotMachineManager::MuestraPremio() {
    const int simbolo = modelo.Actual().slot1;
    slot_layout::PonSimbolo(Nodo("enhorabuena/panel/iconoGanado"), simbolo);
    Escribe(Nodo("enhorabuena/panel/descripcicon"),
            I18NDictionary::GetText(tragaperras::ClaveDeTitulo(simbolo)));
    Mostrar(Nodo("enhorabuena"), true);
    if (lm::Node* panel = Nodo("enhorabuena/panel")) {
        panel->scale = {0.6f, 0.6f};
        lm::Tweens::Scale(panel, 1, 0.3f).SetEase(lm::Ease::OutBack);
    }
    RefrescaCash();
}

// Runs after wins and losses alike. It subtracts from the count as it stands now, so a refill to 5
// during the spin leaves 4.
void SlotMachineManager::TerminaTirada() {
    Interactivo(homeButton, true);
    if (Services::instance) Services::instance->SetTiradasTragaperras(std::max(0, Tiradas() - 1));
    RefrescaTiradas();
}

void SlotMachineManager::CierraPanel() {
    Boton();
    Mostrar(Nodo("enhorabuena"), false);
}

void SlotMachineManager::GoHome() {
    // The spin check is needed although the button is disabled, because Escape also comes through
    // here. saliendo makes a second tap do nothing.
    if (saliendo || modelo.EnCurso()) return;
    saliendo = true;
    Boton();
    musica.Stop();
    if (home)
        home->allowSceneActivation = true;
    else
        screens::Load(screens::kHome);
}

// Enter acts only while the win panel is open. Escape returns true even when GoHome refuses to
// leave.
bool SlotMachineManager::OnKey(std::string_view key) {
    if (key == "Enter") {
        lm::Node* panel = Nodo("enhorabuena");
        if (!panel || !panel->ActiveSelf()) return false;
        CierraPanel();
        return true;
    }
    if (key != "Escape") return false;
    GoHome();
    return true;
}
