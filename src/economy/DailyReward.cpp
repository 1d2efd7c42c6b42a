/*
 * Drives the daily bonus pop-up, which ends in one of three ways: a plain collect, a collect with
 * video or a refusal. Update notices the pop-up appearing and has it filled. Both collects set
 * cerrando and start a routine that closes the window after a wait, while a refusal closes it at
 * once and leaves the bonus marked as waiting. cerrando keeps these endings from overlapping, and
 * AlMostrarse clears it for the next showing.
 */
#include "economy/DailyReward.h"

#include "backend/PreferenceKeys.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "progression/HomeIslandManager.h"
#include "progression/HomeLayoutManager.h"
#include "progression/IslaManager.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Mostrar;

namespace {

void Interactivo(lm::Node* n, bool valor) {
    if (n) n->Button().interactable = valor;
}

int VecesMostrado() {
    return Services::instance ? Services::instance->Profile().dailyVecesMostrado : 0;
}

}  // namespace

void DailyReward::Open() {
    ventana = Find(raiz + "ventanaDaily");
    coins = Find(raiz + "ventanaDaily/panel/normal/coins");
    coinsMultiplicadas = Find(raiz + "ventanaDaily/panel/video/coinsMultiplicadas");
    recogerBoton = Find(raiz + "ventanaDaily/panel/normal/recogerBoton");
    recogerBotonVideo = Find(raiz + "ventanaDaily/panel/video/recogerBotonVideo");
    if (recogerBoton) recogerBoton->Button().onClick = [this] { RecogerSinVideo(); };
    if (recogerBotonVideo) recogerBotonVideo->Button().onClick = [this] { RecogerConVideo(); };
    if (lm::Node* cerrar = Find(raiz + "ventanaDaily/panel/cerrar"))
        cerrar->Button().onClick = [this] { CerrarVentana(); };
}

// Compares this frame's visibility with the last one's, so the filling runs once per appearance
// and not on each frame.
void DailyReward::Update() {
    // The home shows the pop-up by itself (once a video is ready); it is filled as it appears.
    const bool ahora = ventana && ventana->ActiveInHierarchy();
    if (ahora && !visible) AlMostrarse();
    visible = ahora;
}

// Undoes what the last collect left behind: without clearing cerrando and enabling the buttons, a
// pop-up shown again could be neither collected nor closed.
void DailyReward::AlMostrarse() {
    const Services* s = Services::instance;
    cerrando = false;
    Interactivo(recogerBoton, true);
    Interactivo(recogerBotonVideo, true);
    if (s) {
        // The plain amount comes from the player's profile, the video amount from the remote
        // configuration.
        if (coins) coins->SetText(std::to_string(s->Profile().coinsDaily));
        if (coinsMultiplicadas) coinsMultiplicadas->SetText(std::to_string(s->Remote().coinsDailyVideo));
    }
    if (ZebAnalytics::instance) ZebAnalytics::instance->ShowDailyBonus();
}

void DailyReward::RecogerSinVideo() {
    // One collect a pop-up, however many taps arrive.
    if (cerrando) return;
    cerrando = true;
    Interactivo(recogerBoton, false);
    Interactivo(recogerBotonVideo, false);
    if (Services* s = Services::instance) s->GetDailyRewardSinVideo();
    if (ZebAnalytics::instance) ZebAnalytics::instance->DailyRecogidoSinVideo(VecesMostrado());
    Boton();
    // The window stays up during the wait with both buttons disabled; cerrando also makes the
    // close button do nothing meanwhile.
    cierre = StartRoutine(CierraTrasEspera(), "CierraDaily");
}

void DailyReward::RecogerConVideo() {
    if (cerrando) return;
    const Services* s = Services::instance;
    // Disabled before the video is asked for, so it can't be pressed again meanwhile; the failure
    // branch enables it again.
    Interactivo(recogerBotonVideo, false);
    const bool mostrado =
        ZebAds::instance && s && ZebAds::instance->VerRewardedAd(s->Remote().placementDaily, false);
    if (!mostrado) {
        // Nothing would pay: closing would take the bonus off the home for nothing. The player may try again
        // or collect the plain bonus.
        lm::Log::Warning("DailyReward: no video to show; the pop-up stays");
        PantallaPendiente::Aviso(I18NDictionary::GetText("noHayVideo"));
        Interactivo(recogerBotonVideo, true);
        return;
    }
    // Set only once a video has come up, so a failed attempt leaves the plain collect and the
    // close button working.
    cerrando = true;
    Interactivo(recogerBoton, false);
    if (ZebAnalytics::instance) ZebAnalytics::instance->DailyRecogido(VecesMostrado());
    Boton();
    ReconstruyeIsla();
    cierre = StartRoutine(CierraTrasEspera(), "CierraDaily");
}

lm::Routine DailyReward::CierraTrasEspera() {
    co_await lm::WaitSeconds(kEsperaCierre);
    CerrarDesdeVideo();
}

// The shared ending of both collects. The marker is written before the home controllers check
// their daily button, and whichever of the two the scene lacks is skipped.
void DailyReward::CerrarDesdeVideo() {
    if (SoundManager::instance) SoundManager::instance->PlayGanaCoins();
    pref::marcador.Set(0);
    if (GetScene()) {
        if (auto* home = GetScene()->GetController<HomeIslandManager>()) home->CompruebaDailyButton();
        if (auto* layout = GetScene()->GetController<HomeLayoutManager>()) layout->CompruebaDailyButton();
    }
    if (ventana) ventana->SetActive(false);
    // Cleared here as well as in Update, so a pop-up shown again before the next Update still
    // counts as a new appearance.
    visible = false;
    if (Services::instance && Services::instance->Profile().show_roulette)
        PantallaPendiente::Abrir(screens::kRuleta);
}

// Refused once a collect has begun, so the same bonus can't be both collected and declined.
void DailyReward::CerrarVentana() {
    if (cerrando) return;
    Services* s = Services::instance;
    if (ZebAnalytics::instance) ZebAnalytics::instance->DailyRechazado(VecesMostrado());
    if (s) s->RechazaBonoDiario();
    Boton();
    if (ventana) ventana->SetActive(false);
    visible = false;
    // The opposite of the 0 a collect writes: 1 records that the bonus was left for later.
    pref::marcador.Set(1);
    // What follows concerns the island map, so the home layout scene stops here.
    if (EnHomeLayout()) return;
    auto* isla = SceneController<IslaManager>();
    // The casino focus is requested only while its preference has never been stored, and it is
    // applied before the island screen is set up again.
    if (!pref::focusOnCasino.Exists() && s) {
        s->PideFocoEnCasino();
        if (isla) isla->AplicaFocus();
    }
    if (isla) isla->EstablecePantallaIslaTemp();
    // The bonus now waits behind the home's daily button.
    if (auto* home = GetScene()->GetController<HomeIslandManager>()) home->CompruebaDailyButton();
}

// Does nothing in the home layout scene or where no IslaManager is present.
void DailyReward::ReconstruyeIsla() {
    if (EnHomeLayout() || !GetScene()) return;
    // The animated and the flat map share the rebuild.
    if (auto* isla = GetScene()->GetController<IslaManager>()) isla->EstablecePantallaIslaTemp();
}

bool DailyReward::EnHomeLayout() const {
    return GetScene() && GetScene()->Name() == screens::kHomeLayout.str();
}
