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
    // Base address the server tells clients to use ("config/url"); empty: the listening address.
    std::string publicUrl;
    // Key of the hash under which device identifiers (the players' credentials) are stored; empty: kept
    // in the file DATABASE.device-key, created with mode 0600 on first run. Never logged.
    std::string deviceKey;
    int64_t sessionLifetimeSeconds = 7 * 24 * 3600;
    // Requests are counted per account when signed in, else per client address; 0 turns both off.
    double requestsPerSecondPerDevice = 20;
    double requestBurstPerDevice = 60;
    // Several players may share one address (a carrier's or an office's), so it gets more room.
    double requestsPerSecondPerAddress = 60;
    double requestBurstPerAddress = 240;
    // Addresses of proxies whose "X-Forwarded-For" names the client; nobody else's is believed.
    std::vector<std::string> trustedProxies;
    size_t maxBodyBytes = 64 * 1024;
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaderCount = 100;
    double idleSeconds = 60;
    double headerSeconds = 10;
    double bodySeconds = 20;
    int maxConnectionsPerAddress = 512;
    int maxConnections = 30000;
    double drainSeconds = 10;
    int threads = 0;  // workers running handlers (they may wait on the database); 0: fitted to the processors
    int ioThreads = 0;  // threads carrying the connections; 0: fitted to the processors
    // Unix seconds; tests move it by hand.
    std::function<int64_t()> clock;
    // One JSON line per request; nothing is written when empty.
    std::function<void(const std::string&)> requestLog;
    uint64_t randomSeed = 0;  // 0: seeded from the system
};

}  // namespace lm::server
