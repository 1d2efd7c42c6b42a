#pragma once
// The backend client: the one object that talks to the game server and holds the signed-in player's
// state for the whole run. Created by the loading screen, reached through `Services::instance`.
//
// The state lives in typed parts (player::PlayerState) that screens read through the const accessors;
// each reply handler applies its reply to them, and the few changes screens make go through the named
// operations below. No screen changes a balance.
//
// Requests are fired through four builders (GetService, GetServiceMatch, GetServiceSendScore,
// GetServiceURL) or one of three direct requests, framed by the RequestClient; a waiting routine follows
// each transfer and, on success, hands the parsed reply to its callback on the main thread. Failures are
// logged and the callback is not run; HTTP 400 ("device not linked") and 418 ("session expired", for a
// request that carried a session) have their own rules.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendConfig.h"
#include "backend/PlayerState.h"
#include "backend/RequestClient.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class Services : public lm::Controller {
public:
    // Form fields in the order they are sent.
    using Form = RequestClient::Form;
    using ReplyCallback = std::function<void(const lm::Json& reply)>;

    static Services* instance;

    explicit Services(BackendConfig config = {});
    ~Services() override;

    // Registers as the instance and runs the start steps (base address, picture, start counters, invite
    // rule, mission states). Called by the loading screen right after creating the object.
    void Open() override;

    // ---- The player's state, read-only; replies and the named operations below change it ----
    const player::Wallet& Wallet() const { return state.wallet; }
    const player::BoosterStock& Boosters() const { return state.boosters; }
    const player::CasinoMap& Casinos() const { return state.casinos; }
    const player::PlayerProfile& Profile() const { return state.profile; }
    const player::RemoteConfig& Remote() const { return state.remote; }
    const player::MatchSetup& Match() const { return state.match; }
    const player::RankingState& Ranking() const { return state.ranking; }
    const player::SocialState& Social() const { return state.social; }
    const player::RunFlags& Flags() const { return state.flags; }
    const RequestClient& Client() const { return client; }
    // Casino 1..15 by number; numbers outside 1..15 give a null node.
    const lm::Json& Casino(int numeroCasino) const { return state.casinos.Casino(numeroCasino); }
    // The server address in use; empty before a Services object exists.
    static std::string ServerAddress();
    // Tests and tools only: sets up a state without a server.
    player::PlayerState& StateForTests() { return state; }
    RequestClient& ClientForTests() { return client; }

    // ---- Named operations of the screens ----
    // The optional update was declined: the start-up goes on with the configuration.
    void ContinuaSinActualizar();
    void SetTokenFCM(const std::string& token) { state.flags.tokenFCM = token; }
    void MarcaRemotoListo() { state.flags.remoteOk = true; }
    void InvitacionMostrada() { state.flags.sacarAmigo = false; }
    // The results of the first match of a new registration end its first session.
    void TerminaPrimeraSesion();
    void MarcaRedSocialIniciada() { state.social.facebookYainiciado = true; }
    void SetUserImage(const std::string& path) { state.profile.userImage = path; }
    void SetRival(const std::string& nombre) { state.match.rival = nombre; }
    void SetRivalImage(const std::string& path) { state.match.rivalImage = path; }
    // What the card choice showed the match costs and pays.
    void ApuntaPremioDePartida(int coinsGastadas, int coinsQueGanas, int copasQueGanas);
    void CuentaPartida() { state.match.gameCount += 1; }
    void SetTusPuntos(int puntos) { state.match.tusPuntos = puntos; }
    void SumaPuntos(int puntos) { state.match.tusPuntos += puntos; }
    void SetPuntosRival(int puntos) { state.match.puntosRival = puntos; }
    void SetRankingDesdeJugar(bool value) { state.match.rankingDesdeJugar = value; }
    // The ranking prize popup has been set up with that period's won prize.
    void PremioRankingMostrado(bool semanal) {
        (semanal ? state.ranking.premioSemanalPendiente : state.ranking.premioMensualPendiente) = false;
    }
    void SetRetoDesde(bool ranking, bool home);
    // A received challenge is taken up: the next match is its one-card match on the challenger's seed,
    // against the challenger's score.
    void AceptaReto(const std::string& challengeId, int semilla, int puntosRetador,
                    const std::string& retador);
    // The home pop-up was declined (or used): it stays away for the rest of the run.
    void RechazaRetoHome() { state.match.rechazarRetoHome = true; }
    // One booster use taken when a booster fires; the score reply brings the server's count. Gives the
    // booster code whose stock gave the use, or 0.
    int GastaUsoDeBooster() { return state.boosters.GastaUnUso(); }
    // The wheel's prize was sent: the daily bonus is over for today (the home hides its daily button).
    void TerminaBonoDiario() { state.profile.dailyBonusActive = false; }
    // Leaving the wheel: the island focuses its casino unless the player has been shown it, and the
    // daily bonus pop-up is not offered again this run.
    void SaleDeLaRuleta();
    // The daily bonus pop-up was declined once more this run.
    void RechazaBonoDiario() { state.profile.dailyVecesMostrado += 1; }
    // The island is to show the player their current casino.
    void PideFocoEnCasino() { state.flags.focusOnCasino = true; }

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
    static std::string GetDeviceUID() { return RequestClient::DeviceUID(); }
    static std::string AppVersion() { return RequestClient::AppVersion(); }
    static std::string LanguageCode() { return RequestClient::LanguageCode(); }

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
    int DameUsosBoosterGenerales() const { return state.boosters.usosBooster; }
    void AsignaBoosters(const lm::Json& boosterList) { state.boosters.AsignaBoosters(boosterList); }
    // Counter of booster code 1..9; null outside that range.
    const int* UsosDeBooster(int codigo) const { return state.boosters.UsosDeBooster(codigo); }
    int GetTiradasTragaperras() const { return state.profile.tiradas; }
    void SetTiradasTragaperras(int value) { state.profile.tiradas = value; }

    // ---- Match and score ----
    bool allModifiedGamesPlayed() const;
    void GetMatch();
    void GetMatchCB(const lm::Json& reply);
    void GetMatchChallenge(const std::string& user_to_challenge_id, const std::string& challenge_prize_id);
    void GetMatchChallengeCB(const lm::Json& reply);
    // The match end hands over its record; a server that verifies gets it just before the score.
    void GuardaRegistroPartida(std::string declaracion, std::string entradas);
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
    // The prize post failed or was refused (no reply handler runs for it).
    void SendRuletaFailed();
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
    // `hecho` runs once the server has made the friendship.
    void PostAddFriend(const std::string& friend_user_id, std::function<void()> hecho = nullptr);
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
    // The daily rival was played: marks it done and tells the server.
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
    const std::string& SigningSecret() const { return client.SigningSecret(); }
    // Unix seconds from the device clock; tests may pin it.
    int32_t Timestamp() const { return client.Timestamp(); }
    void SetClock(std::function<int64_t()> unixSeconds) { client.SetClock(std::move(unixSeconds)); }
    // Today on the device's calendar, from the same clock.
    std::tm LocalDate() const { return client.LocalDate(); }

    const BackendConfig& Config() const { return client.Config(); }
    // Requests started and not yet handled (diagnostics, the loading screen's retry, tests).
    int PendingRequests() const { return client.Pending(); }
    // The start-up's matchmaking preload of the card choice (held back until the islands are known).
    const std::shared_ptr<lm::AsyncLoad>& PreloadedModeScreen() const { return asyncLoad; }

    // Sends again the start-up request that has not been answered (the loading screen's retry).
    void RetryStartup();

private:
    using Outcome = RequestClient::Outcome;
    // Starts the transfer and the routine that hands its reply to `callback`.
    void Send(lm::HttpRequest request, ReplyCallback callback);
    // What a reply's rules need to know of its request.
    struct Sent {
        bool registration = false;  // the start-up's guest registration
        bool login = false;
        bool score = false;       // the score post
        bool roulette = false;    // the wheel's prize post
        bool shop = false;        // a chest purchase or gems-for-coins exchange
        bool dailyChest = false;  // a daily video reward's collect
    };
    lm::Routine WaitForRequest(std::shared_ptr<Outcome> outcome, Sent sent, ReplyCallback callback);
    // Posts the match's record (signed like the score), then `then` whatever the answer.
    void SendMatchInputs(std::function<void()> then);
    // The score post itself, from the match state.
    void PostScore();
    // Waits for a prepared request and hands over its response, whatever its status.
    lm::Routine Await(lm::HttpRequest request, std::function<void(const lm::HttpResponse&)> done);
    lm::Routine DirectRequest(std::string method, std::string url, std::string body, std::string contentType,
                              std::function<void(const lm::HttpResponse&)> done);
    lm::Routine EsperaTokenFCM();
    void RunHandler(const std::string& what, const ReplyCallback& callback, const lm::Json& root);
    void ReadProfile(const lm::Json& reply);
    void RefreshUser(const lm::Json& userObject, bool coins, bool gems, bool boosterList, bool uses);
    void ResumeAfterSignIn();
    void StartCounters();
    void SendMision(int type, int amount);
    void SendVideoClaim(const std::string& placement, const std::string& type, ReplyCallback callback);
    const lm::Json& CasinoOr(int numeroCasino, int fallback) const;

    RequestClient client;
    player::PlayerState state;
    std::shared_ptr<lm::AsyncLoad> asyncLoad;
    bool esperandoToken = false;
    bool registroPendiente = false;  // a guest registration of the start-up is under way
    bool rankingHome = false;        // the last ranking request came from a home-like screen
    std::function<void()> onFacebookRegistered;
    std::function<void()> onRegistered;
};
