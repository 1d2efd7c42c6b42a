#include "server/GameServer.h"

#include <chrono>
#include <utility>

#include "server/AccountHandlers.h"
#include "server/ApiError.h"
#include "server/DatabaseAddress.h"
#include "server/ImageSearch.h"
#include "server/MatchHandlers.h"
#include "server/Processors.h"
#include "server/RankingHandlers.h"
#include "server/RequestLog.h"
#include "server/RewardHandlers.h"
#include "server/SecretFile.h"
#include "server/SocialHandlers.h"

namespace lm::server {

using nlohmann::json;

namespace {

std::string QueryOf(const std::string& target) {
    const size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

bool IsFormBody(const HttpRequest& request) {
    const std::string type = request.Header("Content-Type");
    return type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

ServerSettings WithDeviceKey(ServerSettings settings) {
    if (!settings.deviceKey.empty()) return settings;
    const std::string& db = settings.databasePath;
    if (DatabaseAddress::Parse(db).kind == DatabaseAddress::Kind::kPostgres) {
        throw std::runtime_error(
            "a PostgreSQL database needs the device key given, the same on every instance");
    }
    const bool inMemory = db.empty() || db == ":memory:" || db.rfind("file:", 0) == 0;
    // A database that lives only as long as the process needs a key no longer than that.
    settings.deviceKey = inMemory ? ServerContext::RandomHex(32) : LoadOrCreateSecretFile(db + ".device-key");
    return settings;
}

// Thread counts left open are fitted to the processors this process may use.
ServerSettings WithThreadCounts(ServerSettings settings) {
    const int processors = UsableProcessors();
    if (settings.threads <= 0) settings.threads = DefaultWorkerThreads(processors);
    if (settings.ioThreads <= 0) settings.ioThreads = DefaultIoThreads(processors);
    return settings;
}

HttpLimits LimitsOf(const ServerSettings& s) {
    HttpLimits limits;
    limits.maxBodyBytes = s.maxBodyBytes;
    limits.maxHeaderBytes = s.maxHeaderBytes;
    limits.maxHeaderCount = s.maxHeaderCount;
    limits.idleSeconds = s.idleSeconds;
    limits.headerSeconds = s.headerSeconds;
    limits.bodySeconds = s.bodySeconds;
    limits.writeSeconds = s.bodySeconds;
    limits.maxConnectionsPerAddress = s.maxConnectionsPerAddress;
    limits.maxConnections = s.maxConnections;
    limits.drainSeconds = s.drainSeconds;
    limits.ioThreads = std::max(1, s.ioThreads);
    limits.workerThreads = std::max(1, s.threads);
    return limits;
}

HttpResponse JsonResponse(int status, const json& body) {
    return HttpResponse{status, "application/json", ReplyText(body)};
}

}  // namespace

GameServer::GameServer(ServerSettings settings, GameRules rules, Storage& storage)
    : context_(WithThreadCounts(WithDeviceKey(std::move(settings))), std::move(rules), storage),
      accountLimiter_(context_.Settings().requestsPerSecondPerDevice,
                      context_.Settings().requestBurstPerDevice),
      addressLimiter_(context_.Settings().requestsPerSecondPerDevice > 0
                          ? context_.Settings().requestsPerSecondPerAddress
                          : 0,
                      context_.Settings().requestBurstPerAddress) {
    // Databases from before device identifiers were hashed keep their players signed in.
    context_.Store().HashClearDevices(
        [this](const std::string& device) { return context_.DeviceHash(device); });
    // Each worker may hold one reading transaction.
    context_.Store().OpenReaders(std::max(1, context_.Settings().threads));

    // The handler groups live as long as the server: the routes call into them.
    accounts_ = std::make_unique<AccountHandlers>(context_);
    matches_ = std::make_unique<MatchHandlers>(context_);
    rewards_ = std::make_unique<RewardHandlers>(context_);
    rankings_ = std::make_unique<RankingHandlers>(context_);
    social_ = std::make_unique<SocialHandlers>(context_);
    imageSearch_ = std::make_unique<ImageSearch>(context_);
    accounts_->Register(*this);
    matches_->Register(*this);
    rewards_->Register(*this);
    rankings_->Register(*this);
    social_->Register(*this);
    imageSearch_->Register(*this);
    site_ = std::make_unique<StaticFiles>(StaticFiles::RootFromEnvironment());
    http_ = std::make_unique<HttpServer>(LimitsOf(context_.Settings()),
                                         [this](HttpRequest& request) { return Dispatch(request); });
}

GameServer::~GameServer() {
    Stop();
}

int GameServer::Bind() {
    return http_->Bind(context_.Settings().host, context_.Settings().port);
}

void GameServer::Serve() {
    http_->Serve();
}

void GameServer::Stop() {
    http_->Stop();
}

void GameServer::Route(const std::string& method, const std::string& path, Access access, Handler handler) {
    RouteEntry entry{access, std::move(handler)};
    if (path.find('(') != std::string::npos) {
        patterns_.push_back(PatternRoute{method, std::regex(path), std::move(entry)});
    } else {
        routes_[method + " " + path] = std::move(entry);
    }
}

double GameServer::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool GameServer::Allow(RateLimiter& limiter, const std::string& key) {
    if (limiter.PerSecond() <= 0) return true;
    try {
        // Where several instances share the database, a player's requests count wherever they land.
        if (auto shared = context_.Store().TakeRateToken(key, limiter.PerSecond(), limiter.Burst()))
            return *shared;
    } catch (const std::exception&) {
        // The shared count is out of reach for now: this instance's own stands in.
    }
    return limiter.Allow(key, SteadySeconds());
}

std::string GameServer::ClientAddress(const HttpRequest& request) const {
    const auto& proxies = context_.Settings().trustedProxies;
    auto trusted = [&proxies](const std::string& address) {
        return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
    };
    std::string address = request.remoteAddress;
    if (!trusted(address)) return address;
    // Each proxy appends the address it heard from; the last one no trusted proxy added is the client.
    const std::string forwarded = request.Header("X-Forwarded-For");
    size_t end = forwarded.size();
    while (end > 0) {
        const size_t comma = forwarded.rfind(',', end - 1);
        const size_t start = comma == std::string::npos ? 0 : comma + 1;
        std::string hop = forwarded.substr(start, end - start);
        while (!hop.empty() && hop.front() == ' ')
            hop.erase(hop.begin());
        while (!hop.empty() && hop.back() == ' ')
            hop.pop_back();
        if (hop.empty() || hop.size() > 64 || !RequestFields::IsCleanText(hop)) break;
        address = hop;
        if (!trusted(hop)) break;
        if (comma == std::string::npos) break;
        end = comma;
    }
    return address;
}

json GameServer::Health(int* status) {
    std::lock_guard<std::mutex> guard(healthLock_);
    const double now = SteadySeconds();
    if (healthCheckedAt_ < 0 || now - healthCheckedAt_ >= 1) {
        const auto problem = context_.Store().Problem();
        healthStatus_ = problem ? 503 : 200;
        healthReply_ = problem ? json{{"status", "failing"}, {"problem", *problem}} : json{{"status", "ok"}};
        healthCheckedAt_ = now;
    }
    *status = healthStatus_;
    return healthReply_;
}

HttpResponse GameServer::Dispatch(HttpRequest& request) {
    if (request.path == "/healthz" && request.method == "GET") {
        if (!Allow(addressLimiter_, "addr:" + ClientAddress(request))) {
            return JsonResponse(
                status::kTooMany,
                ApiError(status::kTooMany, "rate_limited", "too many requests; slow down").Body());
        }
        int code = 200;
        json reply = Health(&code);
        return JsonResponse(code, reply);
    }
    auto found = routes_.find(request.method + " " + request.path);
    if (found != routes_.end()) return Handle(request, found->second);
    for (const PatternRoute& candidate : patterns_) {
        std::smatch match;
        if (candidate.method != request.method || !std::regex_match(request.path, match, candidate.pattern))
            continue;
        for (const auto& part : match)
            request.pathMatches.push_back(part.str());
        return Handle(request, candidate.route);
    }
    if (site_->Enabled() && request.method == "GET") return ServeWebGame(request);
    return JsonResponse(status::kNotFound,
                        ApiError(status::kNotFound, "no_such_endpoint", "request refused").Body());
}

HttpResponse GameServer::ServeWebGame(const HttpRequest& request) const {
    StaticReply reply =
        site_->Serve(request.target, request.Header("Accept-Encoding"), request.Header("If-None-Match"));
    return HttpResponse{reply.status, reply.contentType, std::move(reply.body), std::move(reply.headers)};
}

json GameServer::RunWriting(Call& call, Access access, RequestRecord& record, const Handler& handler) {
    // Two requests that lock each other's rows (a challenge settled from both sides at once) are parted
    // by the database giving one up; it runs again, a few times at most, rather than failing.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            json reply;
            context_.Store().RunWrite([&] { reply = RunInTransaction(call, access, record, handler, true); });
            RunAfterCommit(call);
            return reply;
        } catch (const TransactionAborted&) {
            if (attempt == kAttempts) throw;
            call.account.reset();
            call.rawBody.clear();
            call.afterCommit = nullptr;
        }
    }
}

json GameServer::RunReading(Call& call, Access access, RequestRecord& record, const Handler& handler) {
    json reply = RunInTransaction(call, access, record, handler, false);
    RunAfterCommit(call);
    return reply;
}

json GameServer::RunInTransaction(Call& call, Access access, RequestRecord& record, const Handler& handler,
                                  bool writing) {
    auto transaction = writing ? context_.Store().Begin() : context_.Store().BeginReading();
    call.tx = transaction.get();
    if (access != Access::kPublic) {
        call.account = context_.Authenticate(*transaction, call.request.Header("x-session"));
        record.accountId = call.account->id;
        // A signed-in player is counted by account, which no header can change; a stolen session tried
        // from other devices is counted too.
        if (!Allow(accountLimiter_, "acct:" + std::to_string(call.account->id))) {
            throw ApiError(status::kTooMany, "rate_limited",
                           "too many requests from this account; slow down");
        }
        context_.CheckSessionDevice(*call.account, call.device);
    }
    json reply = handler(call);
    transaction->Commit();
    call.tx = nullptr;
    return reply;
}

void GameServer::RunAfterCommit(Call& call) {
    if (auto work = std::exchange(call.afterCommit, nullptr)) {
        try {
            work();
        } catch (const std::exception&) {
            // Only ever work done ahead of need: it is done again when needed.
        }
    }
}

HttpResponse GameServer::Handle(const HttpRequest& request, const RouteEntry& route) {
    const double started = SteadySeconds();
    const Access access = route.access;
    RequestRecord record;
    record.time = context_.Now();
    record.method = request.method;
    record.path = request.path;
    record.hadSession = !request.Header("x-session").empty();
    json reply;
    int code = 200;
    Call call{request, RequestFields(), std::string(), ClientAddress(request), nullptr, std::nullopt};
    try {
        if (request.method == "GET" || !IsFormBody(request)) {
            call.fields = RequestFields::FromUrlEncoded(QueryOf(request.target));
        } else {
            call.fields = RequestFields::FromUrlEncoded(request.body);
        }
        record.fields = call.fields.All();
        std::string device = request.Header("x-uuid");
        if (device.empty() && call.fields.Has("uuid")) device = call.fields.Text("uuid", 128);
        if (device.size() > 128 || !RequestFields::IsCleanText(device)) {
            throw ApiError(status::kInvalid, "invalid_device", "the device identifier is not valid");
        }
        if (!device.empty()) call.device = context_.DeviceHash(device);
        // The identifier is a credential: the log shows a short piece of its hash, enough to follow one
        // device through the log.
        record.device = call.device.substr(0, 12);
        if (record.fields.count("uuid")) record.fields["uuid"] = record.device;
        const bool signedIn = access == Access::kSession || access == Access::kSessionReading;
        if (!signedIn && !Allow(addressLimiter_, "addr:" + call.peer)) {
            throw ApiError(status::kTooMany, "rate_limited",
                           "too many requests from this address; slow down");
        }
        if (access == Access::kStateless) {
            reply = route.handler(call);
        } else if (access == Access::kSessionReading) {
            try {
                reply = RunReading(call, access, record, route.handler);
            } catch (const WriteNeeded&) {
                call.account.reset();
                call.rawBody.clear();
                call.afterCommit = nullptr;
                reply = RunWriting(call, access, record, route.handler);
            }
        } else {
            reply = RunWriting(call, access, record, route.handler);
        }
        code = call.status;
        if (code != 200) record.error = reply.value("error", std::string());
    } catch (const ApiError& refusal) {
        code = refusal.status;
        reply = refusal.Body();
        record.error = refusal.code;
    } catch (const json::exception& error) {
        code = status::kInvalid;
        reply = ApiError(code, "malformed_body", "the request body could not be read").Body();
        record.error = error.what();
    } catch (const std::exception& error) {
        code = 500;
        reply = ApiError(code, "internal", "the server could not complete the request").Body();
        record.error = error.what();
    }
    HttpResponse response;
    if (code == 200 && !call.rawBody.empty()) {
        response = HttpResponse{code, call.contentType, std::move(call.rawBody)};
    } else {
        response = JsonResponse(code, reply);
    }
    record.status = code;
    record.milliseconds = (SteadySeconds() - started) * 1000;
    if (context_.Settings().requestLog) context_.Settings().requestLog(RequestLog::Format(record));
    return response;
}

}  // namespace lm::server
