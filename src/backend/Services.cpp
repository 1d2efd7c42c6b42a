#include "backend/Services.h"

#include <ctime>
#include <filesystem>

#include "backend/LoadingManager.h"
#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/ReplyTargets.h"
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

Services* Services::instance = nullptr;
std::string Services::urlService;

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

lm::SceneManager& Scenes() {
    return lm::SceneManager::Get();
}

// The trace sees requests without the session token or any signature.
Json RedactedHeaders(const lm::HttpHeaders& headers) {
    Json out = Json::object();
    for (auto& [name, value] : headers)
        out[name] = name == "x-session" ? std::string("<redacted>") : value;
    return out;
}

std::string RedactedBody(const std::string& body) {
    std::string out = body;
    size_t at = 0;
    while ((at = out.find("signature=", at)) != std::string::npos) {
        if (at > 0 && out[at - 1] != '&') {
            at += 10;
            continue;
        }
        size_t valueStart = at + 10;
        size_t valueEnd = out.find('&', valueStart);
        if (valueEnd == std::string::npos) valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "<redacted>");
        at = valueStart;
    }
    return out;
}

}  // namespace

struct Services::Outcome {
    bool done = false;
    bool registration = false;  // the start-up's guest registration
    bool login = false;
    bool score = false;  // the score post
    std::string url;
    lm::HttpResponse response;
};

Services::Services(BackendConfig config_) : settings(std::move(config_)) {
    urlDEV = settings.urlDEV;
    urlRELEASE = settings.urlRELEASE;
    release = settings.release;
    firstSeed = settings.firstSeed;
    modifiedSeeds = settings.modifiedSeeds;
    clock = settings.unixClock ? settings.unixClock : [] { return static_cast<int64_t>(std::time(nullptr)); };
}

Services::~Services() {
    if (instance == this) instance = nullptr;
}

void Services::Open() {
    instance = this;
    ZebAds::EnsureDirectNetworkManager();
    urlService = release ? urlRELEASE : urlDEV;
    if (urlService.empty()) Log::Error("Services: no server address is configured for this mode");
    std::error_code ec;
    std::string picture = lm::Paths::DataFile("Background.png");
    if (std::filesystem::exists(picture, ec)) userImage = picture;
    StartCounters();
    sacarAmigo = SacarVentanaInvitarAmigo();
    gameCount = pref::GamesPlayed.Get();
    ZebAds::InitMediation();
}

void Services::StartCounters() {
    if (pref::sesion.Add(1) == 1) {
        pref::misionVolverARecoger1.Set(0);
        pref::misionVolverARecoger2.Set(0);
        pref::misionVolverARecoger3.Set(0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Request frame

std::string Services::GetDeviceUID() {
    return lm::Device::UniqueIdentifier();
}
std::string Services::AppVersion() {
    return lm::Device::AppVersion();
}
std::string Services::LanguageCode() {
    return lm::Device::SystemLanguage() == "Spanish" ? "es" : "en";
}

lm::HttpHeaders Services::IdentityHeaders(bool version, bool language) const {
    lm::HttpHeaders headers;
    if (!session.empty()) headers.emplace_back("x-session", session);
    headers.emplace_back("x-uuid", GetDeviceUID());
    if (version) headers.emplace_back("x-version", AppVersion());
    headers.emplace_back("User-Agent", "Android");
    if (language) headers.emplace_back("x-language", LanguageCode());
    return headers;
}

std::string Services::BaseUrl(const std::string& service, const std::string& operation) const {
    std::string url = urlService + "/" + service;
    if (!operation.empty()) url += "/" + operation;
    return url;
}

void Services::GetService(const std::string& service, const std::string& operation, Form form,
                          ReplyCallback callback) {
    form.emplace_back("uuid", GetDeviceUID());
    std::string url = BaseUrl(service, operation);
    lastRequest = url;
    Send("POST", url, IdentityHeaders(true, true), lm::FormBody(form), kFormType, std::move(callback));
}

void Services::GetServiceMatch(const std::string& service, const std::string& /*operation*/, Form /*form*/,
                               ReplyCallback callback) {
    std::string url = urlService + "/" + service + "?cards=" + std::to_string(pref::numeroCartones.Get()) +
                      "&casino_id=" + std::to_string(pref::casinoElegido.Get());
    lastRequest = url;
    Send("GET", url, IdentityHeaders(true, false), {}, {}, std::move(callback));
}

void Services::GetServiceSendScore(const std::string& service, const std::string& operation, Form form,
                                   ReplyCallback callback) {
    std::string url = BaseUrl(service, operation);
    lastRequest = url;
    lm::HttpHeaders headers;
    if (!session.empty()) headers.emplace_back("x-session", session);
    headers.emplace_back("x-uuid", GetDeviceUID());
    headers.emplace_back("User-Agent", "Android");
    Send("POST", url, std::move(headers), lm::FormBody(form), kFormType, std::move(callback));
}

void Services::GetServiceURL(const std::string& service, const std::string& operation, Form /*form*/,
                             ReplyCallback callback) {
    std::string url = urlService + "/" + service + "/" + operation;
    lastRequest = url;
    Send("GET", url, IdentityHeaders(true, false), {}, {}, std::move(callback));
}

void Services::Send(const std::string& method, const std::string& url, lm::HttpHeaders headers,
                    std::string body, std::string contentType, ReplyCallback callback) {
    std::shared_ptr<Outcome> outcome =
        StartTransfer(method, url, std::move(headers), std::move(body), std::move(contentType));
    // Only the waiting routine below reads the outcome, so these marks are in time.
    outcome->registration = registroPendiente && url == BaseUrl("user", "register");
    outcome->login = url == BaseUrl("user", "login");
    outcome->score = method == "POST" && url == BaseUrl("match", "");
    StartRoutine(WaitForRequest(outcome, std::move(callback)), "WaitForRequest");
}

std::shared_ptr<Services::Outcome> Services::StartTransfer(const std::string& method, const std::string& url,
                                                           lm::HttpHeaders headers, std::string body,
                                                           std::string contentType) {
    lm::HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.contentType = std::move(contentType);
    request.timeoutSeconds = settings.httpTimeoutSeconds;
    if (lm::Trace::Enabled())
        lm::Trace::Emit("http", {{"dir", "request"},
                                 {"method", method},
                                 {"url", url},
                                 {"headers", RedactedHeaders(request.headers)},
                                 {"body", RedactedBody(request.body)}});
    auto outcome = std::make_shared<Outcome>();
    outcome->url = url;
    ++pending;
    lm::HttpClient::Get().Send(std::move(request), [outcome](const lm::HttpResponse& response) {
        outcome->response = response;
        outcome->done = true;
    });
    return outcome;
}

void Services::FinishTransfer(const Outcome& outcome) {
    --pending;
    if (lm::Trace::Enabled())
        lm::Trace::Emit("http", {{"dir", "reply"},
                                 {"url", outcome.url},
                                 {"status", outcome.response.status},
                                 {"error", outcome.response.error}});
}

bool Services::ReplyTooLarge(const lm::HttpResponse& response) const {
    if (response.body.size() <= settings.maxReplyBytes) return false;
    Log::Error("Services: reply of ", response.body.size(), " bytes refused");
    return true;
}

lm::Routine Services::WaitForRequest(std::shared_ptr<Outcome> outcome, ReplyCallback callback) {
    // The frame keeps the outcome alive; the wait only looks at it (g++ 12 mishandles temporaries that
    // own resources inside a co_await expression).
    const Outcome* waited = outcome.get();
    co_await lm::WaitUntil([waited] { return waited->done; });
    FinishTransfer(*outcome);
    const lm::HttpResponse& response = outcome->response;
    lastResponse = response.body;

    // Decided by the status code: a network error whose text merely holds "400" or "418" (a port, a host
    // name) must not register a new account or sign in again.
    if (response.status == 400) {
        hasTryToRestoreSession = true;
        Log::Info("User Not Linked");
        if (Scenes().ActiveName() == "Loading") {
            if (outcome->registration) {
                // The registration itself was refused: registering again would loop for ever. The
                // loading screen offers its retry instead.
                Log::Error("Service unavailable. Please try again later.001 # ", response.error);
                registroPendiente = false;
                co_return;
            }
            if (!asyncLoad || asyncLoad->isDone) {
                asyncLoad = Scenes().LoadAsync("Modalidad");
                asyncLoad->allowSceneActivation = false;
            }
            registroPendiente = true;
            RegisterNewUser("");
        } else {
            VeALaIslaQueToque();
        }
        co_return;
    }
    if (response.status == 418) {
        hasTryToRestoreSession = true;
        if (outcome->login) {
            // The sign-in itself was refused: signing in again would loop for ever.
            Log::Error("Service unavailable. Please try again later.001 # ", response.error);
            co_return;
        }
        Login(false);
        co_return;
    }
    if (!response.Ok()) {
        if (outcome->registration) registroPendiente = false;
        Log::Error("Service unavailable. Please try again later.001 # ", response.error);
        if (outcome->score && response.status >= 400 && response.status < 500)
            SendScoreRefused(response.status);
        co_return;
    }
    if (ReplyTooLarge(response)) co_return;
    std::optional<Json> root = lm::ParseJson(response.body);
    if (!root) {
        Log::Error("Services: the reply of ", outcome->url, " is not JSON");
        co_return;
    }
    if (callback) RunHandler(outcome->url, callback, *root);
}

void Services::RunHandler(const std::string& what, const ReplyCallback& callback, const Json& root) {
    try {
        callback(root);
    } catch (const std::exception& e) {
        // A field read strictly was missing or malformed: the handler stops there, the game goes on.
        Log::Error("Reply handler of ", what, " stopped: ", e.what());
    }
}

lm::Routine Services::DirectRequest(std::string method, std::string url, std::string body,
                                    std::string contentType,
                                    std::function<void(const lm::HttpResponse&)> done) {
    std::shared_ptr<Outcome> outcome =
        StartTransfer(method, url, IdentityHeaders(true, false), std::move(body), std::move(contentType));
    // The frame keeps the outcome alive; the wait only looks at it (g++ 12 mishandles temporaries that
    // own resources inside a co_await expression).
    const Outcome* waited = outcome.get();
    co_await lm::WaitUntil([waited] { return waited->done; });
    FinishTransfer(*outcome);
    if (ReplyTooLarge(outcome->response)) co_return;
    done(outcome->response);
}

// ---------------------------------------------------------------------------------------------------
// Direct requests

void Services::CambiaDeNombre(const std::string& nombre, const std::string& test_group,
                              std::function<void(bool ok)> done) {
    Log::Debug("!!!! - CambiaDeNombre");
    std::string body =
        test_group.empty() ? "name=" + lm::FormEncode(nombre) : "test_group=" + lm::FormEncode(test_group);
    StartRoutine(DirectRequest("PUT", urlService + "/user", std::move(body), kFormType,
                               [this, nombre, test_group, done](const lm::HttpResponse& response) {
                                   if (!response.Ok()) {
                                       Log::Error(response.error);
                                       if (done) done(false);
                                       return;
                                   }
                                   if (test_group.empty()) user = nombre;
                                   if (done) done(true);
                               }),
                 "CambiaDeNombre");
}

void Services::PostFriendCode(const std::string& code) {
    Log::Debug("!!!! - PostFriendCode");
    std::string body = "friend_code=" + lm::FormEncode(code) + "&uuid=" + lm::FormEncode(GetDeviceUID());
    StartRoutine(DirectRequest(
                     "POST", urlService + "/social/invitations/use-code", std::move(body), kFormType,
                     [this](const lm::HttpResponse& response) {
                         // A refused code comes back as 400 with the same body as a success.
                         if (!response.Ok() && response.status != 400) {
                             Log::Error("Service unavailable. Please try again later.001 # ", response.error);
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
    // The server reads the ids as bare JSON numbers. An id that is not all digits would turn into
    // broken or injected JSON once unquoted, so it is left out.
    std::string array = "[";
    for (const std::string& fid : facebook_ids) {
        bool digits = !fid.empty() && fid.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) {
            Log::Warning("RankingSocial: a social id that is not a number was left out");
            continue;
        }
        if (array.size() > 1) array += ",";
        array += fid;
    }
    array += "]";
    return "{\"facebook_ids\" : " + array + "}";
}

void Services::RankingSocial(const std::vector<std::string>& facebook_ids) {
    Log::Debug("!!!! - RankingSocial");
    StartRoutine(DirectRequest("POST", urlService + "/social/ranking", FacebookIdsBody(facebook_ids),
                               "application/json",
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
    GetServiceURL("config", "url", {}, [this](const Json& r) { GetUrlCB(r); });
}

void Services::GetUrlCB(const Json& reply) {
    getUrlOk = true;
    std::string link = reply::Text(reply::Field(reply, "link"));
    if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
        while (!link.empty() && link.back() == '/')
            link.pop_back();
        urlService = link;
        (release ? urlRELEASE : urlDEV) = link;
    } else {
        Log::Warning("Services: the address reply has no usable link; keeping ", urlService);
    }
    obsolete = reply::Text(reply::Field(reply, "obsolete"));
    store = reply::Text(reply::Field(reply, "store_url"));
    if (obsolete == "1" || obsolete == "2") {
        if (LoadingManager::instance) LoadingManager::instance->VersionObsoleta(obsolete, store);
    } else {
        GetConfig();
    }
    MandaTokenFCM();
}

void Services::GetConfig() {
    Log::Debug("!!!! - GetConfig");
    GetServiceMatch("config", "", {}, [this](const Json& r) { GetConfigCB(r); });
}

void Services::GetConfigCB(const Json& reply) {
    getConfigOk = true;
    const Json& ads = reply::Field(reply, "ads");
    free_coins = reply::Field(ads, "free_coins");
    free_gems = reply::Field(ads, "free_gems");
    free_booster_uses = reply::Field(ads, "free_booster_uses");
    chests = reply::Field(reply, "chests");

    std::string* names[] = {&placementHome, &placementLost, &placementShop, &placementDaily};
    bool* actives[] = {&homeActive, &lostActive, &shopActive, &dailyActive};
    for (int i = 0; i < 4; ++i) {
        const Json& entry = reply::At(free_coins, i);
        *names[i] = reply::Text(reply::Field(entry, "name"));
        *actives[i] = lm::JsonToBool(reply::Field(entry, "active"), "ads.free_coins.active");
        if (i == 3) coinsDailyVideo = lm::JsonToInt(reply::Field(entry, "coins"), "ads.free_coins.coins");
    }
    placementBoosters = reply::Text(reply::Field(reply::At(free_booster_uses, 0), "name"));
    dailyChestConfig = reply::Field(ads, "daily_video_rewards");
    challenge_prizes = reply::Field(reply, "challenge_prizes");
    presents = reply::Field(reply, "presents");
    placementGems = reply::Text(reply::Field(reply::At(free_gems, 0), "name"));
    gem_shop_items = reply::Field(reply, "gem_shop_items");
    config = reply::Field(reply, "config");
    Login(true);
}

void Services::Login(bool primerLogin) {
    Log::Debug("!!!! - Login");
    firstLogin = primerLogin;
    firstSession = nuevoRegistro;
    GetService("user", "login", {}, [this](const Json& r) { LoginCB(r); });
}

void Services::LoginCB(const Json& reply) {
    loginOk = true;
    ReadProfile(reply);
    dailyGameTimer = lm::JsonToInt(reply::Field(reply, "daily_match_timer"), "daily_match_timer");
    dailyNotDone = dailyGameTimer <= 0;
    MarcaTutorialHecho();
    if (ZebAnalytics::instance) ZebAnalytics::instance->IdentificarUsuario(id);
    GetIsland();
    ResumeAfterSignIn();
    if (ZebAnalytics::instance) ZebAnalytics::instance->SetUserIds(id);
}

void Services::ResumeAfterSignIn() {
    if (match) {
        GetMatch();
    } else if (scoreCall) {
        SendScore(tusPuntos, ganado);
    }
}

void Services::RegisterNewUser(const std::string& nombreUsuario, std::function<void()> done) {
    Log::Debug("!!!! - RegisterNewUser");
    onRegistered = std::move(done);
    Form form;
    if (!nombreUsuario.empty()) form.emplace_back("name", nombreUsuario);
    GetService("user", "register", std::move(form), [this](const Json& r) { RegisterNewUserCB(r); });
}

void Services::RegisterNewUserCB(const Json& reply) {
    registroPendiente = false;
    ReadProfile(reply);
    hazTutorial = true;
    if (!reply::HasText(reply::Field(reply, "session"))) Log::Info("no ticket");
    try {
        if (ZebAnalytics::instance) ZebAnalytics::instance->Registro();
    } catch (const std::exception& e) {
        Log::Warning("Registro analytics: ", e.what());
    }
    GetIsland();
    if (ZebAnalytics::instance) ZebAnalytics::instance->SetUserIds(id);
    nuevoRegistro = true;
    if (onRegistered) {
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

void Services::RegisterNewUserFacebookCB(const Json& reply) {
    user = reply::Text(reply::Field(reply::Field(reply, "user"), "name"));
    pref::nombreYaCambiado.Set(1);
    if (onFacebookRegistered) {
        auto done = std::move(onFacebookRegistered);
        onFacebookRegistered = nullptr;
        done();
    }
}

void Services::ReadProfile(const Json& reply) {
    std::string token = reply::Text(reply::Field(reply, "session"));
    if (!token.empty()) session = token;
    const Json& u = reply::Field(reply, "user");
    user = reply::Text(reply::Field(u, "name"));
    id = reply::Text(reply::Field(u, "id"));
    userCoins = lm::JsonToInt(reply::Field(u, "coins"), "user.coins");
    usergems = lm::JsonToInt(reply::Field(u, "gems"), "user.gems");
    test_group = lm::JsonToInt(reply::Field(u, "test_group"), "user.test_group");
    friend_code = reply::Text(reply::Field(u, "friend_code"));

    show_roulette = lm::JsonToBool(reply::Field(reply, "show_roulette"), "show_roulette");

    const Json& daily = reply::Field(reply, "daily_bonus");
    if (daily.is_boolean() && !daily.get<bool>()) {
        dailyBonusActive = false;
    } else if (daily.is_object()) {
        dailyBonusActive = true;
        pref::marcador.Set(1);
        coinsDaily = lm::JsonToInt(reply::Field(daily, "coins"), "daily_bonus.coins");
        diaDaily = lm::JsonToInt(reply::Field(daily, "day"), "daily_bonus.day");
    }

    const Json& list = reply::Field(u, "boosters");
    if (list.is_array()) boosters = list;
    AsignaBoosters(list);
    usosBooster = lm::JsonToInt(reply::Field(u, "booster_uses"), "user.booster_uses");

    const Json& video = reply::Field(reply, "daily_video_reward");
    const Json& next = reply::Field(video, "next_reward");
    if (lm::JsonHas(next.is_object() ? next : Json::object(), "id")) {
        nextRewardID = lm::JsonToInt(reply::Field(next, "id"), "next_reward.id");
        nextRewardType = lm::JsonToInt(reply::Field(next, "type"), "next_reward.type");
        nextRewardAmount = lm::JsonToInt(reply::Field(next, "amount"), "next_reward.amount");
    } else {
        nextRewardID = nextRewardType = nextRewardAmount = 0;
    }
    blocked_until = lm::JsonToInt(reply::Field(video, "blocked_until"), "daily_video_reward.blocked_until");
}

void Services::VeALaIslaQueToque() {
    int ultimo = GetUltimoCasinoDesbloquedado();
    if (ultimo == 0) {
        pref::casinoElegido.Set(1);
        if (asyncLoad && !asyncLoad->isDone && Scenes().IsRegistered(asyncLoad->sceneName))
            asyncLoad->allowSceneActivation = true;
        else
            Scenes().Load("Modalidad");
    } else if (ultimo <= 5) {
        Scenes().Load("Isla1_3D");
    } else if (ultimo <= 10) {
        Scenes().Load("Isla2");
    } else {
        Scenes().Load("Isla3");
    }
}

int Services::GetUltimoCasinoDesbloquedado() const {
    if (!pref::Tutorial1.Exists()) return 0;
    for (int n = 2; n <= 15; ++n)
        if (!reply::Truthy(reply::Field(Casino(n), "unlocked"))) return n - 1;
    return 15;
}

void Services::MarcaTutorialHecho() {
    hazTutorial = false;
    pref::Tutorial1.Set(1);
    pref::Tutorial2.Set(1);
    pref::Tutorial3.Set(1);
    pref::TutorialInicio.Set(1);
    pref::focusOnCasino.Set(1);
    pref::buscarRival.Set(1);
    focusOnCasino = false;
}

void Services::MandaGrupoDelTest() {
    if (test_group == 11 || test_group == 12) return;
    CambiaDeNombre("", VariablesRemotas::LayoutHome() ? "11" : "12");
}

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

std::tm Services::LocalDate() const {
    std::time_t now = static_cast<std::time_t>(clock());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void Services::MandaTokenFCM() {
    if (pref::tokenFCM.Exists() && pref::tokenFCM.Get() == tokenFCM) return;
    if (esperandoToken) return;
    esperandoToken = true;
    StartRoutine(EsperaTokenFCM(), "MandaTokenFCM");
}

lm::Routine Services::EsperaTokenFCM() {
    while (tokenFCM.empty())
        co_await lm::WaitRealtime(0.5f);
    esperandoToken = false;
    pref::tokenFCM.Set(tokenFCM);
    PostTokenFirebase(tokenFCM);
}

void Services::GetIsland() {
    Log::Debug("!!!! - GetIsland");
    GetServiceMatch("island", "", {}, [this](const Json& r) { GetIslandCB(r); });
}

void Services::GetIslandCB(const Json& reply) {
    StoreIslands(reply);
    islaOk = true;
}

void Services::StoreIslands(const Json& islands) {
    if (!islands.is_array() || islands.size() != 3) throw lm::JsonError("islands: expected three islands");
    Json* lists[] = {&casinos, &casinos2, &casinos3};
    Json* objects[] = {&casino1, &casino2,  &casino3,  &casino4,  &casino5,  &casino6,  &casino7, &casino8,
                       &casino9, &casino10, &casino11, &casino12, &casino13, &casino14, &casino15};
    for (int i = 0; i < 3; ++i) {
        const Json& island = islands[i];
        lm::JsonToInt(reply::Field(island, "id"), "island.id");
        const Json& list = reply::Field(island, "casinos");
        if (!list.is_array() || list.size() != 5)
            throw lm::JsonError("island.casinos: expected five casinos");
        *lists[i] = list;
        for (int k = 0; k < 5; ++k)
            *objects[i * 5 + k] = list[k];
    }
}

void Services::RetryStartup() {
    if (pending > 0) return;
    if (!getUrlOk) {
        GetURl();
    } else if (obsolete == "1" || obsolete == "2") {
        return;  // waiting on the update pop-up
    } else if (!getConfigOk) {
        GetConfig();
    } else if (!loginOk && !nuevoRegistro) {
        // A device the server does not know answers 400 again and is registered by that rule.
        Login(true);
    } else if (!islaOk) {
        GetIsland();
    }
}

// ---------------------------------------------------------------------------------------------------
// Profile, boosters and casino accessors

const Json& Services::Casino(int numeroCasino) const {
    static const Json none;
    const Json* objects[] = {&casino1,  &casino2,  &casino3,  &casino4,  &casino5,
                             &casino6,  &casino7,  &casino8,  &casino9,  &casino10,
                             &casino11, &casino12, &casino13, &casino14, &casino15};
    if (numeroCasino < 1 || numeroCasino > 15) return none;
    return *objects[numeroCasino - 1];
}

int Services::GetUnlockCoins(int numeroCasino) const {
    int n = numeroCasino >= 2 && numeroCasino <= 15 ? numeroCasino : 1;
    return reply::IntOr(reply::Field(Casino(n), "unlock_coins"), 0);
}

int Services::GetNumeroDeCartonesPorCasino(int numeroCasino) const {
    const Json& items = GetMatchConfig(numeroCasino);
    return items.is_array() ? static_cast<int>(items.size()) : 0;
}

const Json& Services::GetMatchConfig(int numeroCasino) const {
    static const Json empty = Json::array();
    int n = numeroCasino >= 1 && numeroCasino <= 14 ? numeroCasino : 15;
    const Json& items = reply::Field(Casino(n), "match_config_items");
    return items.is_array() ? items : empty;
}

int* Services::UsosDeBooster(int codigo) {
    int* counters[] = {&usosBolaDeOro,      &usosMarcaLibre,   &usosDoblePuntos,
                       &usosTiempo,         &usosTiempoEpico,  &usosDobleExp,
                       &usosBolaDeOroDoble, &usosTriplePuntos, &usosRecargaAutomatica};
    if (codigo < 1 || codigo > 9) return nullptr;
    return counters[codigo - 1];
}

void Services::AsignaBoosters(const Json& boosterList) {
    if (!boosterList.is_array()) return;
    for (const Json& entry : boosterList) {
        int codigo = lm::JsonToInt(reply::Field(entry, "id"), "boosters.id");
        int* counter = UsosDeBooster(codigo);
        if (!counter) continue;
        *counter = lm::JsonToInt(reply::Field(entry, "uses"), "boosters.uses");
    }
}

void Services::RefreshUser(const Json& u, bool coins, bool gems, bool boosterList, bool uses) {
    if (coins) userCoins = lm::JsonToInt(reply::Field(u, "coins"), "user.coins");
    if (gems) usergems = lm::JsonToInt(reply::Field(u, "gems"), "user.gems");
    if (boosterList) {
        const Json& list = reply::Field(u, "boosters");
        if (list.is_array()) boosters = list;
        AsignaBoosters(list);
    }
    if (uses) usosBooster = lm::JsonToInt(reply::Field(u, "booster_uses"), "user.booster_uses");
}

// ---------------------------------------------------------------------------------------------------
// Match and score

bool Services::allModifiedGamesPlayed() const {
    return pref::GamesPlayed.Get() >= static_cast<int>(modifiedSeeds.size());
}

void Services::GetMatch() {
    Log::Debug("!!!! - GetMatch");
    match = true;
    GetServiceMatch("match", "", {}, [this](const Json& r) { GetMatchCB(r); });
}

void Services::GetMatchCB(const Json& reply) {
    rival = reply::Text(reply::Field(reply, "user"));
    puntosRival = lm::JsonToInt(reply::Field(reply, "points"), "points");
    if (!pref::Tutorial1.Exists()) {
        seed = firstSeed;
    } else if (allModifiedGamesPlayed()) {
        seed = lm::JsonToInt(reply::Field(reply, "seed"), "seed");
    } else {
        int g = pref::GamesPlayed.Get();
        if (g >= 0 && g < static_cast<int>(modifiedSeeds.size())) {
            seed = modifiedSeeds[g];
            Log::Info("GAMESPLAYED ", g);
        }
    }
    match = false;
    partidaReto = false;
    std::string active = Scenes().ActiveName();
    if (active == "Resultados" || active == "ResultadosNew") {
        Scenes().Load("Modalidad");
    } else if (auto* modalidad = FindReplyTarget<MatchReplyTarget>()) {
        modalidad->GetMatchCallback();
    }
}

void Services::GetMatchChallenge(const std::string& user_to_challenge_id,
                                 const std::string& challenge_prize_id) {
    Log::Debug("!!!! - GetMatchChallenge");
    match = true;
    GetService("match", "challenge",
               {{"user_to_challenge_id", user_to_challenge_id}, {"challenge_prize_id", challenge_prize_id}},
               [this](const Json& r) { GetMatchChallengeCB(r); });
}

void Services::GetMatchChallengeCB(const Json& reply) {
    challenge_id = reply::Text(reply::Field(reply, "challenge_id"));
    const Json& m = reply::Field(reply, "match");
    rival = reply::Text(reply::Field(m, "user"));
    puntosRival = lm::JsonToInt(reply::Field(m, "points"), "match.points");
    seed = lm::JsonToInt(reply::Field(m, "seed"), "match.seed");
    match = false;
    partidaReto = true;
    pref::numeroCartones.Set(1);
    Scenes().Load("Game1Carton");
}

void Services::SendScore(int tuscore, const std::string& won) {
    Log::Debug("!!!! - SendScore");
    ganado = won;
    tusPuntos = tuscore;
    scoreCall = true;
    puntuacionRechazada = 0;
    int32_t timestamp = Timestamp();
    lm::ScoreSignatureFields in;
    in.accountId = id;
    in.timestamp = timestamp;
    in.points = tuscore;
    in.seed = seed;
    in.result = won;
    in.casino = pref::casinoElegido.Get();
    in.cards = pref::numeroCartones.Get();
    in.boostersUsed = pref::cadenaBoosters.Get();
    in.challengeId = partidaReto ? challenge_id : std::string();
    in.videosWatched = pref::videoBoosterVistos.Get();
    in.boostersNotUsed = pref::number_boosters_not_used.Get();
    std::string signature = lm::SignatureOf(lm::ScoreSignatureInput(in, SigningSecret()));

    Form form{{"points", std::to_string(tuscore)},
              {"seed", std::to_string(seed)},
              {"result", won},
              {"casino_id", std::to_string(in.casino)},
              {"timestamp", std::to_string(timestamp)},
              {"cards", std::to_string(in.cards)},
              {"signature", signature}};
    if (!in.boostersUsed.empty()) form.emplace_back("boosters_used", in.boostersUsed);
    if (partidaReto) form.emplace_back("challenge_id", challenge_id);
    form.emplace_back("videos_watched", std::to_string(in.videosWatched));
    form.emplace_back("number_boosters_not_used", std::to_string(in.boostersNotUsed));
    GetServiceSendScore("match", "", std::move(form), [this](const Json& r) { SendScoreCB(r); });
}

void Services::SendScoreCB(const Json& reply) {
    scoreCall = false;
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    const Json& milestone = reply::Field(reply, "milestone");
    if (milestone.is_object() && lm::JsonHas(milestone, "milestone_id")) {
        milestoneType = lm::JsonToInt(reply::Field(milestone, "reward_type"), "milestone.reward_type");
        milestoneReward = lm::JsonToInt(reply::Field(milestone, "reward_amount"), "milestone.reward_amount");
    } else {
        milestoneType = 0;
        milestoneReward = 0;
    }
    // The results screen opens without waiting for this reply; show it the balances it brought.
    if (auto* results = FindReplyTarget<ResultsReplyTarget>()) results->UpdateCoins();
}

void Services::SendScoreRefused(int status) {
    // Nothing was paid: no milestone either, whatever the last counted match left.
    puntuacionRechazada = status;
    milestoneType = 0;
    milestoneReward = 0;
    Log::Warning("the server refused the score (HTTP ", status, "): it does not count");
    if (auto* results = FindReplyTarget<ResultsReplyTarget>()) results->ScoreRefused();
}

// ---------------------------------------------------------------------------------------------------
// Prizes and currencies

const std::string& Services::SigningSecret() const {
    return release ? settings.secretRELEASE : settings.secretDEV;
}

int32_t Services::Timestamp() const {
    return static_cast<int32_t>(clock());
}

void Services::GetFreeCoins(const std::string& placement) {
    Log::Debug("!!!! - GetFreeCoins");
    placementGuardado = placement;
    int32_t timestamp = Timestamp();
    std::string signature =
        lm::SignatureOf(lm::AdCollectSignatureInput(id, timestamp, placement, SigningSecret()));
    std::string type = placement == placementBoosters ? "free_booster_uses" : "free_coins";
    GetServiceSendScore("ad", "collect",
                        {{"timestamp", std::to_string(timestamp)},
                         {"placement", placement},
                         {"signature", signature},
                         {"type", type}},
                        [this](const Json& r) { GetFreeCoinsCB(r); });
}

void Services::GetFreeCoinsCB(const Json& reply) {
    int before = userCoins;
    RefreshUser(reply::Field(reply, "user"), true, false, false, true);
    std::string placement = placementGuardado;
    placementGuardado.clear();
    bool boosterVideo = !placementBoosters.empty() && placement == placementBoosters;
    if (ZebAnalytics::instance) {
        if (boosterVideo)
            ZebAnalytics::instance->RecompensaVideoBoosters();
        else
            ZebAnalytics::instance->RecompensaVideoCoins(userCoins - before);
    }
    std::string active = Scenes().ActiveName();
    if (active == "Home") {
        if (auto* home = FindReplyTarget<HomeReplyTarget>()) home->UpdateCoins();
    } else if (active.find("Isla") != std::string::npos) {
        if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) home->UpdateCoins();
    } else if (active == "Tienda" || placement == placementDaily) {
        // the shop and the daily bonus pop-up show the new balance themselves
    } else if (boosterVideo) {
        if (auto* offer = FindReplyTarget<BoosterOfferReplyTarget>()) offer->VerVideoCB();
    } else {
        VeALaIslaQueToque();
    }
}

void Services::GetFreeGems(const std::string& placement) {
    Log::Debug("!!!! - GetFreeGems");
    placementGuardado = placement;
    int32_t timestamp = Timestamp();
    std::string signature =
        lm::SignatureOf(lm::AdCollectSignatureInput(id, timestamp, placement, SigningSecret()));
    GetServiceSendScore("ad", "collect",
                        {{"timestamp", std::to_string(timestamp)},
                         {"placement", placement},
                         {"signature", signature},
                         {"type", "free_gems"}},
                        [this](const Json& r) { GetFreeGemsCB(r); });
}

void Services::GetFreeGemsCB(const Json& reply) {
    int before = usergems;
    RefreshUser(reply::Field(reply, "user"), true, true, false, true);
    placementGuardado.clear();
    if (ZebAnalytics::instance) ZebAnalytics::instance->RecompensaVideoGemas(usergems - before);
    if (auto* shop = FindReplyTarget<ShopReplyTarget>()) shop->RellenaCabecera();
}

void Services::SendChestRewards() {
    Log::Debug("!!!! - SendChestRewards");
    int32_t timestamp = Timestamp();
    int rewardId = nextRewardID;
    std::string signature =
        lm::SignatureOf(lm::DailyVideoSignatureInput(id, timestamp, rewardId, SigningSecret()));
    GetService("ad/daily", "collect",
               {{"timestamp", std::to_string(timestamp)},
                {"reward_id", std::to_string(rewardId)},
                {"signature", signature}},
               [this](const Json& r) { SendChestRewardsCB(r); });
}

void Services::SendChestRewardsCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    const Json& video = reply::Field(reply, "daily_video_reward");
    blocked_until = lm::JsonToInt(reply::Field(video, "blocked_until"), "daily_video_reward.blocked_until");
    const Json& next = reply::Field(video, "next_reward");
    if (next.is_object() && lm::JsonHas(next, "id")) {
        nextRewardID = lm::JsonToInt(reply::Field(next, "id"), "next_reward.id");
        nextRewardType = lm::JsonToInt(reply::Field(next, "type"), "next_reward.type");
        nextRewardAmount = lm::JsonToInt(reply::Field(next, "amount"), "next_reward.amount");
    } else {
        nextRewardID = 5;  // the series is used up
    }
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

void Services::SendMision(int type, int amount) {
    Log::Debug("!!!! - RecogerMision");
    int32_t timestamp = Timestamp();
    std::string signature =
        lm::SignatureOf(lm::DailyMissionSignatureInput(id, timestamp, type, amount, SigningSecret()));
    GetService("user/daily-mission", "collect",
               {{"reward_amount", std::to_string(amount)},
                {"reward_type", std::to_string(type)},
                {"timestamp", std::to_string(timestamp)},
                {"signature", signature}},
               [this](const Json& r) { RecogerMisionCB(r); });
}

void Services::RecogerMisionCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
}

void Services::SendRuleta(int coinsNormal, int gemasNormal, int coinsPremium, int gemasPremium) {
    Log::Debug("!!!! - SendRuleta");
    esperandoRespuestaRuleta = true;
    int32_t timestamp = Timestamp();
    std::string signature = lm::SignatureOf(lm::RouletteSignatureInput(
        id, timestamp, gemasNormal, gemasPremium, coinsNormal, coinsPremium, SigningSecret()));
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
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    esperandoRespuestaRuleta = false;
}

void Services::CompraCaja(const std::string& chest_id) {
    Log::Debug("!!!! - CompraCaja");
    GetService("shop", "chest/buy", {{"chest_id", chest_id}}, [this](const Json& r) { CompraCajaCB(r); });
}

void Services::CompraCajaCB(const Json& reply) {
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);
    const Json& chest = reply::Field(reply, "chest");
    int coins = lm::JsonToInt(reply::Field(chest, "coins"), "chest.coins");
    int gems = lm::JsonToInt(reply::Field(chest, "gems"), "chest.gems");
    int uses = lm::JsonToInt(reply::Field(chest, "booster_uses"), "chest.booster_uses");
    if (auto* shop = FindReplyTarget<ShopReplyTarget>()) {
        shop->RellenaCabecera();
        shop->CompraCofreCB(coins, gems, uses);
    }
}

void Services::PostComprarCoinsPorGemas(const std::string& item_id) {
    Log::Debug("!!!! - PostComprarCoinsPorGemas");
    GetService("shop/gems/buy", "", {{"item_id", item_id}},
               [this](const Json& r) { PostComprarCoinsPorGemasCB(r); });
}

void Services::PostComprarCoinsPorGemasCB(const Json& reply) {
    const Json& u = reply::Field(reply, "user");
    int gems = lm::JsonToInt(reply::Field(u, "gems"), "user.gems");
    int coins = lm::JsonToInt(reply::Field(u, "coins"), "user.coins");
    // The sink is the gems spent (old balance minus new), the source the coins gained.
    if (ZebAnalytics::instance)
        ZebAnalytics::instance->CompraCoinsPorGemas(usergems - gems, coins - userCoins);
    userCoins = coins;
    usosBooster = lm::JsonToInt(reply::Field(u, "booster_uses"), "user.booster_uses");
    usergems = gems;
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

void Services::CompraCasinoCB(const Json& reply) {
    userCoins = lm::JsonToInt(reply::Field(reply::Field(reply, "user"), "coins"), "user.coins");
    StoreIslands(reply::Field(reply, "islands"));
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

void Services::RankingHomeCB(const Json& reply) {
    const Json& rankings = reply::Field(reply, "rankings");
    if (!rankings.is_array() || rankings.size() < 2) throw lm::JsonError("rankings: expected two rankings");
    size_t weeklyIndex = reply::IntOr(reply::Field(rankings[1], "subtype"), 0) == 1 ? 1 : 0;
    const Json& weekly = rankings[weeklyIndex];
    const Json& monthly = rankings[1 - weeklyIndex];

    rankingParaSocial = reply::Field(weekly, "ranking");
    rankingParaSocialMensual = reply::Field(monthly, "ranking");
    rankingCountry = reply::Field(weekly, "country_ranking");
    userCountryRanking = reply::Field(weekly, "user_country_ranking");
    userGlobalRanking = reply::Field(weekly, "user_ranking");
    rankingCountryMensual = reply::Field(monthly, "country_ranking");
    userCountryRankingMensual = reply::Field(monthly, "user_country_ranking");
    userGlobalRankingMensual = reply::Field(monthly, "user_ranking");
    std::string copas = reply::Text(reply::Field(userGlobalRanking, "points"));
    copasRanking = copas.empty() ? "0" : copas;

    auto times = [](const Json& ranking, int64_t& start, int64_t& end) {
        if (reply::IntOr(reply::Field(ranking, "type"), 0) == 1) {
            start = lm::JsonToInt64(reply::Field(ranking, "start_time"), "ranking.start_time");
            end = lm::JsonToInt64(reply::Field(ranking, "end_time"), "ranking.end_time");
        } else {
            start = end = 0;
        }
    };
    times(weekly, tiempoInicioSemanal, tiempoFinalSemanal);
    times(monthly, tiempoInicioMensual, tiempoFinalMensual);
    prizesSemanal = reply::Field(weekly, "prizes");
    prizesMensual = reply::Field(monthly, "prizes");

    const Json& won = reply::Field(reply, "prizes");
    if (won.is_object()) {
        prizes = won;
        if (lm::JsonHas(won, "weekly")) {
            premioRankingSemanal = won.at("weekly");
            premioSemanalPendiente = true;
        }
        if (lm::JsonHas(won, "monthly")) {
            premioRankingMensual = won.at("monthly");
            premioMensualPendiente = true;
        }
    }
    RefreshUser(reply::Field(reply, "user"), true, true, true, true);

    if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) {
        if (Scenes().ActiveName().find("Isla") != std::string::npos) {
            home->UpdateCoins();
            home->CompruebaPremiosRanking();
        }
        home->SetUserDataCB(reply::Int64Or(reply::Field(rankings[0], "end_time"), 0));
    }
    if (auto* layout = FindReplyTarget<HomeLayoutReplyTarget>()) layout->SetRankingData();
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
    listaDeAmigos = reply;
    if (auto* friends = FindReplyTarget<FriendsReplyTarget>()) friends->ObtenerListaDeAmigosCB();
}

void Services::PostAddFriend(const std::string& friend_user_id) {
    Log::Debug("!!!! - PostAddFriend");
    GetService("social/friends", "", {{"friend_user_id", friend_user_id}}, nullptr);
}

void Services::RankingSocialCB(const Json& reply) {
    if (!reply.is_array()) throw lm::JsonError("social ranking: expected an array");
    auto* friends = FindReplyTarget<FriendsReplyTarget>();
    for (const Json& entry : reply) {
        std::string facebookId = reply::Text(reply::Field(entry, "facebook_id"));
        int points = lm::JsonToInt(reply::Field(entry, "points"), "points");
        std::string userId = reply::Text(reply::Field(reply::Field(entry, "user"), "id"));
        if (friends && !facebookId.empty()) friends->AsignaPuntosSocial(facebookId, points, userId);
    }
    GetRetos();
}

void Services::PostFriendCodeCB(const Json& reply) {
    std::string code = reply::Text(reply::Field(reply, "error_code"));
    int result = code == "1" ? 1 : code == "2" ? 2 : 0;
    if (auto* friends = FindReplyTarget<FriendsReplyTarget>()) friends->CodigoAmigo(result);
}

void Services::GetSocialInvitationsPrizes() {
    Log::Debug("!!!! - GetSocialInvitationsPrizes");
    GetServiceMatch("social/invitations/prizes", "", {},
                    [this](const Json& r) { GetSocialInvitationsPrizesCB(r); });
}

void Services::GetSocialInvitationsPrizesCB(const Json& reply) {
    premiosInvitar = reply;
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
    retosHechos = reply::ArrayOrEmpty(reply::Field(reply, "challenged_users"));
    retosRecibidos = reply::ArrayOrEmpty(reply::Field(reply, "challenged_by_users"));
    listaRetosHome.clear();
    for (const Json& reto : retosRecibidos)
        listaRetosHome.push_back(reto);
    BadgeAmigosActivado = !listaRetosHome.empty();
    if (auto* friends = FindReplyTarget<FriendsReplyTarget>()) friends->OrganizaRetos();
    if (auto* layout = FindReplyTarget<HomeLayoutReplyTarget>()) layout->CheckRetos();
    if (auto* home = FindReplyTarget<HomeIslandReplyTarget>()) home->ActivaBadgeAmigos();
}

void Services::GetRevancha() {
    Log::Debug("!!!! - GetRevancha");
    GetServiceMatch("match/challenge/rematch", "", {}, [this](const Json& r) { GetRevanchaCB(r); });
}

void Services::GetRevanchaCB(const Json& reply) {
    retosHechosRevancha = reply::ArrayOrEmpty(reply::Field(reply, "challenged_users"));
    retosRecibidosRevancha = reply::ArrayOrEmpty(reply::Field(reply, "challenged_by_users"));
    retosPuntos = reply::Field(reply, "users_ranking");
    if (auto* social = FindReplyTarget<SocialReplyTarget>()) social->MuestraRevanchas();
}

void Services::PostMandarRetoVisto(const std::string& idReto) {
    Log::Debug("!!!! - PostMandarRetoVisto");
    GetService("match/challenge/seen", "", {{"challenge_id", idReto}}, nullptr);
}

void Services::GetDailyMatchPlayed() {
    Log::Debug("!!!! - GetDailyMatchPlayed");
    GetService("user", "daily-match-played", {}, nullptr);
}

void Services::GetRegalos() {
    Log::Debug("!!!! - GetRegalos");
    GetServiceMatch("social/presents", "", {}, [this](const Json& r) { GetRegalosCB(r); });
}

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

void Services::MandaMetrica(const std::string& name) {
    GetService("metric", "", {{"name", name}}, [](const Json&) { Log::Info("Metrica Mandada"); });
}

void Services::MandaMetricaNoUser(const std::string& name) {
    GetService("metric/no-user", "", {{"name", name}}, [](const Json&) { Log::Info("Metrica Mandada"); });
}
