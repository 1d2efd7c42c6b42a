#pragma once
// The game's one door to analytics: one operation per game event. Each operation applies the event's
// once-only or counted rule (kept in the preference store) and forwards the event to the destinations
// that record it: the Firebase event log, Adjust, GameAnalytics, RudderStack and the game server's
// metrics. Created by the loading screen, kept for the whole run.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Scene.h"

class ZebAnalytics : public lm::Controller {
public:
    static ZebAnalytics* instance;

    ZebAnalytics();
    ~ZebAnalytics() override;

    // When set, score events are also logged as errors (configuration).
    bool debug = false;
    // Play-time clock, seconds.
    float sessionStartTime = 0;
    float timeSinceLastUpdate = 0;
    // False during the player's first match: no match-reward resource events then.
    bool mandaRecompensas = true;

    void Start() override;   // records the session start, initialises RudderStack
    void Update() override;  // play-time clock

    // "M" when the remote flag nuevoGamePlay is on, "N" otherwise.
    static std::string Grupo();
    // "TotalPlayTime" in whole seconds, halves to the even neighbour.
    static int TotalPlayTimeSeconds();

    // ---- Start-up and identity ----
    void OnFirebaseReady();  // collection on, sign-up property, "login", first open
    void FirstOpen();        // the first-open rule
    void IdentificarUsuario(const std::string& accountId);  // RudderStack identify + "first_launch"
    void SetUserIds(const std::string& accountId);  // 5 s later: Firebase user id, "grupo", Adjust params
    void Registro();                                // "Registro" + server metric "register"
    void Name_request();

    // ---- Milestones ----
    void SendMilestone(const std::string& milestone, bool masDeUnaVez);

    // ---- Match ----
    void NumeroCartones();  // "Numero_cartones_" + stored card count
    void First_game_started();
    void First_game_finished();
    void Second_game_finished();
    void Game_cancel();
    void PartidaJugada();  // "partidaJugada" counter: play_3_times ... play_100_times
    // Score band "pts_casino_<casino>_<band>"; `registrarEnLog` also logs it as an error, like `debug`.
    void MandaPuntuacionFinal(int puntos, bool registrarEnLog = false);
    static std::string BandaPuntuacion(int puntos);  // "500" ... "20000", or "" from 20000 up
    void PartidaResultado(bool win);
    void PartidaEmpate();
    void MandaRecompensaFinalPartida(int coins, int copas);
    void SinCoins();        // "0_Coins"
    void TutorialSacado();  // "TUTORIAL_MANUAL"

    // ---- Boosters ----
    // value 0: placed in a slot at the end of booster selection ("_add_casino_"); 1: fired in the match.
    void BoladeOro_metrica(int value);
    void MarcaLibre_metrica(int value);
    void DoblePuntos_metrica(int value);
    void Tiempo_metrica(int value);
    void TiempoEpico_metrica(int value);
    void DobleCarga_metrica(int value);
    void BoladeOrox2_metrica(int value);
    void TriplePuntos_metrica(int value);
    void RecargaAutomatica_metrica(int value);
    // The same by booster code 1..9 (golden ball ... automatic recharge); other codes do nothing.
    void BoosterMetrica(int codigo, int value);
    void BoosterGratisGastado();  // "Tirada_Booster_free"
    void BoosterNormalGastado();  // "Tirada_Booster_normal"
    void BoosterUsadoNuevoGameplay();
    void BoosterUsadoNuevoGameplayFree();

    // ---- Islands and casinos ----
    void MandaIsla(const std::string& isla);   // "isla_" + island, once per island
    void ClickCasino(int casino);              // GameAnalytics "click:Home:casino"
    void level_X(const std::string& casino);   // "home_click_level_" + casino, once per casino
    void Click_desbloquea_casino(int casino);  // "home_Click_desbloquea_casino_" + n
    void ProgressionCasino(int casino);        // progression start "Casino_07" (+ "Island_02/03")
    void DesbloqueaCasino(int coste);          // coins sink "reward" "casino"
    void CasinoDesbloqueado(int casino);       // milestones "unlock_casino_3" / "unlock_casino_5"
    void levelUp();                            // "level_up"
    void ModalidadElegida(int coste);          // "Modalidad_" + cost, coins sink "startGame"

    // ---- Rewarded videos ----
    void RewardSolicitado();                             // "Reward_solicitado"
    void RewardMostrado();                               // "Reward_mostrado"
    void RewardNoHay();                                  // "Reward_nohay"
    void VideoSolicitado(const std::string& placement);  // counts "videosVistos", "Video_Reward_" + n ...
    void VideoCompletado(const std::string& placement);  // "..._completed" and "Reward_completed_" + group
    // The Adjust token key of a placement's video request (suffix "") or completion ("_completed"): its
    // own for the placements the shared table gives one, "Video_Reward_other…" for the rest.
    static std::string VideoTokenKey(const std::string& placement, const std::string& suffix);
    // Every token key of the rewarded-video events ("Video_Reward_…"), for checking the settings.
    static std::vector<std::string> VideoTokenKeys();
    void RecompensaVideoCoins(int coinsGanados);  // GameAnalytics source "coins" "reward" "Ads"
    void RecompensaVideoGemas(int gemasGanadas);  // source "gems"
    void RecompensaVideoBoosters();               // source "boosters" 2
    void CompraCoinsPorGemas(int gemasGastadas, int coinsGanados);

    // ---- Shop ----
    void Caja1_clicked();
    void Caja2_clicked();
    void Caja3_clicked();
    void Caja1Comprada();
    void Caja2Comprada();
    void Caja3Comprada();

    // ---- Daily prizes, roulette, slot machine, missions ----
    void Click_daily_prizes();  // "home_Click_daily_prizes"
    void DailyFreePrizesCoins();
    void DailyFreePrizesGems();
    void DailyFreePrizesBoosts();
    void DailyFreePrizesAds();
    void ShowDailyBonus();                          // design "screen:daily_bonus"
    void DailyRecogido(int vecesMostrado);          // with video: "recoger_daily_PLUS_" + n
    void DailyRecogidoSinVideo(int vecesMostrado);  // "recoger_daily_" + n
    void DailyRechazado(int vecesMostrado);         // "rechazar_daily_" + n
    void ShowSpin();                                // design "screen:spin_reward"
    void Ruleta_cerrada();
    void MandaRecompensasRuleta(int coins, int gems);
    void SlotScreen();                                       // "PANTALLA_SLOT"
    void TiradaSinPremio();                                  // "NO_PREMIO"
    void Win_Reward_SlotMachine(const std::string& premio);  // "PREMIO_GANADO", Adjust token = prize name
    void ClickDailyMission();                                // design "click:Home:daily_mission"
    void MandaRecompensaDailyMission(int coins, int gems, int boosters);

    // ---- Social ----
    void BotonFacebookSocial();
    void BotonRetar();
    void BotonRetarRanking();
    void BotonAceptarReto();
    void BotonVerResultadosReto();
    void BotonEnviarRegalo();
    void BotonRecibirRegalo();
    void AmigoInvitado();  // "Amigo_Invitado"
    void BotonFacebookInvitar();
    void BotonWhatsappInvitar();
    void BotonInvitar();
    void SeccionSocial();  // "home_Parte_Social"
    void ShowRanking();    // design "screen:ranking"

    // ---- Home buttons ----
    void Click_gemas();
    void Click_coins();
    void Click_tienda();
    void Click_menu();
    void Click_daily_spin();
    void Click_isla_1();
    void Click_isla_2();
    void Click_isla_3();
    void Click_video_home();
    void Click_segundo_menu();
    void Click_other_games();
    void Click_redes();
    void Click_Ranking();  // also design "click:Home:ranking"

private:
    // Firebase event without parameters, plus Adjust when `adjustToken` names a token key.
    void Evento(const std::string& name, const std::string& adjustTokenKey = {}, bool mediador = false);
    void Adjust(const std::string& tokenKey, const std::string& name, bool mediador = false);
    void ChestEvent(int caja, bool comprada);
    void BoosterEvent(const char* kind, int value);
    void MetricaServidor(const std::string& name, bool sinUsuario);
    void AvanzaReloj();
};
