/*
 * Sends the game's requests and turns each reply into changes of `state`, then tells whichever
 * screen is listening. Most calls build their request through `client` and end in `Send`, which
 * starts `WaitForRequest`; that routine applies the rules for each status code and hands parsed
 * JSON to the matching `...CB` method. Start-up is a chain of such replies: address,
 * configuration, sign-in, island, with registration stepping in when a 400 arrives on the loading
 * screen. Requests made through `DirectRequest` or `Await` bypass those rules, and their callbacks
 * judge the status themselves. Listeners are looked up when the reply comes, so finding none is an
 * ordinary case.
 */
#include "backend/Services.h"

#include <ctime>
#include <filesystem>

#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/ReplyTargets.h"
#include "backend/ScreenNames.h"
#include "common/Signatures.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Trace.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

using lm::Json;
using lm::Log;

// Null until `Open` runs, and null again once the object it points to is destroyed;
// `ServerAddress` answers with an empty string in both cases.
Services* Services::instance = nullptr;

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

lm::SceneManager& Scenes() {
    return lm::SceneManager::Get();
}

}  // namespace

// The two seed settings are copied into the match state because `GetMatchCB` picks from them:
// `firstSeed` while the `Tutorial1` preference does not exist, `modifiedSeeds` for the first games
// after that.
Services::Services(BackendConfig config_) : client(config_) {
    state.match.firstSeed = config_.firstSeed;
    state.match.modifiedSeeds = config_.modifiedSeeds;
}

// The check matters when a second `Services` has been opened since: the pointer then belongs to
// the newer one, and destroying the older must not clear it.
Services::~Services() {
    if (instance == this) instance = nullptr;
}

std::string Services::ServerAddress() {
    return instance ? instance->client.BaseAddress() : std::string();
}

// Prepares the run but does not begin the start-up chain, which starts with `GetURl`. The address
// is chosen here because every URL built afterwards takes it as its base, until `GetUrlCB`
// replaces it.
void Services::Open() {
    instance = this;
    ZebAds::EnsureDirectNetworkManager();
    client.UseConfiguredAddress();
    std::error_code ec;
    std::string picture = lm::Paths::DataFile("Background.png");
    // The error code overload keeps a file system failure from throwing; such a failure reads as
    // "no picture" and `userImage` keeps its value.
    if (std::filesystem::exists(picture, ec)) state.profile.userImage = picture;
    StartCounters();
    // Asked once and kept in a flag, because the question itself changes the stored preferences: a
    // second call on the same day can give another answer.
    state.flags.sacarAmigo = SacarVentanaInvitarAmigo();
    state.match.gameCount = pref::GamesPlayed.Get();
    ZebAds::InitMediation();
}

// Clearing `obsolete` does more than dismiss the notice. `RetryStartup` stops while it is "1" or
// "2", so if this configuration request failed with the value still set, the step would not be
// retried.
void Services::ContinuaSinActualizar() {
    state.flags.obsolete.clear();
    GetConfig();
}

void Services::TerminaPrimeraSesion() {
    if (state.flags.nuevoRegistro) state.flags.firstSession = false;
}

void Services::ApuntaPremioDePartida(int coinsGastadas, int coinsQueGanas, int copasQueGanas) {
    state.match.coinsGastadas = coinsGastadas;
    state.match.coinsQueGanas = coinsQueGanas;
    state.match.copasQueGanas = copasQueGanas;
}

void Services::SetRetoDesde(bool ranking, bool home) {
    state.match.retoDesdeRanking = ranking;
    state.match.retoDesdeHome = home;
}

// Sets up a challenge from data already at hand, without a request, filling the same fields that
// `GetMatchChallengeCB` fills from a reply. With `partidaReto` set, `PostScore` adds the challenge
// id and `SendScore` leaves out the match's inputs. Challenges are played with one card, hence the
// preference written last.
void Services::AceptaReto(const std::string& challengeId, int semilla, int puntosRetador,
                          const std::string& retador) {
    state.match.partidaReto = true;
    state.match.challenge_id = challengeId;
    state.match.seed = semilla;
    state.match.puntosRival = puntosRetador;
    state.match.rival = retador;
    pref::numeroCartones.Set(1);
}

// The three mission preferences go back to 0 just when the session counter comes back as 1; with
// any other count they keep what earlier runs stored.
void Services::StartCounters() {
    if (pref::sesion.Add(1) == 1) {
        pref::misionVolverARecoger1.Set(0);
        pref::misionVolverARecoger2.Set(0);
        pref::misionVolverARecoger3.Set(0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Request frame

void Services::GetService(const std::string& service, const std::string& operation, Form form,
                          ReplyCallback callback) {
    Send(client.FormPost(service, operation, std::move(form)), std::move(callback));
}

// The operation and form are ignored: `Read` builds the address from the service alone and adds
// its own query. A longer path therefore has to be given whole as the service, as `GetRetos` does
// with "match/challenge".
void Services::GetServiceMatch(const std::string& service, const std::string& /*operation*/, Form /*form*/,
                               ReplyCallback callback) {
    Send(client.Read(service), std::move(callback));
}

// Nothing is signed here. The caller must already have put the timestamp and signature into the
// form, computed from the same values it sends.
void Services::GetServiceSendScore(const std::string& service, const std::string& operation, Form form,
                                   ReplyCallback callback) {
    Send(client.SignedPost(service, operation, std::move(form)), std::move(callback));
}

void Services::GetServiceURL(const std::string& service, const std::string& operation, Form /*form*/,
                             ReplyCallback callback) {
    Send(client.Lookup(service, operation), std::move(callback));
}

// Marks the request by comparing its address with ones built by the same `client.Url`, so the
// marks hold whichever base address is in use. They have to be worked out before `client.Start`,
// which takes the request over by move.
void Services::Send(lm::HttpRequest request, ReplyCallback callback) {
    Sent sent;
    // The address alone does not make it a start-up registration: `registroPendiente` must be set
    // as well. A `RegisterNewUser` call made while that flag is down is not marked, and its
    // failure leaves the flag alone.
    sent.registration = registroPendiente && request.url == client.Url("user", "register");
    sent.login = request.url == client.Url("user", "login");
    // The method is part of the test because "match" serves two purposes: `GetMatch` reads it with
    // GET, `PostScore` posts the score to it.
    sent.score = request.method == "POST" && request.url == client.Url("match", "");
    sent.roulette = request.method == "POST" && request.url == client.Url("roulette", "prize");
    sent.dailyChest = request.url == client.Url("ad/daily", "collect");
    sent.shop =
        request.url == client.Url("shop", "chest/buy") || request.url == client.Url("shop/gems/buy", "");
    std::shared_ptr<Outcome> outcome = client.Start(std::move(request));
    StartRoutine(WaitForRequest(outcome, sent, std::move(callback)), "WaitForRequest");
}

// Runs one request from waiting to handler. The order is 400, 418, other failures, size, JSON, and
// the callback is reached when none of these ended the routine. Parameters are taken by value so
// that the coroutine frame owns them across the wait; a reference to a caller's local would dangle
// by the time the reply arrives.
lm::Routine Services::WaitForRequest(std::shared_ptr<Outcome> outcome, Sent sent, ReplyCallback callback) {
    // The frame keeps the outcome alive; the wait only looks at it (g++ 12 mishandles temporaries that
    // own resources inside a co_await expression).
    const Outcome* waited = outcome.get();
    co_await lm::WaitUntil([waited] { return waited->done; });
    // Done before any of the early exits below, so that a refused or failed request also leaves
    // the pending count. `RetryStartup` does nothing while that count is above zero.
    client.Finish(*outcome);
    const lm::HttpResponse& response = outcome->response;
    // Whatever the answer, the shop may send again: a failed purchase leaves nothing half-started.
    if (sent.shop) state.flags.esperandoTienda = false;
    // Released here rather than in `SendChestRewardsCB`, which does not run when the request
    // fails.
    if (sent.dailyChest) state.flags.esperandoCofreDiario = false;

    // Decided by the status code: a network error whose text merely holds "400" or "418" (a port, a host
    // name) must not register a new account or sign in again.
    if (response.status == 400) {
        state.flags.hasTryToRestoreSession = true;
        Log::Info("User Not Linked");
        // A 400 on the loading screen means the device has no account yet, so one is registered.
        // On other screens the player is taken back to their island instead; in both cases the
        // reply's own callback is not run.
        if (screens::IsActive(screens::kLoading)) {
            if (sent.registration) {
                // The registration itself was refused: registering again would loop for ever. The
                // loading screen offers its retry instead.
                Log::Error("Service unavailable. Please try again later.001 # ", response.error);
                // With the flag down, the next retry starts over: neither `loginOk` nor
                // `nuevoRegistro` has been set, so `RetryStartup` signs in again, and another 400
                // may register once more.
                registroPendiente = false;
                co_return;
            }
            // Starts loading the next screen while the registration is out, and holds its
            // activation until `VeALaIslaQueToque` lets it through. A load still under way is
            // reused; a finished one, or none, is replaced by a new load.
            if (!asyncLoad || asyncLoad->isDone) {
                asyncLoad = screens::LoadAsync(screens::kModalidad);
                asyncLoad->allowSceneActivation = false;
            }
            // Must come before `RegisterNewUser`: `Send` reads this flag while marking the
            // request, and without the mark a refused registration would be answered with another
            // registration, endlessly.
            registroPendiente = true;
            RegisterNewUser("");
        } else {
            VeALaIslaQueToque();
        }
        co_return;
    }
    if (response.status == 418) {
        state.flags.hasTryToRestoreSession = true;
        if (sent.login) {
            // The sign-in itself was refused: signing in again would loop for ever.
            Log::Error("Service unavailable. Please try again later.001 # ", response.error);
            co_return;
        }
        if (!outcome->withSession) {
            // No session had expired: a sign-in here would skip the start-up's own order (and the
            // update pop-up or the "no connection" notice it may be showing).
            Log::Error("Services: ", outcome->url, " was refused for want of a session");
            co_return;
        }
        // Renews the session. Of the requests that may have been refused, `ResumeAfterSignIn`
        // repeats a match request or a score post; the callback of the refused request itself is
        // dropped.
        Login(false);
        co_return;
    }
    if (!response.Ok()) {
        if (sent.registration) registroPendiente = false;
        Log::Error("Service unavailable. Please try again later.001 # ", response.error);
        // A 400 or 418 has left the routine earlier, so this covers the remaining 4xx answers, for
        // example 403 or 422: the server has judged the score and said no. A network error or a
        // 5xx is no verdict, and the score is not reported as refused.
        if (sent.score && response.status >= 400 && response.status < 500) SendScoreRefused(response.status);
        // For the wheel any failure that reaches this point counts, network errors and 5xx
        // included, since it is waiting for an answer before it can go on.
        if (sent.roulette) SendRuletaFailed();
        co_return;
    }
    if (client.TooLarge(response)) co_return;
    std::optional<Json> root = lm::ParseJson(response.body);
    if (!root) {
        Log::Error("Services: the reply of ", outcome->url, " is not JSON");
        co_return;
    }
    // A null callback is allowed: requests such as `PostMandarRegalo` need no more than the checks
    // above, and their parsed reply is discarded.
    if (callback) RunHandler(outcome->url, callback, *root);
}

// Stops an exception from a handler at this point so that it does not escape into the coroutine.
// Nothing is rolled back: what the handler stored before the throw stays. That is why the order of
// statements inside the `...CB` methods matters, and why `RefreshUser` works on copies.
void Services::RunHandler(const std::string& what, const ReplyCallback& callback, const Json& root) {
    try {
        callback(root);
    } catch (const std::exception& e) {
        // A field read strictly was missing or malformed: the handler stops there, the game goes on.
        Log::Error("Reply handler of ", what, " stopped: ", e.what());
    }
}

// Differs from `GetService` in its error handling: a 400 does not register and a 418 does not sign
// in again. `done` receives failed answers too and has to look at the status itself.
lm::Routine Services::DirectRequest(std::string method, std::string url, std::string body,
                                    std::string contentType,
                                    std::function<void(const lm::HttpResponse&)> done) {
    return Await(client.Direct(std::move(method), std::move(url), std::move(body), std::move(contentType)),
                 std::move(done));
}

// `done` is called without a check for empty, so a real function must be passed. It is handed the
// raw response, whatever its status, unless `TooLarge` turns the reply away and ends the routine
// first.
lm::Routine Services::Await(lm::HttpRequest request, std::function<void(const lm::HttpResponse&)> done) {
    std::shared_ptr<Outcome> outcome = client.Start(std::move(request));
    // The frame keeps the outcome alive; the wait only looks at it (g++ 12 mishandles temporaries that
    // own resources inside a co_await expression).
    const Outcome* waited = outcome.get();
    co_await lm::WaitUntil([waited] { return waited->done; });
    client.Finish(*outcome);
    if (client.TooLarge(outcome->response)) co_return;
    done(outcome->response);
}

// ---------------------------------------------------------------------------------------------------
// Direct requests

void Services::CambiaDeNombre(const std::string& nombre, const std::string& test_group,
                              std::function<void(bool ok)> done) {
    Log::Debug("!!!! - CambiaDeNombre");
    // One field is sent, not both: a non-empty `test_group` wins and the name is ignored.
    // `MandaGrupoDelTest` passes "" and "11", for instance, which gives the body "test_group=11".
    std::string body =
        test_group.empty() ? "name=" + lm::FormEncode(nombre) : "test_group=" + lm::FormEncode(test_group);
    StartRoutine(DirectRequest("PUT", client.BaseAddress() + "/user", std::move(body), kFormType,
                               [this, nombre, test_group, done](const lm::HttpResponse& response) {
                                   if (!response.Ok()) {
                                       Log::Error(response.error);
                                       if (done) done(false);
                                       return;
                                   }
                                   // The shown name changes once the server has accepted it, so a
                                   // refused name leaves the old one in place. A change of test
                                   // group is not copied into the profile here.
                                   if (test_group.empty()) state.profile.user = nombre;
                                   if (done) done(true);
                               }),
                 "CambiaDeNombre");
}

void Services::PostFriendCode(const std::string& code) {
    Log::Debug("!!!! - PostFriendCode");
    // The body is put together by hand, so both values are encoded: an "&" or "=" typed inside the
    // code would otherwise be read as the start of another field.
    std::string body = "friend_code=" + lm::FormEncode(code) + "&uuid=" + lm::FormEncode(GetDeviceUID());
    StartRoutine(DirectRequest("POST", client.BaseAddress() + "/social/invitations/use-code", std::move(body),
                               kFormType,
                               [this](const lm::HttpResponse& response) {
                                   // A refused code comes back as 400 with the same body as a success.
                                   // One the server cannot even read as a code (too long, not text)
                                   // is a wrong code to the player, not a silent button.
                                   if (response.status == 422) {
                                       // Builds the reply the server would have given for a wrong
                                       // code, so this case takes the usual path and reaches the
                                       // screen as `CodigoAmigo(1)`.
                                       PostFriendCodeCB({{"error_code", "1"}});
                                       return;
                                   }
                                   // A 400 is let through on purpose, because its body carries the
                                   // `error_code` that `PostFriendCodeCB` reads. Other failures
                                   // end here, with a log line and no word to the screen.
                                   if (!response.Ok() && response.status != 400) {
                                       Log::Error("Service unavailable. Please try again later.001 # ",
                                                  response.error);
                                       return;
                                   }
                                   std::optional<Json> root = lm::ParseJson(response.body);
                                   if (!root) {
                                       Log::Error("Services: the friend-code reply is not JSON");
                                       return;
                                   }
                                   RunHandler(
                                       "friend code", [this](const Json& r) { PostFriendCodeCB(r); }, *root);
                               }),
                 "PostFriendCode");
}

std::string Services::FacebookIdsBody(const std::vector<std::string>& facebook_ids) {
    // The server reads the ids as bare JSON numbers; an id that is not a whole number of at most 19
    // digits cannot be one, so it is left out.
    Json ids = Json::array();
    for (const std::string& fid : facebook_ids) {
        // Nineteen digits is the longest length that fits whatever the digits are: the largest
        // such number, 9999999999999999999, is below the unsigned 64-bit limit of
        // 18446744073709551615. `std::stoull` below therefore cannot throw for range, nor for
        // text, since every character has been checked.
        const bool digits =
            !fid.empty() && fid.size() <= 19 && fid.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) {
            Log::Warning("RankingSocial: a social id that is not a number was left out");
            continue;
        }
        // Stored as a number, so it is written without quotes: the ids "12" and "x3" give
        // {"facebook_ids" : [12]}. If no id qualifies, the array is sent empty.
        ids.push_back(std::stoull(fid));
    }
    return "{\"facebook_ids\" : " + ids.dump() + "}";
}

void Services::RankingSocial(const std::vector<std::string>& facebook_ids) {
    Log::Debug("!!!! - RankingSocial");
    // The first of two requests: once the points have been handed out, `RankingSocialCB` asks for
    // the challenges with `GetRetos`. If this request fails or its reply is not JSON, that second
    // one is not sent from here.
    StartRoutine(DirectRequest("POST", client.BaseAddress() + "/social/ranking",
                               FacebookIdsBody(facebook_ids), "application/json",
                               [this](const lm::HttpResponse& response) {
                                   if (!response.Ok()) {
                                       Log::Error(response.error);
                                       return;
                                   }
                                   std::optional<Json> root = lm::ParseJson(response.body);
                                   if (!root) {
                                       Log::Error("Services: the social ranking reply is not JSON");
                                       return;
                                   }
                                   RunHandler(
                                       "social ranking", [this](const Json& r) { RankingSocialCB(r); },
                                       *root);
                               }),
                 "RankingSocial");
}

// ---------------------------------------------------------------------------------------------------
// Start-up, sign-in and registration

void Services::GetURl() {
    Log::Debug("!!!! - GetURl");
    // The first link of the start-up chain. Its handler calls `GetConfig`, whose handler calls
    // `Login`, whose handler calls `GetIsland`; `RetryStartup` picks the chain up where it broke.
    GetServiceURL("config", "url", {}, [this](const Json& r) { GetUrlCB(r); });
}

// The step counts as answered from the first line, even when the link turns out unusable: the run
// then goes on with the address it already has instead of asking again.
void Services::GetUrlCB(const Json& reply) {
    state.flags.getUrlOk = true;
    std::string link = reply::Text(reply::Field(reply, "link"));
    if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
        // `Url` puts its own "/" after the base, so a link ending in one or more slashes would
        // give doubled slashes in every later address, and the comparisons in `Send` depend on
        // those addresses too.
        while (!link.empty() && link.back() == '/')
            link.pop_back();
        client.UseAddress(link);
    } else {
        Log::Warning("Services: the address reply has no usable link; keeping ", client.BaseAddress());
    }
    state.flags.obsolete = reply::Text(reply::Field(reply, "obsolete"));
    state.flags.store = reply::Text(reply::Field(reply, "store_url"));
    // Either value halts the chain: the configuration is not asked for, and start-up resumes when
    // `ContinuaSinActualizar` is called. With any other value, an absent one included, it
    // continues at once.
    if (state.flags.obsolete == "1" || state.flags.obsolete == "2") {
        if (auto* loading = FindReplyTarget<LoadingReplyTarget>())
            loading->VersionObsoleta(state.flags.obsolete, state.flags.store);
    } else {
        GetConfig();
    }
    // Called in both branches. Even when start-up is halted this is harmless to the order, since
    // the routine it starts waits for a session before it uploads.
    MandaTokenFCM();
}

void Services::GetConfig() {
    Log::Debug("!!!! - GetConfig");
    GetServiceMatch("config", "", {}, [this](const Json& r) { GetConfigCB(r); });
}

void Services::GetConfigCB(const Json& reply) {
    state.remote.Apply(reply);
    // Only a configuration read to the end counts: a handler stopped half-way leaves the step to retry.
    state.flags.getConfigOk = true;
    Login(true);
}

// Used for the start-up sign-in (`true`) and for renewing an expired session (`false`).
// `firstSession` follows `nuevoRegistro`, so it is set when this run registered the account.
void Services::Login(bool primerLogin) {
    Log::Debug("!!!! - Login");
    state.flags.firstLogin = primerLogin;
    state.flags.firstSession = state.flags.nuevoRegistro;
    GetService("user", "login", {}, [this](const Json& r) { LoginCB(r); });
}

// Stores the profile, then asks for the island, then repeats what an expired session interrupted.
// `ReadProfile` has to come first because it installs the new session token, which those later
// requests need.
void Services::LoginCB(const Json& reply) {
    state.flags.loginOk = true;
    ReadProfile(reply);
    state.profile.dailyGameTimer =
        lm::JsonToInt(reply::Field(reply, "daily_match_timer"), "daily_match_timer");
    // A timer of 0 or less means the daily match is open: 0 gives true, 3600 gives false.
    // `GetDailyMatchPlayed` turns it off again when the match is played.
    state.profile.dailyNotDone = state.profile.dailyGameTimer <= 0;
    // An account that can sign in already existed, so its player is not led through the tutorial,
    // even on a device whose preferences are still blank.
    MarcaTutorialHecho();
    if (ZebAnalytics::instance) ZebAnalytics::instance->IdentificarUsuario(state.profile.id);
    GetIsland();
    ResumeAfterSignIn();
    if (ZebAnalytics::instance) ZebAnalytics::instance->SetUserIds(state.profile.id);
}

// Both flags are raised when their request goes out and lowered by its reply handler, so one still
// up at sign-in marks a request without a processed answer. At most one is repeated, the match
// request first. The score is sent again from the values `SendScore` left in the match state.
void Services::ResumeAfterSignIn() {
    if (state.flags.match) {
        GetMatch();
    } else if (state.flags.scoreCall) {
        SendScore(state.match.tusPuntos, state.match.ganado);
    }
}

// There is a single slot for `done`, so a second call before the reply replaces the first
// callback. An empty name is left out of the form altogether rather than sent as an empty field.
void Services::RegisterNewUser(const std::string& nombreUsuario, std::function<void()> done) {
    Log::Debug("!!!! - RegisterNewUser");
    onRegistered = std::move(done);
    Form form;
    if (!nombreUsuario.empty()) form.emplace_back("name", nombreUsuario);
    GetService("user", "register", std::move(form), [this](const Json& r) { RegisterNewUserCB(r); });
}

// Registration also acts as the sign-in: the reply carries the session and profile, so the chain
// goes straight on to the island. It leaves `loginOk` alone and sets `nuevoRegistro`, which
// `RetryStartup` accepts in its place.
void Services::RegisterNewUserCB(const Json& reply) {
    registroPendiente = false;
    ReadProfile(reply);
    state.flags.hazTutorial = true;
    if (!reply::HasText(reply::Field(reply, "session"))) Log::Info("no ticket");
    // Analytics get their own guard here. Without it an exception would travel up to `RunHandler`
    // and end the handler before the island is requested and `nuevoRegistro` is set.
    try {
        if (ZebAnalytics::instance) ZebAnalytics::instance->Registro();
    } catch (const std::exception& e) {
        Log::Warning("Registro analytics: ", e.what());
    }
    GetIsland();
    if (ZebAnalytics::instance) ZebAnalytics::instance->SetUserIds(state.profile.id);
    state.flags.nuevoRegistro = true;
    if (onRegistered) {
        // Moved out and cleared before the call, so that `done` may itself start another
        // registration: its new callback would otherwise be wiped by the line that clears the
        // slot.
        auto done = std::move(onRegistered);
        onRegistered = nullptr;
        done();
    }
}

void Services::RegisterNewUserFacebook(const std::string& nombreUsuario, const std::string& FacebookID,
                                       std::function<void()> done) {
    Log::Debug("!!!! - RegisterNewUserFacebook");
    onFacebookRegistered = std::move(done);
    Form form;
    if (!nombreUsuario.empty()) form.emplace_back("name", nombreUsuario);
    if (!FacebookID.empty()) form.emplace_back("facebook_id", FacebookID);
    GetService("user", "register/facebook", std::move(form),
               [this](const Json& r) { RegisterNewUserFacebookCB(r); });
}

// Takes the name alone from the reply; session, balances and the other profile fields stay as they
// were. The preference records that the name has been chosen.
void Services::RegisterNewUserFacebookCB(const Json& reply) {
    state.profile.user = reply::Text(reply::Field(reply::Field(reply, "user"), "name"));
    pref::nombreYaCambiado.Set(1);
    if (onFacebookRegistered) {
        auto done = std::move(onFacebookRegistered);
        onFacebookRegistered = nullptr;
        done();
    }
}

// Shared by sign-in and registration, whose replies have the same shape. Values are stored as they
// are read, so a malformed field stops the handler with the earlier ones already in place; token
// and secret come first and are then usable.
void Services::ReadProfile(const Json& reply) {
    std::string token = reply::Text(reply::Field(reply, "session"));
    // A reply without a token keeps the current session rather than blanking it.
    if (!token.empty()) client.SetSession(token);
    if (const Json& own = reply::Field(reply, "signing_secret"); reply::HasText(own))
        client.SetAccountSigningSecret(reply::Text(own));
    const Json& u = reply::Field(reply, "user");
    state.profile.user = reply::Text(reply::Field(u, "name"));
    state.profile.id = reply::Text(reply::Field(u, "id"));
    state.wallet.Apply(u, true, true);
    state.profile.test_group = lm::JsonToInt(reply::Field(u, "test_group"), "user.test_group");
    state.profile.friend_code = reply::Text(reply::Field(u, "friend_code"));

    state.profile.show_roulette = lm::JsonToBool(reply::Field(reply, "show_roulette"), "show_roulette");

    const Json& daily = reply::Field(reply, "daily_bonus");
    // Three cases: an explicit `false` switches the bonus off, an object switches it on and brings
    // its coins and day, and anything else, such as a missing field, leaves the previous values
    // untouched.
    if (daily.is_boolean() && !daily.get<bool>()) {
        state.profile.dailyBonusActive = false;
    } else if (daily.is_object()) {
        state.profile.dailyBonusActive = true;
        pref::marcador.Set(1);
        state.profile.coinsDaily = lm::JsonToInt(reply::Field(daily, "coins"), "daily_bonus.coins");
        state.profile.diaDaily = lm::JsonToInt(reply::Field(daily, "day"), "daily_bonus.day");
    }

    state.boosters.Apply(u, true, true);

    const Json& video = reply::Field(reply, "daily_video_reward");
    state.profile.ApplyNextReward(video, 0);
    state.profile.blocked_until =
        lm::JsonToInt(reply::Field(video, "blocked_until"), "daily_video_reward.blocked_until");
}

// Chooses the screen from the last unlocked casino: 0 goes to `kModalidad` with casino 1 selected,
// 1 to 5 to the first island, 6 to 10 to the second, higher to the third. Casino 7, for example,
// opens `kIsla2`.
void Services::VeALaIslaQueToque() {
    int ultimo = GetUltimoCasinoDesbloquedado();
    if (ultimo == 0) {
        pref::casinoElegido.Set(1);
        // If `WaitForRequest` has already begun loading this screen, the held load is released
        // instead of starting a second one. A finished load, or one whose scene is not registered,
        // goes through `screens::Load`, which logs a missing screen.
        if (asyncLoad && !asyncLoad->isDone && Scenes().IsRegistered(asyncLoad->sceneName))
            asyncLoad->allowSceneActivation = true;
        else
            screens::Load(screens::kModalidad);
    } else if (ultimo <= 5) {
        screens::Load(screens::kIsla1_3D);
    } else if (ultimo <= 10) {
        screens::Load(screens::kIsla2);
    } else {
        screens::Load(screens::kIsla3);
    }
}

int Services::GetUltimoCasinoDesbloquedado() const {
    return state.casinos.UltimoDesbloqueado(pref::Tutorial1.Exists());
}

// Other code tests some of these preferences for existence, not value: once `Tutorial1` exists,
// `GetMatchCB` stops using the first seed, and once `focusOnCasino` exists, `SaleDeLaRuleta` no
// longer asks for the guided focus.
void Services::MarcaTutorialHecho() {
    state.flags.hazTutorial = false;
    pref::Tutorial1.Set(1);
    pref::Tutorial2.Set(1);
    pref::Tutorial3.Set(1);
    pref::TutorialInicio.Set(1);
    pref::focusOnCasino.Set(1);
    pref::buscarRival.Set(1);
    state.flags.focusOnCasino = false;
}

// A player already in group 11 or 12 stays there, whatever the layout flag says now. Anyone else
// is assigned by that flag; the profile shows the new group after a later `ReadProfile`.
void Services::MandaGrupoDelTest() {
    if (state.profile.test_group == 11 || state.profile.test_group == 12) return;
    CambiaDeNombre("", VariablesRemotas::LayoutHome() ? "11" : "12");
}

// Says yes on the second call of a day. The first call finds a new day, stores it and answers
// false; the second finds the marker at 0, sets it to 1 and answers true; further calls that day
// find 1 and answer false.
bool Services::SacarVentanaInvitarAmigo() {
    int today = LocalDate().tm_mday;
    if (today != pref::diaInvitar.Get()) {
        pref::diaInvitar.Set(today);
        pref::InvitarYaSacado.Set(0);
        return false;
    }
    if (pref::InvitarYaSacado.Get() == 1) return false;
    pref::InvitarYaSacado.Set(1);
    return true;
}

// Nothing is sent when the stored token equals the current one. Otherwise a single waiting routine
// is started, and `esperandoToken` keeps repeated calls from starting more of them, each of which
// would upload the same token.
void Services::MandaTokenFCM() {
    if (pref::tokenFCM.Exists() && pref::tokenFCM.Get() == state.flags.tokenFCM) return;
    if (esperandoToken) return;
    esperandoToken = true;
    StartRoutine(EsperaTokenFCM(), "MandaTokenFCM");
}

// Checks twice a second, in real time, with no limit on the wait. Token and session can arrive in
// either order. The flag is lowered afterwards so that a token that changes later can be sent by a
// new routine.
lm::Routine Services::EsperaTokenFCM() {
    // The upload is answered only for a signed-in player: wait for the session as well as the token.
    while (state.flags.tokenFCM.empty() || client.Session().empty())
        co_await lm::WaitRealtime(0.5f);
    esperandoToken = false;
    pref::tokenFCM.Set(state.flags.tokenFCM);
    PostTokenFirebase(state.flags.tokenFCM);
}

void Services::GetIsland() {
    Log::Debug("!!!! - GetIsland");
    GetServiceMatch("island", "", {}, [this](const Json& r) { GetIslandCB(r); });
}

// The step is marked done after `Apply`, so a reply that stops it leaves `islaOk` false and
// `RetryStartup` asks again. The home screen is told just while it is the active one.
void Services::GetIslandCB(const Json& reply) {
    state.casinos.Apply(reply);
    state.flags.islaOk = true;
    if (screens::IsActive(screens::kHome))
        if (auto* home = FindReplyTarget<HomeReplyTarget>()) home->IslaRecibida();
}

// Sends one request, for the first start-up step without an answer, and lets the reply handlers
// carry on from there. With the address answered and the configuration not, for instance, it calls
// `GetConfig`, which leads to the sign-in by itself. The order of the tests must match the order
// of the chain.
void Services::RetryStartup() {
    // Any request in flight holds the retry back, not just a start-up one. It may be the very step
    // in question, and asking twice would run the rest of the chain twice.
    if (client.Pending() > 0) return;
    if (!state.flags.getUrlOk) {
        GetURl();
    } else if (state.flags.obsolete == "1" || state.flags.obsolete == "2") {
        return;  // waiting on the update pop-up
    } else if (!state.flags.getConfigOk) {
        GetConfig();
    } else if (!state.flags.loginOk && !state.flags.nuevoRegistro) {
        // A device the server does not know answers 400 again and is registered by that rule.
        Login(true);
    } else if (!state.flags.islaOk) {
        GetIsland();
    }
}

// ---------------------------------------------------------------------------------------------------
// Profile, boosters and casino accessors

int Services::GetUnlockCoins(int numeroCasino) const {
    return state.casinos.GetUnlockCoins(numeroCasino);
}

int Services::GetNumeroDeCartonesPorCasino(int numeroCasino) const {
    return state.casinos.GetNumeroDeCartonesPorCasino(numeroCasino);
}

const Json& Services::GetMatchConfig(int numeroCasino) const {
    return state.casinos.GetMatchConfig(numeroCasino);
}

// The one place a reply's "user" object reaches the balances and the booster stock.
void Services::RefreshUser(const Json& u, bool coins, bool gems, bool boosterList, bool uses) {
    // All or nothing: a reply malformed halfway must not leave a mix of new and old balances, which the
    // server never gave together.
    player::Wallet wallet = state.wallet;
    player::BoosterStock boosters = state.boosters;
    // The flags say which fields the reply is trusted to bring, so that callers leave the others
    // as they are: `GetDailyRewardSinVideoCB`, for one, takes coins and gems and does not touch
    // the boosters.
    wallet.Apply(u, coins, gems);
    boosters.Apply(u, boosterList, uses);
    state.wallet = wallet;
    state.boosters = std::move(boosters);
}

// ---------------------------------------------------------------------------------------------------
// Match and score

bool Services::allModifiedGamesPlayed() const {
    // With three configured seeds, 2 games played gives false and 3 gives true. An empty list
    // gives true from 0 games on, so the server's seeds are used at once.
    return pref::GamesPlayed.Get() >= static_cast<int>(state.match.modifiedSeeds.size());
}

void Services::GetMatch() {
    Log::Debug("!!!! - GetMatch");
    // Stays up until `GetMatchCB` has read the reply. If the session has expired,
    // `ResumeAfterSignIn` finds it and repeats the request after the new sign-in.
    state.flags.match = true;
    GetServiceMatch("match", "", {}, [this](const Json& r) { GetMatchCB(r); });
}

void Services::GetMatchCB(const Json& reply) {
    GuardaRegistroPartida({}, {});  // a record belongs to the match it was made in
    state.match.rival = reply::Text(reply::Field(reply, "user"));
    state.match.puntosRival = lm::JsonToInt(reply::Field(reply, "points"), "points");
    // The seed has three sources, tried in this order: the first seed while the tutorial mark is
    // missing, then one configured seed per game played, then the server's. With two configured
    // seeds, games 0 and 1 take entries 0 and 1, and game 2 takes the reply's seed.
    if (!pref::Tutorial1.Exists()) {
        state.match.seed = state.match.firstSeed;
    } else if (allModifiedGamesPlayed()) {
        state.match.seed = lm::JsonToInt(reply::Field(reply, "seed"), "seed");
    } else {
        int g = pref::GamesPlayed.Get();
        if (g >= 0 && g < static_cast<int>(state.match.modifiedSeeds.size())) {
            state.match.seed = state.match.modifiedSeeds[g];
            Log::Info("GAMESPLAYED ", g);
        }
    }
    state.flags.match = false;
    state.match.partidaReto = false;
    // A request made from a results screen moves on to `kModalidad`. Elsewhere the screen is kept,
    // and its listener, if there is one, is told that the match is ready.
    if (screens::IsActive(screens::kResultados) || screens::IsActive(screens::kResultadosNew)) {
        screens::Load(screens::kModalidad);
    } else if (auto* modalidad = FindReplyTarget<MatchReplyTarget>()) {
        modalidad->GetMatchCallback();
    }
}

void Services::GetMatchChallenge(const std::string& user_to_challenge_id,
                                 const std::string& challenge_prize_id) {
    Log::Debug("!!!! - GetMatchChallenge");
    state.flags.match = true;
    GetService("match", "challenge",
               {{"user_to_challenge_id", user_to_challenge_id}, {"challenge_prize_id", challenge_prize_id}},
               [this](const Json& r) { GetMatchChallengeCB(r); });
}

// The screen is opened last, after every field has been read: a malformed reply stops the handler
// earlier, and the player does not enter a match with half its data. The card count is set to one
// to suit the one-card screen.
void Services::GetMatchChallengeCB(const Json& reply) {
    state.match.challenge_id = reply::Text(reply::Field(reply, "challenge_id"));
    const Json& m = reply::Field(reply, "match");
    state.match.rival = reply::Text(reply::Field(m, "user"));
    state.match.puntosRival = lm::JsonToInt(reply::Field(m, "points"), "match.points");
    state.match.seed = lm::JsonToInt(reply::Field(m, "seed"), "match.seed");
    state.flags.match = false;
    state.match.partidaReto = true;
    pref::numeroCartones.Set(1);
    screens::Load(screens::kGame1Carton);
}

// Keeps the match record until the score is sent. An empty `entradas` means that there is nothing
// to verify, and `SendScore` then posts the score directly.
void Services::GuardaRegistroPartida(std::string declaracion, std::string entradas) {
    state.match.registroDeclaracion = std::move(declaracion);
    state.match.registroEntradas = std::move(entradas);
}

// The result goes into the state first, because `PostScore` reads it from there: it may run later,
// once the inputs have been answered, or again after a renewed sign-in. The refusal status is
// reset so that it speaks of this score and not of an earlier one.
void Services::SendScore(int tuscore, const std::string& won) {
    Log::Debug("!!!! - SendScore");
    state.match.ganado = won;
    state.match.tusPuntos = tuscore;
    state.flags.scoreCall = true;
    state.match.puntuacionRechazada = 0;
    // Challenges are settled between the two players' scores and are not replayed.
    if (state.remote.verificaPartidas && !state.match.registroEntradas.empty() && !state.match.partidaReto) {
        SendMatchInputs([this] { PostScore(); });
        return;
    }
    PostScore();
}

void Services::SendMatchInputs(std::function<void()> then) {
    Log::Debug("!!!! - SendMatchInputs");
    // Taking the record out empties it, so when an expired session makes `SendScore` run again,
    // the record is gone and the score is posted without sending the inputs twice.
    const std::string declaracion = std::exchange(state.match.registroDeclaracion, {});
    const std::string entradas = std::exchange(state.match.registroEntradas, {});
    const int32_t timestamp = Timestamp();
    const int casino = pref::casinoElegido.Get();
    const int cards = pref::numeroCartones.Get();
    // Signature and form are built from the same locals. Reading the clock or a preference a
    // second time could give another value, and the signature would no longer belong to the fields
    // sent.
    const std::string signature =
        lm::SignatureOf(lm::MatchInputsSignatureInput(state.profile.id, timestamp, state.match.seed, casino,
                                                      cards, declaracion, entradas, SigningSecret()));
    Form form{{"seed", std::to_string(state.match.seed)},
              {"casino_id", std::to_string(casino)},
              {"cards", std::to_string(cards)},
              {"setup", declaracion},
              {"inputs", entradas},
              {"timestamp", std::to_string(timestamp)},
              {"signature", signature}};
    // The score goes whatever came of this: unverified, it is handled as it always was.
    StartRoutine(Await(client.SignedPost("match", "inputs", std::move(form)),
                       [then = std::move(then)](const lm::HttpResponse& response) {
                           if (!response.Ok())
                               Log::Warning("the server did not take the match's inputs (HTTP ",
                                            response.status, "); the score goes without them");
                           then();
                       }),
                 "SendMatchInputs");
}

// Takes its own timestamp instead of reusing the one sent with the inputs, since that request may
// have taken a while. As there, each value is read once and used for both signature and form.
void Services::PostScore() {
    const int tuscore = state.match.tusPuntos;
    const std::string& won = state.match.ganado;
    int32_t timestamp = Timestamp();
    lm::ScoreSignatureFields in;
    in.accountId = state.profile.id;
    in.timestamp = timestamp;
    in.points = tuscore;
    in.seed = state.match.seed;
    in.result = won;
    in.casino = pref::casinoElegido.Get();
    in.cards = pref::numeroCartones.Get();
    in.boostersUsed = pref::cadenaBoosters.Get();
    // Outside a challenge the signed id is empty, to agree with the form, which then has no
    // `challenge_id` field. An id left over from an earlier challenge would otherwise enter the
    // signature.
    in.challengeId = state.match.partidaReto ? state.match.challenge_id : std::string();
    in.videosWatched = pref::videoBoosterVistos.Get();
    in.boostersNotUsed = pref::number_boosters_not_used.Get();
    std::string signature = lm::SignatureOf(lm::ScoreSignatureInput(in, SigningSecret()));

    Form form{{"points", std::to_string(tuscore)},
              {"seed", std::to_string(state.match.seed)},
              {"result", won},
              {"casino_id", std::to_string(in.casino)},
              {"timestamp", std::to_string(timestamp)},
              {"cards", std::to_string(in.cards)},
              {"signature", signature}};
    // An empty list is left out of the form, while the signature input still receives the empty
    // string. A change to the field list has to keep both sides in step.
    if (!in.boostersUsed.empty()) form.emplace_back("boosters_used", in.boostersUsed);
    if (state.match.partidaReto) form.emplace_back("challenge_id", state.match.challenge_id);
    form.emplace_back("videos_watched", std::to_string(in.videosWatched));
    form.emplace_back("number_boosters_not_used", std::to_string(in.boostersNotUsed));
    GetServiceSendScore("match", "", std::move(form), [this](const Json& r) { SendScoreCB(r); });
}

void Services::SendScoreCB(const Json& reply) {
    // Lowered before anything is read: the server has answered the post, and if a malformed field
    // stopped the handler with the flag still up, the next sign-in would send the same score
    // again.
    state.flags.scoreCall = false;
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    const Json& milestone = reply::Field(reply, "milestone");
    // A milestone counts when it is an object that has an id. In every other case both values go
    // to 0, so that the reward of an earlier match is not shown again.
    if (milestone.is_object() && lm::JsonHas(milestone, "milestone_id")) {
        state.match.milestoneType =
            lm::JsonToInt(reply::Field(milestone, "reward_type"), "milestone.reward_type");
        state.match.milestoneReward =
            lm::JsonToInt(reply::Field(milestone, "reward_amount"), "milestone.reward_amount");
    } else {
        state.match.milestoneType = 0;
        state.match.milestoneReward = 0;
    }
    // The results screen opens without waiting for this reply; show it the balances it brought.
    if (auto* results = FindReplyTarget<ResultsReplyTarget>()) results->UpdateCoins();
    if (auto* leaderboards = FindReplyTarget<ScoreReportTarget>())
        leaderboards->ReportScore(state.match.tusPuntos);
}

// Reached from `WaitForRequest` for a 4xx answer to the score post. The status is kept in the
// state, since the results screen may not be listening yet; `SendScore` puts it back to 0 for the
// next match.
void Services::SendScoreRefused(int status) {
    // Nothing was paid: no milestone either, whatever the last counted match left.
    state.match.puntuacionRechazada = status;
    state.match.milestoneType = 0;
    state.match.milestoneReward = 0;
    Log::Warning("the server refused the score (HTTP ", status, "): it does not count");
    if (auto* results = FindReplyTarget<ResultsReplyTarget>()) results->ScoreRefused();
}

// ---------------------------------------------------------------------------------------------------
// Prizes and currencies

void Services::GetFreeCoins(const std::string& placement) {
    Log::Debug("!!!! - GetFreeCoins");
    // The reply does not say which video it pays for, so the placement is remembered here.
    // `GetFreeCoinsCB` reads it to decide what to report and which screen to tell, then clears it.
    state.flags.placementGuardado = placement;
    int32_t timestamp = Timestamp();
    std::string signature =
        lm::SignatureOf(lm::AdCollectSignatureInput(state.profile.id, timestamp, placement, SigningSecret()));
    std::string type = placement == state.remote.placementBoosters ? "free_booster_uses" : "free_coins";
    GetServiceSendScore("ad", "collect",
                        {{"timestamp", std::to_string(timestamp)},
                         {"placement", placement},
                         {"signature", signature},
                         {"type", type}},
                        [this](const Json& r) { GetFreeCoinsCB(r); });
}

void Services::GetFreeCoinsCB(const Json& reply) {
    // Must be read before `RefreshUser` overwrites it: the analytics get the difference, so a
    // balance going from 500 to 650 is reported as 150.
    int before = state.wallet.userCoins;
    RefreshUser(reply::Field(reply, "user"), true, false, false, true);
    std::string placement = state.flags.placementGuardado;
    state.flags.placementGuardado.clear();
    // The test for empty keeps an unset booster placement from matching an empty remembered one,
    // which would make a coin video pass for a booster video.
    bool boosterVideo =
        !state.remote.placementBoosters.empty() && placement == state.remote.placementBoosters;
    if (ZebAnalytics::instance) {
        if (boosterVideo)
            ZebAnalytics::instance->RecompensaVideoBoosters();
        else
            ZebAnalytics::instance->RecompensaVideoCoins(state.wallet.userCoins - before);
    }
    // Decides who hears of the reward, the active screen first and the kind of video after. The
    // search for "Isla" covers all the island screens, such as `Isla1_3D` and `Isla2_Layout`. When
    // no case fits, the player is sent to their island.
    std::string active = Scenes().ActiveName();
    if (screens::IsActive(screens::kHome)) {
        if (auto* home = FindReplyTarget<HomeReplyTarget>()) home->UpdateCoins();
    } else if (active.find("Isla") != std::string::npos) {
        if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) home->UpdateCoins();
    } else if (screens::IsActive(screens::kTienda) || placement == state.remote.placementDaily) {
        // the shop and the daily bonus pop-up show the new balance themselves
    } else if (boosterVideo) {
        if (auto* offer = FindReplyTarget<BoosterOfferReplyTarget>()) offer->VerVideoCB();
    } else {
        VeALaIslaQueToque();
    }
}

void Services::GetFreeGems(const std::string& placement) {
    Log::Debug("!!!! - GetFreeGems");
    state.flags.placementGuardado = placement;
    int32_t timestamp = Timestamp();
    std::string signature =
        lm::SignatureOf(lm::AdCollectSignatureInput(state.profile.id, timestamp, placement, SigningSecret()));
    GetServiceSendScore("ad", "collect",
                        {{"timestamp", std::to_string(timestamp)},
                         {"placement", placement},
                         {"signature", signature},
                         {"type", "free_gems"}},
                        [this](const Json& r) { GetFreeGemsCB(r); });
}

// Works like `GetFreeCoinsCB`, with the old gem balance read first so that the gain can be
// reported. The gems appear in the shop header, the one place told.
void Services::GetFreeGemsCB(const Json& reply) {
    int before = state.wallet.usergems;
    RefreshUser(reply::Field(reply, "user"), true, true, false, true);
    state.flags.placementGuardado.clear();
    if (ZebAnalytics::instance) ZebAnalytics::instance->RecompensaVideoGemas(state.wallet.usergems - before);
    if (auto* shop = FindReplyTarget<ShopReplyTarget>()) shop->RellenaCabecera();
}

void Services::SendChestRewards() {
    Log::Debug("!!!! - SendChestRewards");
    // Lowered in `WaitForRequest` when the request ends, well or badly. The reward id below is
    // read once, so the signed id and the sent id cannot differ.
    state.flags.esperandoCofreDiario = true;
    int32_t timestamp = Timestamp();
    int rewardId = state.profile.nextRewardID;
    std::string signature =
        lm::SignatureOf(lm::DailyVideoSignatureInput(state.profile.id, timestamp, rewardId, SigningSecret()));
    GetService("ad/daily", "collect",
               {{"timestamp", std::to_string(timestamp)},
                {"reward_id", std::to_string(rewardId)},
                {"signature", signature}},
               [this](const Json& r) { SendChestRewardsCB(r); });
}

void Services::SendChestRewardsCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    const Json& video = reply::Field(reply, "daily_video_reward");
    state.profile.blocked_until =
        lm::JsonToInt(reply::Field(video, "blocked_until"), "daily_video_reward.blocked_until");
    state.profile.ApplyNextReward(video, 5);  // 5: the series is used up
    if (auto* chest = FindReplyTarget<DailyChestReplyTarget>()) chest->AfterCallback();
}

void Services::GetDailyRewardSinVideo() {
    Log::Debug("!!!! - GetDailyRewardSinVideo");
    GetService("daily-bonus", "collect", {}, [this](const Json& r) { GetDailyRewardSinVideoCB(r); });
}

void Services::GetDailyRewardSinVideoCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, false, false);
    if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) home->SetUserData();
}

void Services::RecogerMisionCoins(int coins) {
    SendMision(1, coins);
}
void Services::RecogerMisionGemas(int gemas) {
    SendMision(2, gemas);
}
void Services::RecogerMisionBoosters(int cantidad) {
    SendMision(3, cantidad);
}

// Common to the three calls above, which differ in the type alone: 1 for coins, 2 for gems, 3 for
// boosters. Collecting 50 coins sends `reward_type` 1 and `reward_amount` 50.
void Services::SendMision(int type, int amount) {
    Log::Debug("!!!! - RecogerMision");
    int32_t timestamp = Timestamp();
    std::string signature = lm::SignatureOf(
        lm::DailyMissionSignatureInput(state.profile.id, timestamp, type, amount, SigningSecret()));
    GetService("user/daily-mission", "collect",
               {{"reward_amount", std::to_string(amount)},
                {"reward_type", std::to_string(type)},
                {"timestamp", std::to_string(timestamp)},
                {"signature", signature}},
               [this](const Json& r) { RecogerMisionCB(r); });
}

void Services::RecogerMisionCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) home->UpdateCoins();
}

void Services::SendRuleta(int coinsNormal, int gemasNormal, int coinsPremium, int gemasPremium) {
    Log::Debug("!!!! - SendRuleta");
    state.flags.esperandoRespuestaRuleta = true;
    state.flags.premioRuletaFallido = false;
    int32_t timestamp = Timestamp();
    // Mind the order: the signature takes gems before coins, normal before premium, while this
    // method's parameters start with the coins. All are plain integers, so a swapped pair would
    // compile and give a different signature.
    std::string signature = lm::SignatureOf(lm::RouletteSignatureInput(
        state.profile.id, timestamp, gemasNormal, gemasPremium, coinsNormal, coinsPremium, SigningSecret()));
    GetServiceSendScore("roulette", "prize",
                        {{"gems", std::to_string(gemasNormal)},
                         {"subscription_gems", std::to_string(gemasPremium)},
                         {"coins", std::to_string(coinsNormal)},
                         {"subscription_coins", std::to_string(coinsPremium)},
                         {"timestamp", std::to_string(timestamp)},
                         {"signature", signature}},
                        [this](const Json& r) { SendRuletaCB(r); });
}

void Services::SendRuletaCB(const Json& reply) {
    // Cleared first: a malformed reply stops the handler, and the wheel must not wait for another.
    state.flags.esperandoRespuestaRuleta = false;
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
}

void Services::SendRuletaFailed() {
    // Nothing was paid; the wheel stops waiting and says so.
    state.flags.esperandoRespuestaRuleta = false;
    state.flags.premioRuletaFallido = true;
}

// The guided focus is asked for while its preference does not exist yet, that is, before it has
// been shown or `MarcaTutorialHecho` has marked it as done.
void Services::SaleDeLaRuleta() {
    if (!pref::focusOnCasino.Exists()) state.flags.focusOnCasino = true;
    state.profile.dailyVecesMostrado = 2;
}

void Services::CompraCaja(const std::string& chest_id) {
    Log::Debug("!!!! - CompraCaja");
    // Blocks a second purchase until this one ends. `WaitForRequest` lowers it, not the handler,
    // so the shop is freed after a failure as well.
    state.flags.esperandoTienda = true;
    GetService("shop", "chest/buy", {{"chest_id", chest_id}}, [this](const Json& r) { CompraCajaCB(r); });
}

void Services::CompraCajaCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    // The header shows the server's balances even when the chest's own numbers cannot be read.
    auto* shop = FindReplyTarget<ShopReplyTarget>();
    if (shop) shop->RellenaCabecera();
    const Json& chest = reply::Field(reply, "chest");
    int coins = lm::JsonToInt(reply::Field(chest, "coins"), "chest.coins");
    int gems = lm::JsonToInt(reply::Field(chest, "gems"), "chest.gems");
    int uses = lm::JsonToInt(reply::Field(chest, "booster_uses"), "chest.booster_uses");
    // Called after all three amounts have been read, so the shop does not announce a chest with
    // part of its contents missing.
    if (shop) shop->CompraCofreCB(coins, gems, uses);
}

void Services::PostComprarCoinsPorGemas(const std::string& item_id) {
    Log::Debug("!!!! - PostComprarCoinsPorGemas");
    state.flags.esperandoTienda = true;
    GetService("shop/gems/buy", "", {{"item_id", item_id}},
               [this](const Json& r) { PostComprarCoinsPorGemasCB(r); });
}

void Services::PostComprarCoinsPorGemasCB(const Json& reply) {
    const Json& u = reply::Field(reply, "user");
    int gems = lm::JsonToInt(reply::Field(u, "gems"), "user.gems");
    int coins = lm::JsonToInt(reply::Field(u, "coins"), "user.coins");
    // Read before anything is stored, so a malformed reply changes no balance.
    int uses = lm::JsonToInt(reply::Field(u, "booster_uses"), "user.booster_uses");
    // The sink is the gems spent (old balance minus new), the source the coins gained.
    if (ZebAnalytics::instance)
        ZebAnalytics::instance->CompraCoinsPorGemas(state.wallet.usergems - gems,
                                                    coins - state.wallet.userCoins);
    // Stored after the analytics call, which subtracts from the old balances: going from 50 to 40
    // gems and from 1000 to 1500 coins reports 10 spent and 500 gained. Storing first would report
    // 0 for both.
    state.wallet.userCoins = coins;
    state.boosters.usosBooster = uses;
    state.wallet.usergems = gems;
    if (auto* shop = FindReplyTarget<ShopReplyTarget>()) shop->RellenaCabecera();
}

// ---------------------------------------------------------------------------------------------------
// Casinos

void Services::CompraCasino(int casinoNumber) {
    Log::Debug("!!!! - CompraCasino");
    if (ZebAnalytics::instance) ZebAnalytics::instance->ProgressionCasino(casinoNumber);
    GetService("casino", "unlock", {{"casino_id", std::to_string(casinoNumber)}},
               [this](const Json& r) { CompraCasinoCB(r); });
}

// The new casino list is applied before the map is told and before the last unlocked casino is
// asked for, so that both see the purchase. Of the user's balances, this reply updates the coins
// alone.
void Services::CompraCasinoCB(const Json& reply) {
    state.wallet.userCoins = lm::JsonToInt(reply::Field(reply::Field(reply, "user"), "coins"), "user.coins");
    state.casinos.Apply(reply::Field(reply, "islands"));
    if (auto* map = FindReplyTarget<IslandMapReplyTarget>()) map->DesbloqueaCasinoCB();
    if (ZebAnalytics::instance) {
        int ultimo = GetUltimoCasinoDesbloquedado();
        ZebAnalytics::instance->CasinoDesbloqueado(ultimo);
        ZebAnalytics::instance->DesbloqueaCasino(GetUnlockCoins(ultimo));
    }
}

// ---------------------------------------------------------------------------------------------------
// Ranking

void Services::GetRanking(bool home) {
    Log::Debug("!!!! - GetRanking");
    rankingHome = home;
    GetServiceMatch("ranking", "", {}, [this](const Json& r) { RankingHomeCB(r); });
}

// Balances are refreshed before any screen is told, because `UpdateCoins` is expected to show the
// new ones. Up to three listeners hear of one reply; coins and ranking prizes are handled just
// while an island screen is active.
void Services::RankingHomeCB(const Json& reply) {
    const Json& rankings = reply::Field(reply, "rankings");
    state.ranking.Apply(rankings, reply::Field(reply, "prizes"));
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);

    if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) {
        if (Scenes().ActiveName().find("Isla") != std::string::npos) {
            home->UpdateCoins();
            home->CompruebaPremiosRanking();
        }
        // The end time comes from the first ranking in the list, with 0 as the value when it
        // cannot be read as a number.
        home->SetUserDataCB(reply::Int64Or(reply::Field(rankings[0], "end_time"), 0));
    }
    if (auto* layout = FindReplyTarget<HomeLayoutReplyTarget>()) layout->SetRankingData();
    if (auto* rankings = FindReplyTarget<RankingReplyTarget>()) rankings->RankingRecibido();
}

// ---------------------------------------------------------------------------------------------------
// Social

void Services::GetListaAmigos() {
    Log::Debug("!!!! - GetListaAmigos");
    GetServiceMatch("social/friends", "", {}, [this](const Json& r) { GetListaAmigosCB(r); });
}

void Services::GetListaAmigosRanking() {
    Log::Debug("!!!! - GetListaAmigosRanking");
    GetServiceMatch("social/friends", "", {}, [this](const Json& r) { GetListaAmigosCB(r); });
}

void Services::GetListaAmigosCB(const Json& reply) {
    state.social.listaDeAmigos = reply;
    if (auto* friends = FindReplyTarget<FriendsReplyTarget>()) friends->ObtenerListaDeAmigosCB();
}

void Services::PostAddFriend(const std::string& friend_user_id, std::function<void()> hecho) {
    Log::Debug("!!!! - PostAddFriend");
    ReplyCallback cb = nullptr;
    // Wrapped only when there is something to call: calling an empty `std::function` throws.
    // `hecho` runs after a successful reply that is valid JSON, and stays silent otherwise.
    if (hecho) cb = [hecho = std::move(hecho)](const Json&) { hecho(); };
    GetService("social/friends", "", {{"friend_user_id", friend_user_id}}, std::move(cb));
}

void Services::RankingSocialCB(const Json& reply) {
    // The throw is caught and logged by `RunHandler`, so no points are assigned and the challenges
    // are not requested.
    if (!reply.is_array()) throw lm::JsonError("social ranking: expected an array");
    auto* friends = FindReplyTarget<FriendsReplyTarget>();
    for (const Json& entry : reply) {
        std::string facebookId = reply::Text(reply::Field(entry, "facebook_id"));
        int points = lm::JsonToInt(reply::Field(entry, "points"), "points");
        std::string userId = reply::Text(reply::Field(reply::Field(entry, "user"), "id"));
        if (friends && !facebookId.empty()) friends->AsignaPuntosSocial(facebookId, points, userId);
    }
    // Asked for whether or not a friends screen took the points, since the reply also feeds the
    // home screens' challenge badge.
    GetRetos();
}

void Services::PostFriendCodeCB(const Json& reply) {
    std::string code = reply::Text(reply::Field(reply, "error_code"));
    // Codes "1" and "2" are passed on as those numbers; anything else, a missing field included,
    // becomes 0, as in a reply without an error.
    int result = code == "1" ? 1 : code == "2" ? 2 : 0;
    if (auto* friends = FindReplyTarget<FriendsReplyTarget>()) friends->CodigoAmigo(result);
}

void Services::GetSocialInvitationsPrizes() {
    Log::Debug("!!!! - GetSocialInvitationsPrizes");
    GetServiceMatch("social/invitations/prizes", "", {},
                    [this](const Json& r) { GetSocialInvitationsPrizesCB(r); });
}

void Services::GetSocialInvitationsPrizesCB(const Json& reply) {
    state.social.premiosInvitar = reply;
    if (auto* window = FindReplyTarget<InviteWindowReplyTarget>()) window->RellenaPremiosInvitar();
}

void Services::PostRecogerPremioAmigos(const std::string& friend_invitation_prize_id) {
    Log::Debug("!!!! - PostRecogerPremioAmigos");
    GetService("social/invitations/prizes/collect", "",
               {{"friend_invitation_prize_id", friend_invitation_prize_id}}, nullptr);
}

void Services::GetRetos() {
    Log::Debug("!!!! - GetRetos");
    GetServiceMatch("match/challenge", "", {}, [this](const Json& r) { GetRetosCB(r); });
}

void Services::GetRetosCB(const Json& reply) {
    // A missing list is stored as an empty array, so the loop below and the screens can walk it
    // without a check. The home list is rebuilt from scratch each time, and the badge is on when
    // at least one challenge was received.
    state.social.retosHechos = reply::ArrayOrEmpty(reply::Field(reply, "challenged_users"));
    state.social.retosRecibidos = reply::ArrayOrEmpty(reply::Field(reply, "challenged_by_users"));
    state.social.listaRetosHome.clear();
    for (const Json& reto : state.social.retosRecibidos)
        state.social.listaRetosHome.push_back(reto);
    state.social.BadgeAmigosActivado = !state.social.listaRetosHome.empty();
    if (auto* friends = FindReplyTarget<FriendsReplyTarget>()) friends->OrganizaRetos();
    if (auto* layout = FindReplyTarget<HomeLayoutReplyTarget>()) layout->CheckRetos();
    if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) home->ActivaBadgeAmigos();
}

void Services::GetRevancha() {
    Log::Debug("!!!! - GetRevancha");
    GetServiceMatch("match/challenge/rematch", "", {}, [this](const Json& r) { GetRevanchaCB(r); });
}

void Services::GetRevanchaCB(const Json& reply) {
    state.social.retosHechosRevancha = reply::ArrayOrEmpty(reply::Field(reply, "challenged_users"));
    state.social.retosRecibidosRevancha = reply::ArrayOrEmpty(reply::Field(reply, "challenged_by_users"));
    state.social.retosPuntos = reply::Field(reply, "users_ranking");
    if (auto* social = FindReplyTarget<SocialReplyTarget>()) social->MuestraRevanchas();
}

void Services::PostMandarRetoVisto(const std::string& idReto) {
    Log::Debug("!!!! - PostMandarRetoVisto");
    GetService("match/challenge/seen", "", {{"challenge_id", idReto}}, nullptr);
}

void Services::GetDailyMatchPlayed() {
    Log::Debug("!!!! - GetDailyMatchPlayed");
    // Closed at once, without waiting for the answer, so the daily match is not offered again in
    // the meantime. The next sign-in sets the value afresh from the server's timer.
    state.profile.dailyNotDone = false;
    GetService("user", "daily-match-played", {}, nullptr);
}

void Services::GetRegalos() {
    Log::Debug("!!!! - GetRegalos");
    GetServiceMatch("social/presents", "", {}, [this](const Json& r) { GetRegalosCB(r); });
}

// Presents are not kept in `state` but passed straight to the social screen; without one the reply
// is dropped and has to be requested again. Presents already collected are skipped in both lists,
// so sent ones still waiting are marked and received ones still waiting are offered.
void Services::GetRegalosCB(const Json& reply) {
    auto* social = FindReplyTarget<SocialReplyTarget>();
    if (!social) return;
    for (const Json& sent : reply::ArrayOrEmpty(reply::Field(reply, "sent_presents"))) {
        if (reply::Truthy(reply::Field(sent, "collected"))) continue;
        social->RegaloYaEnviado(reply::Text(reply::Field(reply::Field(sent, "receiving_user"), "id")));
    }
    for (const Json& received : reply::ArrayOrEmpty(reply::Field(reply, "received_presents"))) {
        if (reply::Truthy(reply::Field(received, "collected"))) continue;
        std::string from = reply::Text(reply::Field(reply::Field(received, "sending_user"), "id"));
        int type = lm::JsonToInt(reply::Field(received, "reward_type"), "reward_type");
        int amount = lm::JsonToInt(reply::Field(received, "reward_amount"), "reward_amount");
        social->RegaloRecibido(from, type, amount, reply::Text(reply::Field(received, "id")));
    }
}

void Services::PostMandarRegalo(const std::string& receiving_user_id, const std::string& present_config_id) {
    Log::Debug("!!!! - PostMandarRegalo");
    GetService("social/presents", "",
               {{"receiving_user_id", receiving_user_id}, {"present_config_id", present_config_id}}, nullptr);
}

void Services::PostRecibirRegalo(const std::string& present_id) {
    Log::Debug("!!!! - PostRecibirRegalo");
    GetService("social/presents/collect", "", {{"present_id", present_id}}, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Device and metrics

void Services::PostTokenFirebase(const std::string& token) {
    Log::Debug("!!!! - PostTokenFirebase");
    GetService("device/token", "", {{"type", "1"}, {"token", token}}, nullptr);
}

// The callback writes a log line and nothing more; a metric that fails goes through the same
// status rules as any other request made with `GetService`.
void Services::MandaMetrica(const std::string& name) {
    GetService("metric", "", {{"name", name}}, [](const Json&) { Log::Info("Metrica Mandada"); });
}

void Services::MandaMetricaNoUser(const std::string& name) {
    GetService("metric/no-user", "", {{"name", name}}, [](const Json&) { Log::Info("Metrica Mandada"); });
}
