/*
 * Extends the plain map with timed media loading, cost bars and a staged unlock popup. Start
 * collects costs, balance and rewards before handing over to the base Start, whose virtual calls
 * already need them. During an unlock the base class calls the hooks here: one stores the casino
 * number and readies the clip, the next swaps the map for the transition panel. From there the
 * buttons lead through congratulation, reward and play offer, each step reading the stored number.
 * Closing the panel loads the island's scene again instead of restoring the hidden nodes.
 */
#include "progression/IslaManager3D.h"

#include <algorithm>
#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

void MostrarNodo(lm::Node* n, bool visible) {
    if (n) n->SetActive(visible);
}

// Fades a node in from nothing, so popups and buttons arrive rather than blink.
void Aparece(lm::Node* n) {
    if (!n) return;
    n->SetActive(true);
    // Starts at 0.6 of full size; the OutBack easing runs slightly past 1 before settling. The
    // size is reset on each call, so a node can be shown this way repeatedly.
    n->scale = {0.6f, 0.6f};
    lm::Tweens::Scale(n, 1.0f, 0.35f).SetEase(lm::Ease::OutBack);
}

}  // namespace

// The result indexes casinoUnlockReward and rewardTypeIndex, so it has to stay within 0..3. Start
// fills those arrays with casino c at c - 2, which matches: casino 4 is slot 2 and casino 5 takes
// the default, 3.
int IslaManager3D::HuecoRecompensa(int numCasino) {
    switch (numCasino) {
        case 2:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 3;
    }
}

void IslaManager3D::Open() {
    // The base Open goes first because it works out the island number that the switch on the close
    // button depends on.
    IslaManager::Open();
    for (int c = 2; c <= 5; ++c)
        progressBarCasino[c - 2] = Nodo("progressBarCasino" + std::to_string(c));
    ContinuarButton = Nodo("PanelTransicion/ContinuarButton");
    RecogerButton = Nodo("PanelTransicion/RecogerButton");
    JugarButton = Nodo("PanelTransicion/JugarButton");
    CerrarTransicionButton = Nodo("PanelTransicion/CerrarTransicionButton");
    Recompensas = Nodo("PanelTransicion/Recompensas");
    CantidadRecompensa = Nodo("PanelTransicion/Recompensas/CantidadRecompensa");
    recompensaImage = Nodo("PanelTransicion/Recompensas/recompensaImage");
    QuieresJugar = Nodo("PanelTransicion/QuieresJugar");
    for (int i = 0; i < 3; ++i)
        tipoRecompensas[i] = Nodo("PanelTransicion/tipoRecompensas/" + std::to_string(i));
    if (ContinuarButton) ContinuarButton->Button().onClick = [this] { ContinuarARecompensa(); };
    if (RecogerButton) RecogerButton->Button().onClick = [this] { RecogeryJugar(); };
    if (JugarButton) JugarButton->Button().onClick = [this] { JugarCasinoDesbloqueado(); };
    if (CerrarTransicionButton) {
        switch (isla) {
            case 2:
                CerrarTransicionButton->Button().onClick = [this] { CerrarTransicionIsla2(); };
                break;
            case 3:
                CerrarTransicionButton->Button().onClick = [this] { CerrarTransicionIsla3(); };
                break;
            default:
                CerrarTransicionButton->Button().onClick = [this] { CerrarTransicionIsla1(); };
        }
    }
    // Reward type 1 is drawn here; CargaMedios draws the icons for types 2 and 3.
    if (tipoRecompensas[0]) ClipIsla::DibujaIcono("Moneda", tipoRecompensas[0]);
}

// The base Start comes last: it calls EscribeCostes, which fills the bars from costesCasino and
// coinsAlAbrir. Run earlier, it would find costs of 0 and draw the bars full.
void IslaManager3D::Start() {
    Services* s = Services::instance;
    for (int c = 2; c <= 5; ++c)
        costesCasino[c - 2] = s ? s->GetUnlockCoins(c) : 0;
    // The balance is a snapshot, so the bars show the coins held when the map opened, not later
    // changes.
    coinsAlAbrir = s ? s->Wallet().userCoins : 0;
    // The unlock rewards of casinos 2..5, from their casino objects.
    for (int c = 2; c <= 5; ++c) {
        const lm::Json& casino = s ? s->Casino(c) : lm::Json();
        casinoUnlockReward[c - 2] = reply::IntOr(reply::Field(casino, "reward_amount"), 0);
        rewardTypeIndex[c - 2] = reply::IntOr(reply::Field(casino, "reward_type"), 0);
    }
    StartRoutine(CargaMedios(), "CargaMedios");
    IslaManager::Start();
}

void IslaManager3D::EscribeCostes() {
    IslaManager::EscribeCostes();
    RellenaBarras();
}

// The stored costs belong to casinos 2..5, all on island 1, so the other islands leave their bars
// alone.
void IslaManager3D::RellenaBarras() {
    if (isla != 1) return;
    for (int c = 2; c <= 5; ++c) {
        lm::Node* barra = progressBarCasino[c - 2];
        lm::Node* relleno = barra ? barra->Child("relleno") : nullptr;
        if (!relleno) continue;
        const int maximo = costesCasino[c - 2];
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds are reversed. With 300 coins and a cost of 1200 the fill is 0.25; with
        // 5000 coins the value is cut to 1200 and the fill is 1.
        const int valor = std::clamp(coinsAlAbrir, 0, std::max(maximo, 0));
        relleno->Image().fillAmount = maximo > 0 ? static_cast<float>(valor) / maximo : 1.0f;
    }
}

// Spreads the loading over time: icons first, clips after 1.5 s, background playback 3 s later.
// Islands 2 and 3 stop after the first wait, so their clip pointers stay null and the code using
// them has to check.
lm::Routine IslaManager3D::CargaMedios() {
    ClipIsla::DibujaIcono("Gema", tipoRecompensas[1]);
    ClipIsla::DibujaIcono("Regalo", tipoRecompensas[2]);
    if (isla == 1) controladorCandado = "CandadoSprite";
    co_await lm::WaitSeconds(1.5f);
    if (isla != 1) co_return;
    fondoClip = ClipIsla::Carga("0001-0050");
    for (int c = 1; c <= 5; ++c)
        transiciones[c - 1] = ClipIsla::Carga("transicionCasino" + std::to_string(c));
    mediosCargados = true;
    lm::Node* fondoVideo = Nodo("fondoVideo");
    if (fondoClip && fondoVideo) fondoClip->Prepara(fondoVideo);
    co_await lm::WaitSeconds(3.0f);
    // An unlock under way has paused the background: leave it paused.
    if (fondoClip && casinoDesbloqueadoGuardado == 0) fondoClip->Reproduce();
}

// Returns a borrowed pointer that the array still owns. It is null for casinos outside 1..5 and
// for clips not loaded yet, so callers test it before use.
ClipIsla* IslaManager3D::Transicion(int numCasino) const {
    if (numCasino < 1 || numCasino > 5) return nullptr;
    return transiciones[numCasino - 1].get();
}

void IslaManager3D::AlPulsarDesbloqueo(int numCasino) {
    if (ZebAnalytics::instance) ZebAnalytics::instance->Click_desbloquea_casino(numCasino);
}

void IslaManager3D::AlEmpezarDesbloqueo(int numCasino) {
    // The later popup steps take no casino number and read this one instead. A nonzero value also
    // tells CargaMedios not to start the background clip.
    casinoDesbloqueadoGuardado = numCasino;
    pref::misionDesbloqueaCasinoDiario.Add(1);
    // The background pauses and the transition gets ready while the lock opens.
    if (fondoClip) fondoClip->Pausa();
    // The clip is attached to the holder inside this casino's popup, using the lock's 3 s wait as
    // preparation time.
    if (ClipIsla* clip = Transicion(numCasino))
        clip->Prepara(
            Nodo("PopUpCasino" + std::to_string(numCasino) + "/VidCasino" + std::to_string(numCasino)));
}

// Replaces the base step without calling it, so it sets the congratulation text itself. The map
// backgrounds go off and the transition panel comes on.
void IslaManager3D::TrasAbrirCandado(int numCasino) {
    const std::string popup = "PopUpCasino" + std::to_string(numCasino);
    if (fondoClip) fondoClip->Oculta();
    Mostrar("fondoVideo", false);
    Mostrar("fondoIsla", false);
    Mostrar("fondoTransicion", true);
    Mostrar(popup, true);
    Mostrar("PanelTransicion", true);
    // Buttons and reward nodes start hidden so that each later step can reveal its own: continue
    // after 4 s, then the reward, then the play offer.
    MostrarNodo(ContinuarButton, false);
    MostrarNodo(RecogerButton, false);
    MostrarNodo(JugarButton, false);
    MostrarNodo(CerrarTransicionButton, false);
    MostrarNodo(Recompensas, false);
    MostrarNodo(QuieresJugar, false);
    if (ClipIsla* clip = Transicion(numCasino)) clip->Reproduce();
    if (lm::Node* texto = Nodo(popup + "/enhorabuenaText")) {
        texto->SetText(TextoEnhorabuena(numCasino));
        texto->SetActive(true);
    }
    // The delay runs in a routine of its own, so the clip and the text are on screen before the
    // continue button arrives.
    StartRoutine(MuestraContinuar(), "MuestraContinuar");
}

lm::Routine IslaManager3D::MuestraContinuar() {
    co_await lm::WaitSeconds(4.0f);
    Aparece(ContinuarButton);
}

// Swaps the congratulation for the reward of the stored casino. The panel and the collect button
// are shown before the amount is known, and RecogeryJugar hides them again when there is nothing
// to collect.
void IslaManager3D::ContinuarARecompensa() {
    const int n = casinoDesbloqueadoGuardado;
    Mostrar("PopUpCasino" + std::to_string(n) + "/enhorabuenaText", false);
    Aparece(Recompensas);
    MostrarNodo(ContinuarButton, false);
    Aparece(RecogerButton);
    const int hueco = HuecoRecompensa(n);
    const int cantidad = casinoUnlockReward[hueco];
    const int tipo = rewardTypeIndex[hueco];
    if (cantidad <= 0) {
        // A casino without an unlock reward goes straight on to the play offer.
        lm::Log::Info("IslaManager3D: casino ", n, " has no unlock reward");
        RecogeryJugar();
        return;
    }
    if (CantidadRecompensa) CantidadRecompensa->SetText(std::to_string(cantidad));
    if (recompensaImage) {
        // Shapes left from an earlier reward are removed first, otherwise the new icon would be
        // drawn over them.
        for (auto& hijo : recompensaImage->Children())
            hijo->Destroy();
        // Types count from 1 and the icon array from 0, so type 2 uses tipoRecompensas[1]. The
        // shapes are cloned because the image adopts them, which leaves the template complete for
        // another use.
        if (tipo >= 1 && tipo <= 3 && tipoRecompensas[tipo - 1]) {
            for (auto& forma : tipoRecompensas[tipo - 1]->Children())
                recompensaImage->Adopt(forma->Clone());
        } else {
            lm::Log::Warning("IslaManager3D: unknown reward type ", tipo, " for casino ", n);
        }
    }
    // The server pays the reward with the unlock and its reply brings the balances: nothing to add here.
}

// Reached from the collect button or directly from ContinuarARecompensa when the amount is 0 or
// less. It clears the reward and the clip before bringing in the play offer.
void IslaManager3D::RecogeryJugar() {
    const int n = casinoDesbloqueadoGuardado;
    MostrarNodo(RecogerButton, false);
    MostrarNodo(recompensaImage, false);
    MostrarNodo(CantidadRecompensa, false);
    MostrarNodo(Recompensas, false);
    if (ClipIsla* clip = Transicion(n)) clip->Oculta();
    Aparece(QuieresJugar);
    Aparece(JugarButton);
    Aparece(Nodo("PopUpCasino" + std::to_string(n) + "/CasinoNuevo" + std::to_string(n)));
    StartRoutine(MuestraCerrar(), "MuestraCerrar");
}

// The close button arrives 3 s after the play offer, so for that time the play button stands
// alone.
lm::Routine IslaManager3D::MuestraCerrar() {
    co_await lm::WaitSeconds(3.0f);
    Aparece(CerrarTransicionButton);
}

void IslaManager3D::JugarCasinoDesbloqueado() {
    // Uses the same entry as a tap on the map, so the casino choice, sound and analytics are
    // handled in one place.
    EntraAPartida(casinoDesbloqueadoGuardado);
}

// Loading the scene again rebuilds the map from its start, so the backgrounds hidden by
// TrasAbrirCandado need no undoing here.
void IslaManager3D::CerrarTransicionIsla1() {
    screens::Load(screens::kIsla1_3D);
}
void IslaManager3D::CerrarTransicionIsla2() {
    screens::Load(screens::kIsla2_3D);
}
void IslaManager3D::CerrarTransicionIsla3() {
    screens::Load(screens::kIsla3_3D);
}
