#pragma once
// How one game server instance runs: where it listens and stores, its secrets and its limits.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lm::server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    // A SQLite file ("sqlite:" and a path, or just the path) or a PostgreSQL address (postgres://...).
    std::string databasePath = "lumora-server.db";
    int databasePoolSize = 16;  // PostgreSQL connections one instance keeps at most
    std::string rulesPath;      // empty: the built-in rules
    // Signatures are accepted when they were made with any of these (the first is the current one, so a
    // secret can be rotated). Never logged.
    std::vector<std::string> signingSecrets;
    // Base address the server tells clients to use ("config/url"); empty: the address of the request.
    std::string publicUrl;
    int64_t sessionLifetimeSeconds = 7 * 24 * 3600;
    double requestsPerSecondPerDevice = 20;
    double requestBurstPerDevice = 60;
    size_t maxBodyBytes = 64 * 1024;
    int threads = 16;
    // Unix seconds; tests move it by hand.
    std::function<int64_t()> clock;
    // One JSON line per request; nothing is written when empty.
    std::function<void(const std::string&)> requestLog;
    uint64_t randomSeed = 0;  // 0: seeded from the system
};

}  // namespace lm::server
