/*
 * Carries each HTTP request from route lookup to reply. Answer finds the route and wraps the
 * request in a shared Exchange, Start picks the thread, Prepare fills in fields, identity and
 * limits, and RunHere or PostWrite runs the handler. Storage with a writer thread gets its writes
 * queued there; otherwise they run on a worker. Guarded turns exceptions into replies, which leave
 * through Complete or CompleteFromWriter. A handler may run several times for one request, so its
 * effects belong in the transaction or in afterCommit.
 */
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

// A missing Content-Type counts as a form. The prefix test lets a suffix such as "; charset=utf-8"
// through.
bool IsFormBody(const HttpRequest& request) {
    const std::string type = request.Header("Content-Type");
    return type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// A key given in the settings always wins. Otherwise a database file "game.db" gets its key from
// "game.db.device-key" beside it, so the same key is found after a restart.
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
    // Writing a reply shares the time limit for reading a body, as there is no setting of its own
    // for it.
    limits.writeSeconds = s.bodySeconds;
    limits.maxConnectionsPerAddress = s.maxConnectionsPerAddress;
    limits.maxConnections = s.maxConnections;
    limits.drainSeconds = s.drainSeconds;
    limits.ioThreads = std::max(1, s.ioThreads);
    limits.workerThreads = std::max(1, s.threads);
    return limits;
}

// Two requests that lock each other's rows (a challenge settled from both sides at once) are parted by
// the database giving one up; it runs again, a few times at most, rather than failing.
constexpr int kWriteAttempts = 3;

// The pointer must not be null, because rethrowing a null exception_ptr is undefined; OnWritten
// tests it first.
bool IsAborted(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TransactionAborted&) {
        return true;
    } catch (...) {
        return false;
    }
}

HttpResponse JsonResponse(int status, const json& body) {
    return HttpResponse{status, "application/json", ReplyText(body)};
}

}  // namespace

// The limiters read their rates from context_ because the settings parameter has already been
// moved into it. A per-device rate of 0 or less also sets the address rate to 0, and Allow treats
// that as no limit, so one setting switches both off.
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
    // Each group adds its routes through Route. The tables have no lock and Exchange keeps
    // references into them, so they must be complete before the first request and stay unchanged
    // afterwards.
    accounts_->Register(*this);
    matches_->Register(*this);
    rewards_->Register(*this);
    rankings_->Register(*this);
    social_->Register(*this);
    imageSearch_->Register(*this);
    site_ = std::make_unique<StaticFiles>(StaticFiles::RootFromEnvironment());
    http_ = std::make_unique<HttpServer>(
        LimitsOf(context_.Settings()),
        HttpServer::AsyncHandler([this](HttpRequest request, HttpServer::Reply reply) {
            Answer(std::move(request), std::move(reply));
        }));
}

// Stop comes first so that the wait has an end. The queued writes call back into this object,
// which is why it may not go before their count is zero.
GameServer::~GameServer() {
    Stop();
    // Writes still queued on the storage's writer finish through this server.
    std::unique_lock<std::mutex> guard(inFlightLock_);
    inFlightDone_.wait(guard, [this] { return writesInFlight_ == 0; });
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

// A parenthesis in the path decides its kind: with one, the whole path is a regular expression;
// without one, it is compared literally, whatever other special characters it holds. Registering
// the same method and literal path twice replaces the first handler, while among patterns the
// earliest match wins.
void GameServer::Route(const std::string& method, const std::string& path, Access access, Handler handler) {
    RouteEntry entry{access, std::move(handler)};
    if (path.find('(') != std::string::npos) {
        patterns_.push_back(PatternRoute{method, std::regex(path), std::move(entry)});
    } else {
        routes_[method + " " + path] = std::move(entry);
    }
}

// The steady clock never jumps when the system time is changed, so the differences taken from it
// for limits, health checks and durations cannot turn negative.
double GameServer::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The key's prefix, "acct:" or "addr:", keeps accounts and addresses apart in the shared count.
// The local limiter decides when the storage returns no answer as well as when it throws.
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
    // The forwarding header is believed only from a trusted proxy; anyone else could write any
    // address into it and so escape the address limit.
    if (!trusted(address)) return address;
    // Each proxy appends the address it heard from; the last one no trusted proxy added is the client.
    const std::string forwarded = request.Header("X-Forwarded-For");
    // Walks the list from its right end. With trusted proxies P and Q, a connection from Q and the
    // header "X, A, P", it passes P, stops at A and returns A. X is never looked at, since A
    // itself may have made it up.
    size_t end = forwarded.size();
    while (end > 0) {
        const size_t comma = forwarded.rfind(',', end - 1);
        const size_t start = comma == std::string::npos ? 0 : comma + 1;
        std::string hop = forwarded.substr(start, end - start);
        while (!hop.empty() && hop.front() == ' ')
            hop.erase(hop.begin());
        while (!hop.empty() && hop.back() == ' ')
            hop.pop_back();
        // An empty, overlong or unclean entry ends the walk, and the last address accepted before
        // it stands.
        if (hop.empty() || hop.size() > 64 || !RequestFields::IsCleanText(hop)) break;
        address = hop;
        if (!trusted(hop)) break;
        if (comma == std::string::npos) break;
        end = comma;
    }
    return address;
}

// The result is reused for a second, so frequent probes do not each reach the storage. The lock is
// held during the check as well: callers arriving meanwhile wait and share its outcome.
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

// Everything one request needs while it moves between threads, held by shared pointer until the
// reply is out. The handler sets call.status, while code is what is really sent: it takes over
// call.status only on success and is set by Guarded on failure.
struct GameServer::Exchange {
    Exchange(HttpRequest request, const RouteEntry& route, HttpServer::Reply reply)
        : request(std::move(request)), route(route), reply(std::move(reply)) {}

    HttpRequest request;
    const RouteEntry& route;
    HttpServer::Reply reply;
    // Taken when the exchange is created, so the logged duration includes time spent waiting in
    // queues.
    double started = SteadySeconds();
    RequestRecord record;
    // Here request means the member, not the constructor's parameter, which has been moved from by
    // then. It must therefore stay declared before call.
    Call call{request, RequestFields(), std::string(), std::string(), std::string(), nullptr, std::nullopt};
    json body;
    int code = 200;
};

// Draws on the same address allowance as public and stateless requests, so probing uses up the
// same budget.
HttpResponse GameServer::HealthResponse(const HttpRequest& request) {
    if (!Allow(addressLimiter_, "addr:" + ClientAddress(request))) {
        return JsonResponse(
            status::kTooMany,
            ApiError(status::kTooMany, "rate_limited", "too many requests; slow down").Body());
    }
    int code = 200;
    json reply = Health(&code);
    return JsonResponse(code, reply);
}

void GameServer::Answer(HttpRequest request, HttpServer::Reply reply) {
    try {
        const RouteEntry* route = nullptr;
        // Literal paths are tried first, so a pattern is considered only where no exact route
        // exists.
        auto found = routes_.find(request.method + " " + request.path);
        if (found != routes_.end()) route = &found->second;
        for (auto candidate = patterns_.begin(); !route && candidate != patterns_.end(); ++candidate) {
            std::smatch match;
            if (candidate->method != request.method ||
                !std::regex_match(request.path, match, candidate->pattern))
                continue;
            // The first entry is the whole match and the groups follow: the pattern
            // "/user/([0-9]+)" on "/user/42" gives "/user/42" and "42". They are copied as strings
            // because the match points into request.path, which is moved shortly after.
            for (const auto& part : match)
                request.pathMatches.push_back(part.str());
            route = &candidate->route;
        }
        if (route) return Start(std::make_shared<Exchange>(std::move(request), *route, std::move(reply)));
        const bool health = request.path == "/healthz" && request.method == "GET";
        // Routes have precedence over both of these. With the site enabled, an unknown GET path
        // goes to it and not to the JSON 404 below.
        if (health || (site_->Enabled() && request.method == "GET")) {
            // Both may wait on the disk (the storage's state, a file): on a worker.
            auto shared = std::make_shared<HttpRequest>(std::move(request));
            http_->RunOnWorker([this, health, shared, reply = std::move(reply)] {
                reply(health ? HealthResponse(*shared) : ServeWebGame(*shared));
            });
            return;
        }
        reply(JsonResponse(status::kNotFound,
                           ApiError(status::kNotFound, "no_such_endpoint", "request refused").Body()));
    } catch (const std::exception&) {
        reply(
            JsonResponse(500, ApiError(500, "internal", "the server could not complete the request").Body()));
    }
}

HttpResponse GameServer::ServeWebGame(const HttpRequest& request) const {
    StaticReply reply =
        site_->Serve(request.target, request.Header("Accept-Encoding"), request.Header("If-None-Match"));
    return HttpResponse{reply.status, reply.contentType, std::move(reply.body), std::move(reply.headers)};
}

// Used where the calling thread itself runs the write. Only an aborted transaction is tried again,
// and the third abort is passed on to the caller. The deferred work runs outside RunWrite, once
// the commit has succeeded.
json GameServer::RunWriting(Call& call, Access access, RequestRecord& record, const Handler& handler) {
    for (int attempt = 1;; ++attempt) {
        try {
            json reply;
            context_.Store().RunWrite([&] { reply = RunInTransaction(call, access, record, handler, true); });
            RunAfterCommit(call);
            return reply;
        } catch (const TransactionAborted&) {
            if (attempt == kWriteAttempts) throw;
            ForgetAttempt(call);
        }
    }
}

json GameServer::RunReading(Call& call, Access access, RequestRecord& record, const Handler& handler) {
    json reply = RunInTransaction(call, access, record, handler, false);
    RunAfterCommit(call);
    return reply;
}

// One complete attempt, from a fresh transaction to its commit. Any throw, including a refusal by
// the limiter or the device check, leaves before Commit is reached. Retries pass through here
// again, so the account is authenticated anew each time rather than carried over from the aborted
// attempt.
json GameServer::RunInTransaction(Call& call, Access access, RequestRecord& record, const Handler& handler,
                                  bool writing) {
    auto transaction = writing ? context_.Store().Begin() : context_.Store().BeginReading();
    call.tx = transaction.get();
    if (access != Access::kPublic) {
        call.account = context_.Authenticate(*transaction, call.sessionKey);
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
    // The transaction ends with this function, so work left for after the commit must not use
    // call.tx.
    call.tx = nullptr;
    return reply;
}

void GameServer::RunAfterCommit(Call& call) {
    // The work is taken out of the call before it runs, so a second call finds nothing and it
    // cannot run twice.
    if (auto work = std::exchange(call.afterCommit, nullptr)) {
        try {
            work();
        } catch (const std::exception&) {
            // Only ever work done ahead of need: it is done again when needed.
        }
    }
}

// Clears what an abandoned attempt may have left behind, so that the next starts as the first did.
// Without it, an old raw body or status could end up in the reply. The parsed fields, device and
// session key stay, as they do not depend on the attempt.
void GameServer::ForgetAttempt(Call& call) {
    call.account.reset();
    call.rawBody.clear();
    call.afterCommit = nullptr;
    call.status = 200;
}

template <typename Work>
bool GameServer::Guarded(Exchange& exchange, Work&& work) {
    // The order of the catches matters: JSON errors are standard exceptions too and would
    // otherwise be answered with 500. In the last two cases the client gets a fixed text, while
    // the actual message goes only into the request's record. A JSON exception from anywhere in
    // the work counts as a malformed body.
    try {
        work();
        return true;
    } catch (const ApiError& refusal) {
        exchange.code = refusal.status;
        exchange.body = refusal.Body();
        exchange.record.error = refusal.code;
    } catch (const json::exception& error) {
        exchange.code = status::kInvalid;
        exchange.body =
            ApiError(exchange.code, "malformed_body", "the request body could not be read").Body();
        exchange.record.error = error.what();
    } catch (const std::exception& error) {
        exchange.code = 500;
        exchange.body = ApiError(500, "internal", "the server could not complete the request").Body();
        exchange.record.error = error.what();
    }
    return false;
}

// Four ways lead on from here. With a writer thread, session and public requests are posted to it
// and quick reads run at once on this thread; all others go to a worker, as does everything when
// storage has no writer thread. A failed Prepare is answered straight away without running the
// handler.
void GameServer::Start(const ExchangePtr& exchange) {
    const Access access = exchange->route.access;
    const bool writing = access == Access::kSession || access == Access::kPublic;
    // Nothing before the writer waits on anything where storage has a writer thread (its rates are
    // this process's own), so a write goes from the connection's thread straight to it.
    if (writing && context_.Store().HasWriterThread()) {
        if (Guarded(*exchange, [&] { Prepare(*exchange); })) return PostWrite(exchange, 1);
        return Complete(*exchange);
    }
    if (access == Access::kSessionQuickRead && context_.Store().HasWriterThread()) {
        if (Guarded(*exchange, [&] { Prepare(*exchange); })) return RunHere(exchange);
        return Complete(*exchange);
    }
    http_->RunOnWorker([this, exchange] {
        if (Guarded(*exchange, [&] { Prepare(*exchange); })) return RunHere(exchange);
        Complete(*exchange);
    });
}

void GameServer::Prepare(Exchange& exchange) {
    const HttpRequest& request = exchange.request;
    const Access access = exchange.route.access;
    Call& call = exchange.call;
    RequestRecord& record = exchange.record;
    record.time = context_.Now();
    record.method = request.method;
    record.path = request.path;
    record.hadSession = !request.Header("x-session").empty();
    call.peer = ClientAddress(request);
    // Fields come from one source only: a form body is read in place of the query string, not
    // merged with it.
    if (request.method == "GET" || !IsFormBody(request)) {
        call.fields = RequestFields::FromUrlEncoded(QueryOf(request.target));
    } else {
        call.fields = RequestFields::FromUrlEncoded(request.body);
    }
    const bool logged = static_cast<bool>(context_.Settings().requestLog);
    // Copying the fields is worth it only when someone receives the log.
    if (logged) record.fields = call.fields.All();
    // The header takes precedence over the "uuid" field. With neither, call.device stays empty and
    // no error is raised here.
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
    const bool signedIn = access != Access::kPublic && access != Access::kStateless;
    // Hashed here rather than inside the transaction: on a single writer every moment there is serial.
    if (signedIn) call.sessionKey = ServerContext::SessionKey(request.Header("x-session"));
    // Signed-in requests are not counted here, because their account is known only inside the
    // transaction, where RunInTransaction counts them.
    if (!signedIn && !Allow(addressLimiter_, "addr:" + call.peer)) {
        throw ApiError(status::kTooMany, "rate_limited", "too many requests from this address; slow down");
    }
}

// Runs the handler on the current thread, be it a worker or, for quick reads, the connection's
// own. Stateless routes get no transaction at all.
void GameServer::RunHere(const ExchangePtr& exchange) {
    Exchange& ex = *exchange;
    const Access access = ex.route.access;
    bool toWriter = false;
    const bool ran = Guarded(ex, [&] {
        if (access == Access::kStateless) {
            ex.body = ex.route.handler(ex.call);
        } else if (access == Access::kSessionReading || access == Access::kSessionQuickRead) {
            try {
                ex.body = RunReading(ex.call, access, ex.record, ex.route.handler);
            } catch (const WriteNeeded&) {
                ForgetAttempt(ex.call);
                toWriter = context_.Store().HasWriterThread();
                if (!toWriter) ex.body = RunWriting(ex.call, access, ex.record, ex.route.handler);
            }
        } else {
            ex.body = RunWriting(ex.call, access, ex.record, ex.route.handler);
        }
    });
    // The request is not finished yet in this case, so this must return before Complete, or two
    // replies would be made.
    if (toWriter) return PostWrite(exchange, 1);
    if (ran) ex.code = ex.call.status;
    Complete(ex);
}

void GameServer::PostWrite(const ExchangePtr& exchange, int attempt) {
    {
        // Counted before posting, since the writer may finish the job before the call below
        // returns.
        std::lock_guard<std::mutex> guard(inFlightLock_);
        ++writesInFlight_;
    }
    Exchange& ex = *exchange;
    context_.Store().PostWrite(
        [this, &ex] {
            ex.body = RunInTransaction(ex.call, ex.route.access, ex.record, ex.route.handler, true);
        },
        [this, held = exchange, attempt](std::exception_ptr error) mutable {
            OnWritten(held, attempt, error);
            // Its reply, and the connection that holds, go before the server may.
            held.reset();
            std::lock_guard<std::mutex> guard(inFlightLock_);
            // Notifying under the lock keeps the destructor from waking and destroying the
            // condition variable while it is still in use.
            if (--writesInFlight_ == 0) inFlightDone_.notify_all();
        });
}

void GameServer::OnWritten(const ExchangePtr& exchange, int attempt, std::exception_ptr error) {
    // On the writer thread: whatever takes time goes elsewhere.
    Exchange& ex = *exchange;
    // The retry adds itself to writesInFlight_ before this attempt's callback subtracts its own,
    // so the count goes 1, 2, 1 and the destructor never sees a false zero in between. Attempts
    // are numbered from 1, so the third failure is answered instead.
    if (error && attempt < kWriteAttempts && IsAborted(error)) {
        ForgetAttempt(ex.call);
        return PostWrite(exchange, attempt + 1);
    }
    const bool written = Guarded(ex, [&] {
        if (error) std::rethrow_exception(error);
    });
    if (written) {
        ex.code = ex.call.status;
    } else {
        // The transaction did not commit, so work meant to follow it must not run;
        // CompleteFromWriter would otherwise pick it up.
        ex.call.afterCommit = nullptr;
    }
    CompleteFromWriter(exchange);
}

// Moves the raw body out of the call, so it may be called only once per exchange. A raw body is
// sent only with status 200; with any other status the JSON body is used.
HttpResponse GameServer::ResponseOf(Exchange& ex) {
    // A handler can refuse by setting a status without throwing. The error code for the log is
    // then read from its reply, which has to be a JSON object for that.
    if (ex.code != 200 && ex.record.error.empty()) ex.record.error = ex.body.value("error", std::string());
    HttpResponse response;
    if (ex.code == 200 && !ex.call.rawBody.empty()) {
        response = HttpResponse{ex.code, ex.call.contentType, std::move(ex.call.rawBody)};
    } else {
        response = JsonResponse(ex.code, ex.body);
    }
    ex.record.status = ex.code;
    ex.record.milliseconds = (SteadySeconds() - ex.started) * 1000;
    if (context_.Settings().requestLog) context_.Settings().requestLog(RequestLog::Format(ex.record));
    return response;
}

void GameServer::Complete(Exchange& ex) {
    ex.reply(ResponseOf(ex));
}

void GameServer::CompleteFromWriter(const ExchangePtr& exchange) {
    // The writer is the one thread every write waits for: the reply's text is made on the connection's
    // thread, and the work done ahead of need right after it there, before the reply is sent (a few
    // microseconds; handing it to a worker cost several times more in waking the worker).
    exchange->reply.Make([this, exchange] {
        // The response comes first because it also takes the duration for the log, which therefore
        // leaves out the deferred work.
        HttpResponse response = ResponseOf(*exchange);
        RunAfterCommit(exchange->call);
        return response;
    });
}

}  // namespace lm::server
