#pragma once
// The game server inside another program: it listens on 127.0.0.1 on a free port, serves on its own
// threads, and stops when asked or destroyed.
//
//   lm::server::EmbeddedServer server(lm::server::EmbeddedServer::Defaults(dbPath, secret));
//   server.Start();                    // throws std::runtime_error on failure
//   std::string url = server.BaseUrl(); // "http://127.0.0.1:PORT"
//   ...
//   server.Stop();
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/ServerSettings.h"

namespace lm::server {

class GameServer;
class SqliteStorage;

class EmbeddedServer {
public:
    // Loopback, ephemeral port, a few threads, the built-in rules.
    static ServerSettings Defaults(const std::string& databasePath, const std::string& signingSecret);

    explicit EmbeddedServer(ServerSettings settings);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    void Start();
    void Stop();
    bool Running() const { return thread_.joinable(); }
    int Port() const { return port_; }
    std::string BaseUrl() const;

private:
    ServerSettings settings_;
    std::unique_ptr<SqliteStorage> storage_;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    int port_ = 0;
};

}  // namespace lm::server
