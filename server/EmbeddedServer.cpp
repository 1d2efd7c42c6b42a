/*
 * Runs a GameServer on a background thread inside the host program. Start builds the storage, then
 * the server, binds the port and only then launches the thread. Stop takes these down in reverse,
 * because the server holds a reference to the storage. A joinable thread is what counts as
 * running, so a repeated Start or Stop returns at once.
 */
#include "server/EmbeddedServer.h"

#include <stdexcept>

#include "server/GameRules.h"
#include "server/GameServer.h"
#include "server/SqliteStorage.h"

namespace lm::server {

ServerSettings EmbeddedServer::Defaults(const std::string& databasePath, const std::string& signingSecret) {
    ServerSettings settings;
    settings.host = "127.0.0.1";
    // Port 0 lets the system pick a free port; Bind returns the real one, so BaseUrl is usable
    // only after Start.
    settings.port = 0;
    settings.databasePath = databasePath;
    settings.signingSecrets = {signingSecret};
    settings.threads = 4;
    return settings;
}

EmbeddedServer::EmbeddedServer(ServerSettings settings) : settings_(std::move(settings)) {}

EmbeddedServer::~EmbeddedServer() {
    Stop();
}

void EmbeddedServer::Start() {
    if (Running()) return;
    if (settings_.signingSecrets.empty() || settings_.signingSecrets.front().empty()) {
        throw std::runtime_error("the game server needs a signing secret");
    }
    GameRules rules =
        settings_.rulesPath.empty() ? GameRules::Defaults() : GameRules::FromFile(settings_.rulesPath);
    storage_ = std::make_unique<SqliteStorage>(settings_.databasePath);
    server_ = std::make_unique<GameServer>(settings_, std::move(rules), *storage_);
    port_ = server_->Bind();
    // The socket already listens, so requests made from now on wait in its queue until the loop runs.
    finished_ = false;
    thread_ = std::thread([this, server = server_.get()] {
        server->Serve();
        finished_ = true;
    });
}

void EmbeddedServer::Stop() {
    // The thread stays joinable even if Serve has returned by itself, so this cleanup still runs
    // then.
    if (!thread_.joinable()) return;
    // Stopping only takes effect once the loop has started.
    while (!server_->IsRunning() && !finished_)
        std::this_thread::yield();
    server_->Stop();
    thread_.join();
    server_.reset();
    storage_.reset();
}

std::string EmbeddedServer::BaseUrl() const {
    return "http://" + settings_.host + ":" + std::to_string(port_);
}

}  // namespace lm::server
