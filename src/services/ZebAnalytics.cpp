/*
 * Translates game events into calls to the analytics services and the game's backend. Most methods
 * go through Evento, which logs to Firebase and, given a token key, to Adjust; MetricaServidor
 * sends the backend metrics, and GameAnalytics receives design, resource and progression events
 * directly. Counters and "already sent" flags live in the preferences, so they carry over between
 * runs. Update must run each frame, as it advances the stored play time that SendMilestone
 * attaches to its events.
 */
#include "services/ZebAnalytics.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "common/Placements.h"
#include "platform/AnalyticsServices.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "services/VariablesRemotas.h"

ZebAnalytics* ZebAnalytics::instance = nullptr;

namespace {

lm::AnalyticsServices& Out() {
    return lm::AnalyticsServices::Get();
}

// Counted thresholds of the rewarded-video events.
constexpr std::array kVideoThresholds{5, 10, 15, 20, 25};

// Tests for equality, not for having passed a threshold: a count of 5 matches, 6 does not, so a
// counter rising by one triggers each threshold once.
bool IsVideoThreshold(int n) {
    for (int t : kVideoThresholds)
        if (t == n) return true;
    return false;
}

// Pads 0 to 9 only: 6 becomes "06", 11 stays "11", and negative numbers are left as they are.
std::string TwoDigits(int n) {
    return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
}

// Match and booster events take the casino from the preference rather than from their caller, so
// it must already hold the casino being played.
int StoredCasino() {
    return pref::casinoElegido.Get();
}

}  // namespace

ZebAnalytics::ZebAnalytics() {
    // The first object stays registered, and the destructor clears the pointer only for that one.
    if (!instance) instance = this;
}

ZebAnalytics::~ZebAnalytics() {
    if (instance == this) instance = nullptr;
}

void ZebAnalytics::Start() {
    // Start mark for the play-time clock; AvanzaReloj measures from here.
    sessionStartTime = static_cast<float>(lm::Time::Now());
    const lm::AnalyticsSettings& settings = Out().Settings();
    lm::RudderConfig config;
    config.writeKey = settings.rudderWriteKey;
    config.dataPlaneUrl = settings.rudderDataPlaneUrl;
    config.flushIntervalSeconds = 10;
    config.gzip = true;
    config.dbCountThreshold = 10000;
    config.trackLifecycleEvents = true;
    config.recordScreenViews = true;
    config.logLevel = "info";
    Out().RudderInit(config);
}

void ZebAnalytics::Update() {
    AvanzaReloj();
    Out().Update();
}

// Collects frame times until they reach one second, then adds the time elapsed since the last mark
// to the stored total. The frame sum only decides when to write; the amount comes from the clock,
// so what the sum overshoots is not lost.
void ZebAnalytics::AvanzaReloj() {
    timeSinceLastUpdate += lm::Time::DeltaTime();
    if (timeSinceLastUpdate < 1) return;
    float now = static_cast<float>(lm::Time::Now());
    pref::TotalPlayTime.Set(pref::TotalPlayTime.Get() + (now - sessionStartTime));
    // Moving the mark keeps the same seconds from being counted again. With the mark at 10.0 and
    // the clock at 11.2, 1.2 s are added and the next count starts at 11.2.
    sessionStartTime = now;
    // Saving at this pace means a run that ends abruptly loses only about the last second of play
    // time.
    lm::Prefs::Save();
    timeSinceLastUpdate = 0;
}

// The letter ends up in event names and user properties, so reports can be split by gameplay
// variant: "M" when NuevoGamePlay is true, otherwise "N".
std::string ZebAnalytics::Grupo() {
    return VariablesRemotas::NuevoGamePlay() ? "M" : "N";
}

int ZebAnalytics::TotalPlayTimeSeconds() {
    double total = pref::TotalPlayTime.Get();
    double down = std::floor(total);
    double rest = total - down;
    long long whole = static_cast<long long>(down);
    if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
    return static_cast<int>(whole);
}

// ---- Helpers ----

void ZebAnalytics::Adjust(const std::string& tokenKey, const std::string& name, bool mediador) {
    const auto& tokens = Out().Settings().adjustTokens;
    auto it = tokens.find(tokenKey);
    // A key without a configured token yields an empty token; the call is still made, with the
    // event name.
    std::string token = it == tokens.end() ? std::string() : it->second;
    std::map<std::string, std::string> params;
    if (mediador) params["Mediador"] = "IronSource";
    Out().AdjustTrackEvent(token, name, params);
}

// The second argument is a key into adjustTokens, not the token itself. It can differ from the
// name, which lets several events share one token; when empty, the event goes to Firebase alone.
void ZebAnalytics::Evento(const std::string& name, const std::string& adjustTokenKey, bool mediador) {
    Out().FirebaseLogEvent(name);
    if (!adjustTokenKey.empty()) Adjust(adjustTokenKey, name, mediador);
}

void ZebAnalytics::MetricaServidor(const std::string& name, bool sinUsuario) {
    if (!Services::instance) {
        // The metric is dropped with a warning, not queued, so metrics sent before Services exists
        // never reach the server.
        lm::Log::Warning("Metric ", name, " not sent: no backend client");
        return;
    }
    if (sinUsuario)
        Services::instance->MandaMetricaNoUser(name);
    else
        Services::instance->MandaMetrica(name);
}

// ---- Start-up and identity ----

void ZebAnalytics::OnFirebaseReady() {
    // Collection is enabled before the property and the first events are sent.
    Out().FirebaseSetCollectionEnabled(true);
    Out().FirebaseSetUserProperty("sign_up_method", lm::Device::UniqueIdentifier());
    Out().FirebaseLogEvent("login");
    FirstOpen();
}

// The first run sends "first_open" to the services and the backend; later runs send just the
// backend metric "open". Both use the metric call that needs no user.
void ZebAnalytics::FirstOpen() {
    if (pref::first_open.Get() == 0) {
        pref::first_open.Set(1);
        Evento("first_open", "first_open");
        Out().GameAnalyticsDesignEvent("firstLaunch");
        MetricaServidor("first_open", true);
    } else {
        MetricaServidor("open", true);
    }
}

void ZebAnalytics::IdentificarUsuario(const std::string& accountId) {
    Out().RudderIdentify(accountId);
    // Sent at every identification, because true bypasses the check for an earlier sending.
    SendMilestone("first_launch", true);
}

void ZebAnalytics::SetUserIds(const std::string& accountId) {
    // Read once, so Adjust now and Firebase later receive the same group even if the flag changes
    // in between.
    std::string grupo = Grupo();
    Out().AdjustAddSessionCallbackParameter("UserID", accountId);
    Out().AdjustAddSessionCallbackParameter("DeviceID", lm::Device::UniqueIdentifier());
    Out().AdjustAddSessionCallbackParameter("Group", grupo);
    // Firebase takes the ids a little later, once the sign-in screens have settled.
    StartRoutine(
        [](std::string id, std::string group) -> lm::Routine {
            // The routine outlives this call and the temporary lambda. The id and group are
            // therefore parameters, copied into the coroutine; captures would be gone after the
            // wait.
            co_await lm::WaitSeconds(5);
            Out().FirebaseSetUserId(id);
            Out().FirebaseSetUserProperty("grupo", group);
        }(accountId, grupo),
        "SetUserIds");
}

void ZebAnalytics::Registro() {
    try {
        Evento("Registro", "Registro");
        MetricaServidor("register", false);
    } catch (const std::exception& e) {
        // A failure in reporting is logged and goes no further, so it cannot interrupt the
        // registration. If Evento throws, the backend metric is skipped as well.
        lm::Log::Warning("Registration event failed: ", e.what());
    }
}

void ZebAnalytics::Name_request() {
    Evento("name_request", "name_request");
    // Records that the request happened but is not checked here, so each call sends the event.
    pref::name_request.Set(1);
}

// ---- Milestones ----

void ZebAnalytics::SendMilestone(const std::string& milestone, bool masDeUnaVez) {
    // With masDeUnaVez false, a milestone that is already stored is not sent again, in this run or
    // a later one.
    if (pref::milestone.Exists(milestone) && !masDeUnaVez) {
        lm::Log::Info("El evento ya ha sido enviado previamente.");
        return;
    }
    // Taken once so that both services report the same second.
    int t = TotalPlayTimeSeconds();
    Out().FirebaseLogEvent(milestone, {{"inGameSeconds", t}});
    Out().RudderTrack(milestone, {{"inGameSeconds", t}});
    // Also stored for repeatable milestones, so a later call for the same name with masDeUnaVez
    // false sends nothing.
    pref::milestone.Set(milestone, 1);  // saved at once
    lm::Log::Info("El evento ", milestone, " ", t, " ha sido enviado.");
}

// ---- Match ----

void ZebAnalytics::NumeroCartones() {
    // Counts as one card when no number has been stored.
    std::string cards = std::to_string(pref::numeroCartones.GetOr(1));
    Evento("Numero_cartones_" + cards, "Numero_cartones_" + cards);
}

void ZebAnalytics::First_game_started() {
    if (pref::first_game.Get() == 0) {
        pref::first_game.Set(1);
        Evento("first_game_started", "first_game_started");
        Out().GameAnalyticsDesignEvent("firstGame");
        // The first match turns off the end-of-match reward events; from the second start on they
        // are sent. MandaRecompensaFinalPartida reads this flag, so this method has to run at the
        // start of each match.
        mandaRecompensas = false;
    } else {
        mandaRecompensas = true;
    }
}

void ZebAnalytics::First_game_finished() {
    if (pref::first_game_finished.Get() != 0) return;
    pref::first_game_finished.Set(1);
    Evento("first_game_finished", "first_game_finished");
    Out().GameAnalyticsDesignEvent("endFirstGame");
}

void ZebAnalytics::Second_game_finished() {
    // Counts every finished match but sends the event only when the count comes back as 2, so it
    // goes out once.
    if (pref::second_game_finished.Add(1) == 2) Evento("second_game_finished", "second_game_finished");
}

void ZebAnalytics::Game_cancel() {
    Out().FirebaseLogEvent("game_cancel");
    MetricaServidor("game_cancel", false);
}

// Reports only the listed match counts. 3, 5 and 10 also go to Adjust, under the event name as
// token key; 20, 50 and 100 go to Firebase alone.
void ZebAnalytics::PartidaJugada() {
    int n = pref::partidaJugada.Add(1);
    switch (n) {
        case 3:
        case 5:
        case 10:
            Evento("play_" + std::to_string(n) + "_times", "play_" + std::to_string(n) + "_times");
            break;
        case 20:
        case 50:
        case 100:
            Evento("play_" + std::to_string(n) + "_times");
            break;
        default:
            break;
    }
}

// Names a score band by its upper limit, which is itself excluded: 499 gives "500", 500 gives
// "1000" and 3200 gives "4000", as the steps are uneven. The limits must stay in ascending order
// because the first match wins. From 20000 points on the result is empty.
std::string ZebAnalytics::BandaPuntuacion(int puntos) {
    static constexpr std::array kLimites{500,   1000,  1500,  2000,  2500,  3000,  4000,  4500,  5000,  5500,
                                         6000,  6500,  7000,  7500,  8000,  8500,  9000,  10000, 11000, 12000,
                                         13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000};
    for (int limite : kLimites)
        if (puntos < limite) return std::to_string(limite);
    return {};
}

void ZebAnalytics::MandaPuntuacionFinal(int puntos, bool registrarEnLog) {
    // A score of 1250 in casino 3 gives "pts_casino_3_1500".
    std::string name = "pts_casino_" + std::to_string(StoredCasino()) + "_" + BandaPuntuacion(puntos);
    if (debug || registrarEnLog) lm::Log::Error(name);
    Out().FirebaseLogEvent(name);
}

// Sends the general result, the backend metric and then a per-casino event. A win in casino 4
// gives "Partida_Ganada", "game_win" and "Partida_Ganada_casino_4".
void ZebAnalytics::PartidaResultado(bool win) {
    const std::string base = win ? "Partida_Ganada" : "Partida_perdida";
    Evento(base, base);
    MetricaServidor(win ? "game_win" : "game_lose", false);
    int casino = StoredCasino();
    // Outside 1 to 15 only the general event and the backend metric are sent.
    if (casino >= 1 && casino <= 15) {
        std::string name = base + "_casino_" + std::to_string(casino);
        Evento(name, name);
    }
}

void ZebAnalytics::PartidaEmpate() {
    // Unlike a win or a loss, a draw sends no backend metric and no per-casino event.
    Evento("Partida_empatada", "Partida_empatada");
}

void ZebAnalytics::MandaRecompensaFinalPartida(int coins, int copas) {
    // False during the player's first match, as set by First_game_started.
    if (!mandaRecompensas) return;
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", static_cast<float>(coins), "reward",
                                     "endGame");
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "cups", static_cast<float>(copas), "reward",
                                     "endGame");
}

void ZebAnalytics::SinCoins() {
    Evento("0_Coins", "0_Coins");
}

void ZebAnalytics::TutorialSacado() {
    Evento("TUTORIAL_MANUAL", "TUTORIAL_MANUAL");
}

// ---- Boosters ----

void ZebAnalytics::BoosterEvent(const char* kind, int value) {
    const std::string k = kind;
    const std::string casino = std::to_string(StoredCasino());
    // Zero means the booster was added; any other value means it was used.
    if (value == 0) {
        // The double-points add event is named with a doubled underscore; reports are keyed on it.
        std::string name =
            k == "DoblePuntos" ? "DoblePuntos_add__casino_" + casino : k + "_add_casino_" + casino;
        // The casino is part of the event name but not of the token key, so all casinos share one
        // token per booster and action. Tiempo added in casino 7 is "Tiempo_add_casino_7" under
        // the key "Tiempo_add".
        Evento(name, k + "_add");
    } else {
        Evento(k + "_used_casino_" + casino, k + "_used");
    }
}

void ZebAnalytics::BoladeOro_metrica(int value) {
    BoosterEvent("BoladeOro", value);
}
void ZebAnalytics::MarcaLibre_metrica(int value) {
    BoosterEvent("MarcaLibre", value);
}
void ZebAnalytics::DoblePuntos_metrica(int value) {
    BoosterEvent("DoblePuntos", value);
}
void ZebAnalytics::Tiempo_metrica(int value) {
    BoosterEvent("Tiempo", value);
}
void ZebAnalytics::TiempoEpico_metrica(int value) {
    BoosterEvent("TiempoEpico", value);
}
void ZebAnalytics::DobleCarga_metrica(int value) {
    BoosterEvent("DobleCarga", value);
}
void ZebAnalytics::BoladeOrox2_metrica(int value) {
    BoosterEvent("BoladeOrox2", value);
}
void ZebAnalytics::TriplePuntos_metrica(int value) {
    BoosterEvent("TriplePuntos", value);
}
void ZebAnalytics::RecargaAutomatica_metrica(int value) {
    BoosterEvent("RecargaAutomatica", value);
}

// Turns a numeric booster code into its name. The array order is the code order, starting at 1:
// code 1 is BoladeOro, 4 is Tiempo, 9 is RecargaAutomatica. Other codes are ignored.
void ZebAnalytics::BoosterMetrica(int codigo, int value) {
    static constexpr std::array<const char*, 9> kKinds{"BoladeOro",   "MarcaLibre",   "DoblePuntos",
                                                       "Tiempo",      "TiempoEpico",  "DobleCarga",
                                                       "BoladeOrox2", "TriplePuntos", "RecargaAutomatica"};
    if (codigo < 1 || codigo > 9) return;
    BoosterEvent(kKinds[static_cast<size_t>(codigo - 1)], value);
}

void ZebAnalytics::BoosterGratisGastado() {
    Evento("Tirada_Booster_free", "Tirada_Booster_free");
}
void ZebAnalytics::BoosterNormalGastado() {
    Evento("Tirada_Booster_normal", "Tirada_Booster_normal");
}
void ZebAnalytics::BoosterUsadoNuevoGameplay() {
    Evento("Booster_usado_nuevoGameplay", "Booster_usado_nuevoGameplay");
}
void ZebAnalytics::BoosterUsadoNuevoGameplayFree() {
    Evento("Booster_usado_nuevoGameplay_Free", "Booster_usado_nuevoGameplay_Free");
}

// ---- Islands and casinos ----

void ZebAnalytics::MandaIsla(const std::string& isla) {
    // One event per island: the flag is stored under the island's name and survives restarts.
    if (pref::isla.Get(isla) != 0) return;
    pref::isla.Set(isla, 1);
    // Island "1" has its own token key and the others share one, so "2" is sent as "isla_2" under
    // "isla_other".
    Evento("isla_" + isla, isla == "1" ? "isla_1" : "isla_other");
}

void ZebAnalytics::ClickCasino(int casino) {
    Out().GameAnalyticsDesignEvent("click:Home:casino", static_cast<double>(casino));
}

void ZebAnalytics::level_X(const std::string& casino) {
    // Only the first click on each casino is reported.
    if (pref::casino.Get(casino) != 0) return;
    pref::casino.Set(casino, 1);
    // Just the single digits 1 to 9 have their own token key; "10" keeps its own event name but
    // uses the shared "other" key.
    bool ownToken = casino.size() == 1 && casino[0] >= '1' && casino[0] <= '9';
    Evento("home_click_level_" + casino, ownToken ? "home_click_level_" + casino : "home_click_level_other");
}

void ZebAnalytics::Click_desbloquea_casino(int casino) {
    std::string name = "home_Click_desbloquea_casino_" + std::to_string(casino);
    Evento(name, name);
}

void ZebAnalytics::ProgressionCasino(int casino) {
    // The number is padded so that names sort in order: casino 6 starts "Casino_06" and then, as
    // an island begins there, "Island_02".
    Out().GameAnalyticsProgressionStart("Casino_" + TwoDigits(casino));
    if (casino == 6) Out().GameAnalyticsProgressionStart("Island_02");
    if (casino == 11) Out().GameAnalyticsProgressionStart("Island_03");
}

void ZebAnalytics::DesbloqueaCasino(int coste) {
    // Sink marks currency the player spends, Source currency the player receives.
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Sink, "coins", static_cast<float>(coste), "reward",
                                     "casino");
}

void ZebAnalytics::CasinoDesbloqueado(int casino) {
    // Casinos 3 and 5 are the two unlock milestones, each sent once; other casinos send nothing.
    if (casino == 3) SendMilestone("unlock_casino_3", false);
    if (casino == 5) SendMilestone("unlock_casino_5", false);
}

void ZebAnalytics::levelUp() {
    Evento("level_up", "level_up");
}

void ZebAnalytics::ModalidadElegida(int coste) {
    std::string name = "Modalidad_" + std::to_string(coste);
    // Costs 2, 4, 6 and 16 have their own token. A cost of 8 is sent as "Modalidad_8" under
    // "Modalidad_other", and either way the cost is booked as coins spent.
    bool ownToken = coste == 2 || coste == 4 || coste == 6 || coste == 16;
    Evento(name, ownToken ? name : "Modalidad_other");
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Sink, "coins", static_cast<float>(coste), "continuity",
                                     "startGame");
}

// ---- Rewarded videos ----

void ZebAnalytics::RewardSolicitado() {
    Evento("Reward_solicitado", "Reward_solicitado");
}
void ZebAnalytics::RewardMostrado() {
    Evento("Reward_mostrado", "Reward_mostrado");
}
void ZebAnalytics::RewardNoHay() {
    Evento("Reward_nohay", "Reward_nohay");
}

void ZebAnalytics::VideoSolicitado(const std::string& placement) {
    // Called by ZebAds for each request, so the count rises even when no video was ready.
    int vistos = pref::videosVistos.Add(1);
    // The event name carries the placement as given; only the token key falls back to "other".
    Evento("Video_Reward_" + placement, VideoTokenKey(placement, ""), true);
    if (IsVideoThreshold(vistos)) {
        std::string name = "Video_Reward_" + std::to_string(vistos);
        Evento(name, name, true);
    }
    // A second series of thresholds over videos and interVistos together: 3 and 2 give
    // "video_or_inter_5". It is independent of the first, so one call can send both.
    int conInter = vistos + pref::interVistos.Get();
    if (IsVideoThreshold(conInter)) {
        std::string name = "video_or_inter_" + std::to_string(conInter);
        Evento(name, name, true);
    }
}

// Placements marked ownAnalyticsToken get a key with their own name; the rest, including unknown
// ones, share "Video_Reward_other". The suffix comes last, as in "Video_Reward_other_completed".
std::string ZebAnalytics::VideoTokenKey(const std::string& placement, const std::string& suffix) {
    const lm::placements::Placement* p = lm::placements::Find(placement);
    return "Video_Reward_" + (p && p->ownAnalyticsToken ? placement : std::string("other")) + suffix;
}

// Collects the Video_Reward_ token keys that VideoSolicitado and VideoCompletado look up. It
// builds them with VideoTokenKey and the same threshold list, so the two cannot drift apart.
std::vector<std::string> ZebAnalytics::VideoTokenKeys() {
    std::vector<std::string> keys;
    for (const char* suffix : {"", "_completed"}) {
        for (const lm::placements::Placement& p : lm::placements::kPlacements)
            if (p.ownAnalyticsToken) keys.push_back(VideoTokenKey(std::string(p.name), suffix));
        keys.push_back(VideoTokenKey("", suffix));
    }
    for (int n : kVideoThresholds)
        keys.push_back("Video_Reward_" + std::to_string(n));
    return keys;
}

void ZebAnalytics::VideoCompletado(const std::string& placement) {
    Evento("Video_Reward_" + placement + "_completed", VideoTokenKey(placement, "_completed"), true);
    // A second event counts completed videos by gameplay group, whatever the placement, as in
    // "Reward_completed_M".
    std::string name = "Reward_completed_" + Grupo();
    Evento(name, name);
}

void ZebAnalytics::RecompensaVideoCoins(int coinsGanados) {
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", static_cast<float>(coinsGanados),
                                     "reward", "Ads");
}

void ZebAnalytics::RecompensaVideoGemas(int gemasGanadas) {
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "gems", static_cast<float>(gemasGanadas),
                                     "reward", "Ads");
}

void ZebAnalytics::RecompensaVideoBoosters() {
    // The amount is fixed at 2 here, so it has to follow any change in the prize.
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "boosters", 2, "reward", "Ads");
}

void ZebAnalytics::CompraCoinsPorGemas(int gemasGastadas, int coinsGanados) {
    // One exchange is booked as two events, gems spent and coins received, under the same item so
    // they can be matched.
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Sink, "gems", static_cast<float>(gemasGastadas),
                                     "reward", "coinsByGems");
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", static_cast<float>(coinsGanados),
                                     "reward", "coinsByGems");
}

// ---- Shop ----

void ZebAnalytics::ChestEvent(int caja, bool comprada) {
    const std::string k = std::to_string(caja);
    std::string name;
    // The flag selects the naming scheme. With it on, buying chest 2 in group M gives
    // "Booster2_comprado_M"; with it off, "caja2_comprada" without the group. The name is also the
    // token key, so both schemes need tokens.
    if (VariablesRemotas::BoostersObligatorios())
        name = "Booster" + k + (comprada ? "_comprado_" : "_clicked_") + Grupo();
    else
        name = "caja" + k + (comprada ? "_comprada" : "_clicked");
    Evento(name, name);
}

void ZebAnalytics::Caja1_clicked() {
    ChestEvent(1, false);
}
void ZebAnalytics::Caja2_clicked() {
    ChestEvent(2, false);
}
void ZebAnalytics::Caja3_clicked() {
    ChestEvent(3, false);
}
void ZebAnalytics::Caja1Comprada() {
    ChestEvent(1, true);
}
void ZebAnalytics::Caja2Comprada() {
    ChestEvent(2, true);
}
void ZebAnalytics::Caja3Comprada() {
    ChestEvent(3, true);
}

// ---- Daily prizes, roulette, slot machine, missions ----

void ZebAnalytics::Click_daily_prizes() {
    Evento("home_Click_daily_prizes", "home_Click_daily_prizes");
}

void ZebAnalytics::DailyFreePrizesCoins() {
    Evento("DailyFreePrizes_Coins", "DailyFreePrizes_Coins");
    // The free daily amounts, 30 coins, 5 gems and 10 boosters, are written into these methods and
    // not passed in; changing a prize means changing it here too.
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", 30, "reward", "Free Daily Prizes");
}

void ZebAnalytics::DailyFreePrizesGems() {
    Evento("DailyFreePrizes_Gems", "DailyFreePrizes_Gems");
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "gems", 5, "reward", "Free Daily Prizes");
}

void ZebAnalytics::DailyFreePrizesBoosts() {
    Evento("DailyFreePrizes_Boosts", "DailyFreePrizes_Boosts");
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "boosters", 10, "reward", "Free Daily Prizes");
}

void ZebAnalytics::DailyFreePrizesAds() {
    // No resource event, unlike the three prizes above.
    Evento("DailyFreePrizes_Ads", "DailyFreePrizes_Ads");
}

void ZebAnalytics::ShowDailyBonus() {
    Out().GameAnalyticsDesignEvent("screen:daily_bonus");
}

void ZebAnalytics::DailyRecogido(int vecesMostrado) {
    std::string name = "recoger_daily_PLUS_" + std::to_string(vecesMostrado);
    // The count stays in the event name, but only the first has its own token key: a value of 3
    // sends "recoger_daily_PLUS_3" under "recoger_daily_PLUS_other". The two methods below follow
    // the same pattern.
    Evento(name, vecesMostrado == 1 ? "recoger_daily_PLUS_1" : "recoger_daily_PLUS_other");
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", 50, "reward", "daily_bonus");
}

void ZebAnalytics::DailyRecogidoSinVideo(int vecesMostrado) {
    std::string name = "recoger_daily_" + std::to_string(vecesMostrado);
    Evento(name, vecesMostrado == 1 ? "recoger_daily_1" : "recoger_daily_other");
    // 10 coins here against 50 in DailyRecogido.
    Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", 10, "reward", "daily_bonus");
}

void ZebAnalytics::DailyRechazado(int vecesMostrado) {
    std::string name = "rechazar_daily_" + std::to_string(vecesMostrado);
    Evento(name, vecesMostrado == 1 ? "rechazar_daily_1" : "rechazar_daily_other");
}

void ZebAnalytics::ShowSpin() {
    Out().GameAnalyticsDesignEvent("screen:spin_reward");
}

void ZebAnalytics::Ruleta_cerrada() {
    Evento("Ruleta_cerrada", "Ruleta_cerrada");
}

void ZebAnalytics::MandaRecompensasRuleta(int coins, int gems) {
    // Empty amounts are skipped, so a spin that pays only gems sends one event.
    if (coins > 0)
        Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", static_cast<float>(coins),
                                         "reward", "daily_spin");
    if (gems > 0)
        Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "gems", static_cast<float>(gems), "reward",
                                         "daily_spin");
}

void ZebAnalytics::SlotScreen() {
    Evento("PANTALLA_SLOT", "PANTALLA_SLOT");
    // Sets the same session parameter as SetUserIds, with the group as it is at this moment.
    Out().AdjustAddSessionCallbackParameter("Group", Grupo());
}

void ZebAnalytics::TiradaSinPremio() {
    Evento("NO_PREMIO", "NO_PREMIO");
    Out().AdjustAddSessionCallbackParameter("Group", Grupo());
}

void ZebAnalytics::Win_Reward_SlotMachine(const std::string& premio) {
    // Firebase gets the same event for every prize; only the Adjust token tells prizes apart.
    Out().FirebaseLogEvent("PREMIO_GANADO");
    // The slot machine names the prize; a configured token under that name wins over the name itself.
    const auto& tokens = Out().Settings().adjustTokens;
    auto it = tokens.find(premio);
    // With no configured token the prize name itself is sent as the token, whereas the Adjust
    // helper would send an empty one.
    Out().AdjustTrackEvent(it == tokens.end() ? premio : it->second, "PREMIO_GANADO");
    Out().AdjustAddSessionCallbackParameter("Group", Grupo());
}

void ZebAnalytics::ClickDailyMission() {
    Out().GameAnalyticsDesignEvent("click:Home:daily_mission");
}

void ZebAnalytics::MandaRecompensaDailyMission(int coins, int gems, int boosters) {
    // Each currency is checked separately: 50 coins, 0 gems and 2 boosters send two events.
    if (coins > 0)
        Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "coins", static_cast<float>(coins),
                                         "reward", "daily_mission");
    if (gems > 0)
        Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "gems", static_cast<float>(gems), "reward",
                                         "daily_mission");
    if (boosters > 0)
        Out().GameAnalyticsResourceEvent(lm::ResourceFlow::Source, "boosters", static_cast<float>(boosters),
                                         "reward", "daily_mission");
}

// ---- Social ----

void ZebAnalytics::BotonFacebookSocial() {
    // For the social and home buttons the event name doubles as the token key, so renaming one
    // here also needs the entry in adjustTokens renamed.
    Evento("Boton_Facebook_Social", "Boton_Facebook_Social");
}
void ZebAnalytics::BotonRetar() {
    Evento("Boton_Retar", "Boton_Retar");
}
void ZebAnalytics::BotonRetarRanking() {
    Evento("Boton_Retar_Ranking", "Boton_Retar_Ranking");
}
void ZebAnalytics::BotonAceptarReto() {
    Evento("Boton_Aceptar_Reto", "Boton_Aceptar_Reto");
}
void ZebAnalytics::BotonVerResultadosReto() {
    Evento("Boton_Ver_Resultados_Reto", "Boton_Ver_Resultados_Reto");
}
void ZebAnalytics::BotonEnviarRegalo() {
    Evento("Boton_Enviar_Regalo", "Boton_Enviar_Regalo");
}
void ZebAnalytics::BotonRecibirRegalo() {
    Evento("Boton_Recibir_Regalo", "Boton_Recibir_Regalo");
}
void ZebAnalytics::AmigoInvitado() {
    Evento("Amigo_Invitado", "Amigo_Invitado");
}
void ZebAnalytics::BotonFacebookInvitar() {
    Evento("Boton_Facebook_Invitar", "Boton_Facebook_Invitar");
}
void ZebAnalytics::BotonWhatsappInvitar() {
    Evento("Boton_Whatsapp_Invitar", "Boton_Whatsapp_Invitar");
}
void ZebAnalytics::BotonInvitar() {
    Evento("Boton_Invitar", "Boton_Invitar");
}
void ZebAnalytics::SeccionSocial() {
    Evento("home_Parte_Social", "home_Parte_Social");
}
void ZebAnalytics::ShowRanking() {
    // A screen view, sent to GameAnalytics only, without a Firebase event or a token.
    Out().GameAnalyticsDesignEvent("screen:ranking");
}

// ---- Home buttons ----

void ZebAnalytics::Click_gemas() {
    Evento("home_Click_gemas", "home_Click_gemas");
}
void ZebAnalytics::Click_coins() {
    Evento("home_Click_coins", "home_Click_coins");
}
void ZebAnalytics::Click_tienda() {
    Evento("home_Click_tienda", "home_Click_tienda");
}
void ZebAnalytics::Click_menu() {
    Evento("home_Click_menu", "home_Click_menu");
}
void ZebAnalytics::Click_daily_spin() {
    Evento("home_Click_daily_spin", "home_Click_daily_spin");
}
void ZebAnalytics::Click_isla_1() {
    Evento("home_Click_isla_1", "home_Click_isla_1");
}
void ZebAnalytics::Click_isla_2() {
    Evento("home_Click_isla_2", "home_Click_isla_2");
}
void ZebAnalytics::Click_isla_3() {
    Evento("home_Click_isla_3", "home_Click_isla_3");
}
void ZebAnalytics::Click_video_home() {
    // The event name says video_coins, not video_home as the method does; reports have to look for
    // the former.
    Evento("home_Click_video_coins", "home_Click_video_coins");
}
void ZebAnalytics::Click_segundo_menu() {
    Evento("home_Click_segundo_menu", "home_Click_segundo_menu");
}
void ZebAnalytics::Click_other_games() {
    Evento("home_Click_other_games", "home_Click_other_games");
}
void ZebAnalytics::Click_redes() {
    Evento("home_Click_redes", "home_Click_redes");
}

void ZebAnalytics::Click_Ranking() {
    Evento("home_Click_ranking", "home_Click_ranking");
    // The ranking button also sends a design event, in the same "click:Home:" group as the casino
    // and daily mission clicks.
    Out().GameAnalyticsDesignEvent("click:Home:ranking");
}
