#pragma once
// The game server: the front every request passes (limits, rates, sessions bound to their device,
// transactions, error replies, the request log) and the handler groups behind it, on the event-driven
// HTTP layer.
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "server/Call.h"
#include "server/HttpServer.h"
#include "server/RateLimiter.h"
#include "server/ServerContext.h"
#include "server/StaticFiles.h"

namespace lm::server {

class AccountHandlers;
class MatchHandlers;
class RewardHandlers;
class RankingHandlers;
class SocialHandlers;
class ImageSearch;
struct RequestRecord;

class GameServer {
public:
    GameServer(ServerSettings settings, GameRules rules, Storage& storage);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds the listening socket; returns the port (the chosen one when the settings ask for 0).
    int Bind();
    // Serves until Stop() has drained; call after Bind() on the thread that should carry the connections.
    void Serve();
    // Stops accepting, lets requests under way answer, then Serve() returns. Safe from any thread.
    void Stop();
    bool IsRunning() const { return http_->IsRunning(); }

    // A path holding "(" is a pattern whose captures reach the handler as the request's path matches.
    void Route(const std::string& method, const std::string& path, Access access, Handler handler);
    ServerContext& Context() { return context_; }

private:
    struct RouteEntry {
        Access access = Access::kStateless;
        Handler handler;
    };
    struct PatternRoute {
        std::string method;
        std::regex pattern;
        RouteEntry route;
    };

    // One request from its arrival to its reply, whichever threads it passes.
    struct Exchange;
    using ExchangePtr = std::shared_ptr<Exchange>;

    // On the connection's thread: finds the route and sends the request where it runs.
    void Answer(HttpRequest request, HttpServer::Reply reply);
    HttpResponse HealthResponse(const HttpRequest& request);
    // The web game's files, when LUMORA_WEB_ROOT names their folder: a GET no API route answers.
    HttpResponse ServeWebGame(const HttpRequest& request) const;
    // Writing requests go straight to the storage's writer thread when it has one, and quick reads run
    // here on the connection's thread beside it; the rest (and every request, on storages without a
    // writer thread) run on a worker.
    void Start(const ExchangePtr& exchange);
    // Checks what comes before any storage: the fields, the device, the address's rate.
    void Prepare(Exchange& exchange);
    // Runs the request on the calling thread (a worker, or the connection's for a quick read).
    void RunHere(const ExchangePtr& exchange);
    // Queues the writing transaction; the reply is sent from the writer once it has committed.
    void PostWrite(const ExchangePtr& exchange, int attempt);
    void OnWritten(const ExchangePtr& exchange, int attempt, std::exception_ptr error);
    // Runs work, turning what it throws into the exchange's refusal; false when it threw.
    template <typename Work>
    static bool Guarded(Exchange& exchange, Work&& work);
    // The reply, logged; sent. Made on the connection's thread when the writer answers.
    void Complete(Exchange& exchange);
    void CompleteFromWriter(const ExchangePtr& exchange);
    HttpResponse ResponseOf(Exchange& exchange);
    // Authenticates when the route needs a session, runs the handler and commits.
    nlohmann::json RunInTransaction(Call& call, Access access, RequestRecord& record, const Handler& handler,
                                    bool writing);
    // The same in a writing transaction, run again when the database gives it up to part a deadlock.
    // A writing call runs where the storage runs its writes; a reading one on this thread. Both run the
    // call's after-commit work once the transaction has ended.
    nlohmann::json RunWriting(Call& call, Access access, RequestRecord& record, const Handler& handler);
    nlohmann::json RunReading(Call& call, Access access, RequestRecord& record, const Handler& handler);
    static void RunAfterCommit(Call& call);
    static void ForgetAttempt(Call& call);
    // The client's address: the peer's, or what a trusted proxy forwarded.
    std::string ClientAddress(const HttpRequest& request) const;
    // One request more for the key: counted in the database when the storage shares its counts between
    // instances, else (or while the database is out of reach) by this instance's limiter.
    bool Allow(RateLimiter& limiter, const std::string& key);
    // The storage's state, looked at no more than once a second however often it is asked.
    nlohmann::json Health(int* status);
    static double SteadySeconds();

    ServerContext context_;
    RateLimiter accountLimiter_;
    RateLimiter addressLimiter_;
    // Writes handed to the storage's writer and not yet answered: the server outlives them.
    std::mutex inFlightLock_;
    std::condition_variable inFlightDone_;
    int writesInFlight_ = 0;
    std::mutex healthLock_;
    double healthCheckedAt_ = -1;
    nlohmann::json healthReply_;
    int healthStatus_ = 200;
    std::map<std::string, RouteEntry> routes_;  // "METHOD /path"
    std::vector<PatternRoute> patterns_;
    std::unique_ptr<AccountHandlers> accounts_;
    std::unique_ptr<MatchHandlers> matches_;
    std::unique_ptr<RewardHandlers> rewards_;
    std::unique_ptr<RankingHandlers> rankings_;
    std::unique_ptr<SocialHandlers> social_;
    std::unique_ptr<ImageSearch> imageSearch_;
    std::unique_ptr<StaticFiles> site_;
    std::unique_ptr<HttpServer> http_;  // last: it stops, and its workers end, before the handlers go
};

}  // namespace lm::server
