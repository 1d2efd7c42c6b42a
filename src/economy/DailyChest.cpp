/*
 * Runs the daily chest's two panels from the server's profile: which reward is open, what was won
 * and how long until the series returns. Open finds the nodes and binds the buttons, Start fills
 * amounts and state, and Update counts the seconds down locally. A tap goes through RewardedAd to
 * the ads layer, RewardedAdCB sends the claim, and AfterCallback redraws once the profile holds
 * the reply. CheckCounter and MuestraCuenta can be called at any time, since they derive the look
 * from the current state.
 */
#include "economy/DailyChest.h"

#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "economy/PremiosDiariosLayout.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "progression/HomeIslandManager.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

#include "common/Placements.h"

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Mostrar;

namespace {

// A part with no value is skipped, so it keeps the visibility an earlier state gave it.
void Aplica(lm::Node* n, const std::optional<bool>& visible) {
    if (n && visible) n->SetActive(*visible);
}

}  // namespace

void DailyChest::Open() {
    const std::string base = "HomeIsland/";
    buttonChronoText = Nodo(base + "dailyChestButton/buttonChronoText");
    dailyChestScreen = Nodo(base + "dailyChestScreen");
    afterAdScreen = Nodo(base + "afterAdScreen");
    chronoText = Nodo(base + "dailyChestScreen/panel/cuenta/chronoText");
    // Node names count from 1 and the arrays from 0: i = 0 binds premio1/rewardButton1.
    for (int i = 0; i < daily_chest::kPremios; ++i) {
        const std::string k = std::to_string(i + 1);
        const std::string premio = base + "dailyChestScreen/panel/premio" + k + "/";
        rewardButtons[i] = Nodo(premio + "rewardButton" + k);
        buttonLocks[i] = Nodo(premio + "rewardButton" + k + "/button" + k + "Lock");
        buttonTexts[i] = Nodo(premio + "rewardButton" + k + "/button" + k + "Text");
        rewardImages[i] = Nodo(premio + "rewardImage" + k);
        rewardAmountTexts[i] = Nodo(premio + "rewardAmountText" + k);
        rewardNames[i] = Nodo(premio + "rewardName" + k);
        // The four buttons share one handler that takes no index: CheckCounter leaves at most one
        // interactable, and the profile's nextRewardID tells which reward is due.
        if (rewardButtons[i]) rewardButtons[i]->Button().onClick = [this] { RewardedAd(); };
    }
    const std::string after = base + "afterAdScreen/panel/";
    coinsReward = Nodo(after + "coinsReward");
    gemsReward = Nodo(after + "gemsReward");
    boosterReward = Nodo(after + "boosterReward");
    gems = Nodo(after + "siguiente/gems");
    booster = Nodo(after + "siguiente/booster");
    noAds = Nodo(after + "siguiente/noAds");
    auto bind = [this](const std::string& ruta, std::function<void()> fn) {
        if (lm::Node* n = Nodo(ruta)) n->Button().onClick = std::move(fn);
    };
    bind(base + "dailyChestButton", [this] { OpenChest(); });
    bind(base + "dailyChestScreen/panel/cerrar", [this] { CloseChest(); });
    bind(base + "afterAdScreen/panel/cerrar", [this] { CierraAfter(); });
    bind(base + "afterAdScreen/panel/continuar", [this] { CierraAfter(); });
}

// blocked_until is used as a number of seconds remaining, not as a clock time: Update subtracts
// frame time from it directly.
void DailyChest::Start() {
    if (Services* s = Services::instance) secondsLeft = static_cast<float>(s->Profile().blocked_until);
    RellenaPremios();
    CheckCounter();
    MuestraCuenta();
}

void DailyChest::RellenaPremios() {
    const Services* s = Services::instance;
    if (!s) return;
    const lm::Json& config = s->Remote().dailyChestConfig;
    for (int i = 0; i < daily_chest::kPremios; ++i) {
        const lm::Json& entrada = reply::At(config, static_cast<size_t>(i));
        const std::string cantidad = reply::Text(reply::Field(entrada, "amount"));
        // An amount that reads as empty gives an empty text instead of a lone "x"; "50" becomes
        // "x50".
        const std::string texto = cantidad.empty() ? "" : "x" + cantidad;
        if (rewardAmountTexts[i]) rewardAmountTexts[i]->SetText(texto);
        // The after-screen shows the same amounts: the reward won (1 to 3) and the next announced (2 to 4).
        lm::Node* ganado[] = {coinsReward, gemsReward, boosterReward, nullptr};
        // Both tables are indexed by reward, and nullptr fills the place that has no part. For i =
        // 1 the same text goes to gemsReward as the prize won and to gems as the prize announced.
        lm::Node* siguiente[] = {nullptr, gems, booster, noAds};
        premios_diarios_layout::PonCantidad(ganado[i], texto);
        premios_diarios_layout::PonCantidad(siguiente[i], texto);
    }
}

// Without Services the state is asked for with 0, which marks all four as collected and leaves no
// button to press.
void DailyChest::CheckCounter() {
    const Services* s = Services::instance;
    const daily_chest::Estado estado = daily_chest::EstadoPara(s ? s->Profile().nextRewardID : 0);
    for (int i = 0; i < daily_chest::kPremios; ++i) {
        const daily_chest::Boton b = estado.botones[static_cast<size_t>(i)];
        const bool abierto = b == daily_chest::Boton::Desbloqueado;
        if (rewardButtons[i]) {
            rewardButtons[i]->Button().interactable = abierto;
            premios_diarios_layout::PonAspecto(rewardButtons[i], daily_chest::SpriteDe(b));
        }
        // The lock covers collected rewards as well as those still to come; the sprite and the
        // caption tell them apart.
        Mostrar(buttonLocks[i], !abierto);
        if (buttonTexts[i]) {
            const std::string& clave = b == daily_chest::Boton::Desbloqueado ? unlocked
                                       : b == daily_chest::Boton::Recogido   ? collected
                                                                             : locked;
            buttonTexts[i]->SetText(I18NDictionary::GetText(clave));
        }
    }
    // For a nextRewardID outside 2 to 4 all six are empty, so the after-screen's parts stay as
    // they were.
    Aplica(coinsReward, estado.after.coinsReward);
    Aplica(gemsReward, estado.after.gemsReward);
    Aplica(boosterReward, estado.after.boosterReward);
    Aplica(gems, estado.after.gems);
    Aplica(booster, estado.after.booster);
    Aplica(noAds, estado.after.noAds);
}

void DailyChest::Update() {
    secondsLeft -= lm::Time::DeltaTime();
    MuestraCuenta();
}

// Works on whole seconds, so 10.9 counts as 10. Below one second the count is already 0: the
// countdown row hides and the button returns to its normal caption. Time past zero is clamped, as
// Update goes on subtracting.
void DailyChest::MuestraCuenta() {
    const long long segundo = secondsLeft > 0 ? static_cast<long long>(secondsLeft) : 0;
    if (segundo == ultimoSegundo) return;  // the text only changes once a second
    ultimoSegundo = segundo;
    // The server sends a time only while the series is used up; with a reward waiting there is nothing to
    // count down, and the button says what it opens.
    const bool bloqueado = segundo > 0;
    const std::string texto = daily_chest::Cuenta(secondsLeft);
    if (chronoText) {
        chronoText->SetText(texto);
        // The parent goes on and off with the count, so whatever else sits in that row disappears
        // too.
        if (lm::Node* fila = chronoText->Parent()) fila->SetActive(bloqueado);
    }
    Mostrar(Nodo("HomeIsland/dailyChestScreen/panel/desc"), !bloqueado);
    if (buttonChronoText)
        buttonChronoText->SetText(bloqueado ? texto : I18NDictionary::GetText("cofreDiario"));
}

void DailyChest::OpenChest() {
    Boton();
    if (ZebAnalytics::instance) ZebAnalytics::instance->Click_daily_prizes();
    // The after-screen goes off first, so opening the chest never leaves both panels up; the
    // buttons are then redrawn in case the profile changed while it was closed.
    Mostrar(afterAdScreen, false);
    Mostrar(dailyChestScreen, true);
    CheckCounter();
}

void DailyChest::CloseChest() {
    Boton();
    Mostrar(dailyChestScreen, false);
}

void DailyChest::CierraAfter() {
    Boton();
    Mostrar(afterAdScreen, false);
    Mostrar(dailyChestScreen, true);
    CheckCounter();
}

void DailyChest::RewardedAd() {
    Services* s = Services::instance;
    // One video a tap, and none while the last reward's collect is still out.
    if (!s || s->Flags().esperandoCofreDiario || ultimoVideoFrame == lm::Time::FrameCount()) return;
    // Stamped before the ad is asked for, so a second call in the same frame stops above even if
    // no video came up. A later frame may try again.
    ultimoVideoFrame = lm::Time::FrameCount();
    Boton();
    // The result only decides whether the notice appears. Nothing is claimed here: the claim goes
    // out from RewardedAdCB.
    const bool mostrado = ZebAds::instance && ZebAds::instance->VerRewardedAd(
                                                  std::string(lm::placements::kDailyVideoRewards), false);
    if (!mostrado) PantallaPendiente::Aviso(I18NDictionary::GetText("noHayVideo"));
}

// Sends the claim and leaves the screen alone; the panels change in AfterCallback.
void DailyChest::RewardedAdCB() {
    if (Services* s = Services::instance) s->SendChestRewards();
}

// Needs the profile to be updated already, since the next reward, the wait and the analytics event
// are all read from it.
void DailyChest::AfterCallback() {
    const Services* s = Services::instance;
    if (!s) return;
    const int next = s->Profile().nextRewardID;
    if (s) secondsLeft = static_cast<float>(s->Profile().blocked_until);
    // No real count is negative, so -1 makes MuestraCuenta redraw even if the new time falls on
    // the second already shown.
    ultimoSegundo = -1;
    MuestraCuenta();
    CheckCounter();
    // With next = 2 the after-screen shows the coins won and announces the gems. At 5 there is
    // nothing left to announce, so it is hidden and the chest panel is left as it was, now with
    // its countdown.
    if (next < daily_chest::kSerieAgotada) {
        Mostrar(dailyChestScreen, false);
        Mostrar(afterAdScreen, true);
    } else {
        Mostrar(afterAdScreen, false);
    }
    if (ZebAnalytics* a = ZebAnalytics::instance) {
        // The event is worked out backwards from the next reward: 3 means that the gems were just
        // collected.
        switch (daily_chest::EventoTrasCobro(next)) {
            case daily_chest::Evento::Coins:
                a->DailyFreePrizesCoins();
                break;
            case daily_chest::Evento::Gems:
                a->DailyFreePrizesGems();
                break;
            case daily_chest::Evento::Boosts:
                a->DailyFreePrizesBoosts();
                break;
            case daily_chest::Evento::Ads:
                a->DailyFreePrizesAds();
                break;
        }
    }
    if (SoundManager::instance) SoundManager::instance->PlayGanaCoins();
    ActualizaHome();
}

void DailyChest::ActualizaHome() {
    if (GetScene())
        if (auto* home = GetScene()->GetController<HomeIslandManager>()) home->UpdateCoins();
}
