#pragma once
// The game server: the HTTP front (limits, sessions, transactions, error replies, the request log) and the
// handler groups behind it.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "server/Call.h"
#include "server/RateLimiter.h"
#include "server/ServerContext.h"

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
    // Serves until Stop(); call after Bind() on the thread that should run the accept loop.
    void Serve();
    void Stop();
    bool IsRunning() const { return http_.is_running(); }

    void Route(const std::string& method, const std::string& path, Access access, Handler handler);
    ServerContext& Context() { return context_; }

private:
    void Handle(const httplib::Request& request, httplib::Response& response, Access access,
                const Handler& handler);
    // Authenticates when the route needs a session, runs the handler and commits.
    nlohmann::json RunInTransaction(Call& call, Access access, RequestRecord& record, const Handler& handler,
                                    bool writing);
    static double SteadySeconds();
    void ServeWebGame();

    ServerContext context_;
    RateLimiter limiter_;
    std::unique_ptr<AccountHandlers> accounts_;
    std::unique_ptr<MatchHandlers> matches_;
    std::unique_ptr<RewardHandlers> rewards_;
    std::unique_ptr<RankingHandlers> rankings_;
    std::unique_ptr<SocialHandlers> social_;
    std::unique_ptr<ImageSearch> imageSearch_;
    httplib::Server http_;
    int port_ = 0;
    int listenSocket_ = -1;
};

}  // namespace lm::server
