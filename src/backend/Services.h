#pragma once
// The backend client: the one object that talks to the game server and holds the signed-in player's
// state for the whole run. Created by the loading screen, reached through `Services::instance`.
//
// Requests are fired through four builders (GetService, GetServiceMatch, GetServiceSendScore,
// GetServiceURL) or one of three direct requests; a waiting routine follows each transfer and, on
// success, hands the parsed reply to its callback on the main thread. Failures are logged and the
// callback is not run; HTTP 400 ("device not linked") and 418 ("session expired") have their own rules.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendConfig.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class Services : public lm::Controller {
public:
    // Form fields in the order they are sent.
    using Form = std::vector<std::pair<std::string, std::string>>;
    using ReplyCallback = std::function<void(const lm::Json& reply)>;

    static Services* instance;

    explicit Services(BackendConfig config = {});
    ~Services() override;

    // Registers as the instance and runs the start steps (base address, picture, start counters, invite
    // rule, mission states). Called by the loading screen right after creating the object.
    void Open() override;

    // ---- Request frame ----
    std::string urlDEV;
    std::string urlRELEASE;
    bool release = false;
    static std::string urlService;
    std::string session;
    std::string lastRequest;  // URL only
    std::string lastResponse;
    bool hasTryToRestoreSession = false;
    bool match = false;
    bool scoreCall = false;
    std::shared_ptr<lm::AsyncLoad> asyncLoad;

    // ---- Start-up ----
    bool getUrlOk = false, getConfigOk = false, loginOk = false, islaOk = false;
    bool nuevoRegistro = false;
    bool firstLogin = false;
    bool firstSession = false;
    bool hazTutorial = false;
    bool sacarAmigo = false;
    int gameCount = 0;
    std::string userImage;  // path of the player's picture file; empty when none was saved
    std::string tokenFCM;
    std::string store;     // store link of the last version check
    std::string obsolete;  // "obsolete" of the address reply ("", "0", "1" or "2")

    // ---- Identity and currencies ----
    std::string user;
    std::string id;
    int test_group = 0;
    std::string friend_code;
    int userCoins = 0;
    int usergems = 0;
    int usosBooster = 0;
    lm::Json boosters = lm::Json::array();

    // Booster counters by booster code 1..9.
    int usosBolaDeOro = 0;          // 1
    int usosMarcaLibre = 0;         // 2
    int usosDoblePuntos = 0;        // 3
    int usosTiempo = 0;             // 4
    int usosTiempoEpico = 0;        // 5
    int usosDobleExp = 0;           // 6
    int usosBolaDeOroDoble = 0;     // 7
    int usosTriplePuntos = 0;       // 8
    int usosRecargaAutomatica = 0;  // 9

    // ---- Daily state ----
    bool dailyBonusActive = false;
    int coinsDaily = 0;
    int diaDaily = 0;
    int coinsDailyVideo = 0;
    int dailyVecesMostrado = 1;
    int nextRewardID = 0;
    int nextRewardType = 0;
    int nextRewardAmount = 0;
    int blocked_until = 0;
    bool show_roulette = false;
    int dailyGameTimer = 0;
    bool dailyNotDone = false;

    // ---- Casino map ----
    lm::Json casinos = lm::Json::array(), casinos2 = lm::Json::array(), casinos3 = lm::Json::array();
    lm::Json casino1, casino2, casino3, casino4, casino5;
    lm::Json casino6, casino7, casino8, casino9, casino10;
    lm::Json casino11, casino12, casino13, casino14, casino15;
    // casino1 .. casino15 by number; numbers outside 1..15 give a null node.
    const lm::Json& Casino(int numeroCasino) const;

    // ---- Reward placements ----
    std::string placementHome, placementLost, placementShop, placementDaily;
    std::string placementBoosters, placementGems;
    bool homeActive = false, lostActive = false, shopActive = false, dailyActive = false;
    std::string placementGuardado;

    // ---- Price lists and settings ----
    lm::Json chests = lm::Json::array();
    lm::Json gem_shop_items = lm::Json::array();
    lm::Json challenge_prizes = lm::Json::array();
    lm::Json presents = lm::Json::array();
    lm::Json dailyChestConfig = lm::Json::array();
    lm::Json config = lm::Json::object();
    lm::Json free_coins = lm::Json::array(), free_gems = lm::Json::array(),
             free_booster_uses = lm::Json::array();

    // ---- Match state ----
    int seed = 1;
    std::string rival = "Jon Doe";
    int puntosRival = 248;
    std::string rivalImage;  // path of the rival's picture file
    int tusPuntos = 0;
    std::string ganado = "0";
    int firstSeed = 0;
    std::vector<int> modifiedSeeds;
    bool partidaReto = false;
    std::string challenge_id;
    int coinsGastadas = 0, coinsQueGanas = 0, copasQueGanas = 0;
    int milestoneType = 0, milestoneReward = 0;
    // The HTTP status with which the server refused the last score post (any 4xx reply to it): that
    // score did not count and paid nothing. 0 while the post is unanswered, and once it was counted.
    int puntuacionRechazada = 0;
    bool retoDesdeRanking = false, retoDesdeHome = false, rechazarRetoHome = false, rankingDesdeJugar = false;

    // ---- Ranking state ----
    std::string copasRanking = "0";
    lm::Json rankingParaSocial = lm::Json::array(), rankingParaSocialMensual = lm::Json::array();
    lm::Json rankingCountry, userCountryRanking, userGlobalRanking;
    lm::Json rankingCountryMensual, userCountryRankingMensual, userGlobalRankingMensual;
    int64_t tiempoInicioSemanal = 0, tiempoFinalSemanal = 0, tiempoInicioMensual = 0, tiempoFinalMensual = 0;
    lm::Json prizes, prizesSemanal, prizesMensual;
    lm::Json premioRankingSemanal, premioRankingMensual;
    bool premioSemanalPendiente = false, premioMensualPendiente = false;

    // ---- Social state ----
    lm::Json listaDeAmigos = lm::Json::array();
    std::vector<lm::Json> listaRetosHome;
    lm::Json retosHechos = lm::Json::array(), retosRecibidos = lm::Json::array();
    lm::Json retosHechosRevancha = lm::Json::array(), retosRecibidosRevancha = lm::Json::array();
    lm::Json retosPuntos = lm::Json::array();
    lm::Json premiosInvitar = lm::Json::object();
    bool BadgeAmigosActivado = false;
    bool facebookYainiciado = false;

    // ---- Other run state ----
    int tiradas = 0;
    bool esperandoRespuestaRuleta = false;
    bool focusOnCasino = false;
    bool remoteOk = false;

    // ---- Request builders ----
    void GetService(const std::string& service, const std::string& operation, Form form,
                    ReplyCallback callback);
    void GetServiceMatch(const std::string& service, const std::string& operation, Form form,
                         ReplyCallback callback);
    void GetServiceSendScore(const std::string& service, const std::string& operation, Form form,
                             ReplyCallback callback);
    void GetServiceURL(const std::string& service, const std::string& operation, Form form,
                       ReplyCallback callback);

    // ---- Values every request draws on ----
    static std::string GetDeviceUID();
    static std::string AppVersion();
    static std::string LanguageCode();  // "es" for Spanish, "en" otherwise

    // ---- Start-up, sign-in and registration ----
    void GetURl();
    void GetUrlCB(const lm::Json& reply);
    void GetConfig();
    void GetConfigCB(const lm::Json& reply);
    void Login(bool primerLogin);
    void LoginCB(const lm::Json& reply);
    // `done` (optional) runs after the registration reply has been stored.
    void RegisterNewUser(const std::string& nombreUsuario, std::function<void()> done = {});
    void RegisterNewUserCB(const lm::Json& reply);
    // `done` (optional) runs after the reply has been stored.
    void RegisterNewUserFacebook(const std::string& nombreUsuario, const std::string& FacebookID,
                                 std::function<void()> done = {});
    void RegisterNewUserFacebookCB(const lm::Json& reply);
    // PUT "/user" with "name=" + nombre, or "test_group=" + test_group when that is not empty. `done`
    // (optional) learns whether the server accepted it; on failure the error text is logged.
    void CambiaDeNombre(const std::string& nombre, const std::string& test_group,
                        std::function<void(bool ok)> done = {});
    void VeALaIslaQueToque();
    int GetUltimoCasinoDesbloquedado() const;
    void MarcaTutorialHecho();
    void MandaGrupoDelTest();
    bool SacarVentanaInvitarAmigo();
    void MandaTokenFCM();
    void GetIsland();
    void GetIslandCB(const lm::Json& reply);

    // ---- Profile, boosters and casino accessors ----
    int GetUnlockCoins(int numeroCasino) const;
    int GetNumeroDeCartonesPorCasino(int numeroCasino) const;
    const lm::Json& GetMatchConfig(int numeroCasino) const;
    int DameUsosBoosterGenerales() const { return usosBooster; }
    void AsignaBoosters(const lm::Json& boosterList);
    // Counter of booster code 1..9; null outside that range.
    int* UsosDeBooster(int codigo);
    int GetTiradasTragaperras() const { return tiradas; }
    void SetTiradasTragaperras(int value) { tiradas = value; }

    // ---- Match and score ----
    bool allModifiedGamesPlayed() const;
    void GetMatch();
    void GetMatchCB(const lm::Json& reply);
    void GetMatchChallenge(const std::string& user_to_challenge_id, const std::string& challenge_prize_id);
    void GetMatchChallengeCB(const lm::Json& reply);
    void SendScore(int tuscore, const std::string& won);
    void SendScoreCB(const lm::Json& reply);
    // The server answered the score post with a refusal of this status.
    void SendScoreRefused(int status);

    // ---- Prizes and currencies ----
    void GetFreeCoins(const std::string& placement);
    void GetFreeCoinsCB(const lm::Json& reply);
    void GetFreeGems(const std::string& placement);
    void GetFreeGemsCB(const lm::Json& reply);
    // Claims the daily video reward `nextRewardID`.
    void SendChestRewards();
    void SendChestRewardsCB(const lm::Json& reply);
    void GetDailyRewardSinVideo();
    void GetDailyRewardSinVideoCB(const lm::Json& reply);
    void RecogerMisionCoins(int coins);
    void RecogerMisionGemas(int gemas);
    void RecogerMisionBoosters(int boosters);
    void RecogerMisionCB(const lm::Json& reply);
    void SendRuleta(int coinsNormal, int gemasNormal, int coinsPremium, int gemasPremium);
    void SendRuletaCB(const lm::Json& reply);
    void CompraCaja(const std::string& chest_id);
    void CompraCajaCB(const lm::Json& reply);
    void PostComprarCoinsPorGemas(const std::string& item_id);
    void PostComprarCoinsPorGemasCB(const lm::Json& reply);

    // ---- Casinos ----
    void CompraCasino(int casino);
    void CompraCasinoCB(const lm::Json& reply);

    // ---- Ranking ----
    void GetRanking(bool home);
    void RankingHomeCB(const lm::Json& reply);

    // ---- Social ----
    void GetListaAmigos();
    void GetListaAmigosRanking();
    void GetListaAmigosCB(const lm::Json& reply);
    void PostAddFriend(const std::string& friend_user_id);
    void RankingSocial(const std::vector<std::string>& facebook_ids);
    // {"facebook_ids" : [1,2,3]}: the ids as bare numbers.
    static std::string FacebookIdsBody(const std::vector<std::string>& facebook_ids);
    void RankingSocialCB(const lm::Json& reply);
    void PostFriendCode(const std::string& friend_code);
    void PostFriendCodeCB(const lm::Json& reply);
    void GetSocialInvitationsPrizes();
    void GetSocialInvitationsPrizesCB(const lm::Json& reply);
    void PostRecogerPremioAmigos(const std::string& friend_invitation_prize_id);
    void GetRetos();
    void GetRetosCB(const lm::Json& reply);
    void GetRevancha();
    void GetRevanchaCB(const lm::Json& reply);
    void PostMandarRetoVisto(const std::string& idReto);
    void GetDailyMatchPlayed();
    void GetRegalos();
    void GetRegalosCB(const lm::Json& reply);
    void PostMandarRegalo(const std::string& receiving_user_id, const std::string& present_config_id);
    void PostRecibirRegalo(const std::string& present_id);

    // ---- Device and metrics ----
    void PostTokenFirebase(const std::string& token);
    void MandaMetrica(const std::string& name);
    void MandaMetricaNoUser(const std::string& name);

    // ---- Signing ----
    // The secret of the server `release` selects; never logged.
    const std::string& SigningSecret() const;
    // Unix seconds from the device clock; tests may pin it.
    int32_t Timestamp() const;
    void SetClock(std::function<int64_t()> unixSeconds) { clock = std::move(unixSeconds); }
    // Today on the device's calendar, from the same clock.
    std::tm LocalDate() const;

    const BackendConfig& Config() const { return settings; }
    // Requests started and not yet handled (diagnostics, the loading screen's retry, tests).
    int PendingRequests() const { return pending; }
    // Sends again the start-up request that has not been answered (the loading screen's retry).
    void RetryStartup();

private:
    struct Outcome;
    void Send(const std::string& method, const std::string& url, lm::HttpHeaders headers, std::string body,
              std::string contentType, ReplyCallback callback);
    // Traces the request, counts it as pending and hands it to the transfer thread.
    std::shared_ptr<Outcome> StartTransfer(const std::string& method, const std::string& url,
                                           lm::HttpHeaders headers, std::string body,
                                           std::string contentType);
    // The reply is in: no longer pending, traced.
    void FinishTransfer(const Outcome& outcome);
    bool ReplyTooLarge(const lm::HttpResponse& response) const;  // logged when true
    lm::Routine WaitForRequest(std::shared_ptr<Outcome> outcome, ReplyCallback callback);
    lm::Routine DirectRequest(std::string method, std::string url, std::string body, std::string contentType,
                              std::function<void(const lm::HttpResponse&)> done);
    lm::Routine EsperaTokenFCM();
    void RunHandler(const std::string& what, const ReplyCallback& callback, const lm::Json& root);
    lm::HttpHeaders IdentityHeaders(bool version, bool language) const;
    std::string BaseUrl(const std::string& service, const std::string& operation) const;
    void ReadProfile(const lm::Json& reply);
    void RefreshUser(const lm::Json& userObject, bool coins, bool gems, bool boosterList, bool uses);
    void StoreIslands(const lm::Json& islands);
    void ResumeAfterSignIn();
    void StartCounters();
    void SendMision(int type, int amount);
    void SendVideoClaim(const std::string& placement, const std::string& type, ReplyCallback callback);
    const lm::Json& CasinoOr(int numeroCasino, int fallback) const;

    BackendConfig settings;
    std::function<int64_t()> clock;
    int pending = 0;
    bool esperandoToken = false;
    bool registroPendiente = false;  // a guest registration of the start-up is under way
    bool rankingHome = false;        // the last ranking request came from a home-like screen
    std::function<void()> onFacebookRegistered;
    std::function<void()> onRegistered;
};
