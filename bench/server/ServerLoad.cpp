// Load on the game server over loopback: many players sign in and play matches at once (match request,
// signed score post, ranking read) against a server in this process on SQLite. Reports requests per
// second, latency percentiles, and whether every account's coins equal the sum of its ledger.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "bench/server/LoadPlayers.h"
#include "server/GameRules.h"
#include "server/GameServer.h"
#include "server/SqliteStorage.h"

using namespace lm::server;
using lm::bench::LoadOptions;

namespace {

const std::string kSecret = "LoadSecret0123456789abcdefABCDEF";

}  // namespace

// The order matters: parse the options, serve from a second thread, let RunLoad play, read the
// database back, then stop the server. CLI11_PARSE returns from main on --help or a bad option,
// before any directory exists.
int main(int argc, char** argv) {
    CLI::App app{"server_load: players playing matches against the game server on loopback"};
    int players = 200;
    int matches = 20;
    int threads = 256;
    double limitSeconds = 120;
    double rate = 2500;
    app.add_option("--players", players)->capture_default_str();
    app.add_option("--matches", matches, "matches per player")->capture_default_str();
    app.add_option("--threads", threads, "server worker threads")->capture_default_str();
    app.add_option("--time-limit", limitSeconds, "seconds the whole run may take")->capture_default_str();
    app.add_option("--rate", rate, "requests per second all players offer together; 0: as fast as answered")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // The process id in the name keeps two runs on one machine from sharing a database.
    const auto dir = std::filesystem::temp_directory_path() / ("lumora-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ServerSettings settings;
    settings.port = 0;
    settings.databasePath = (dir / "load.db").string();
    // The same secret goes to the players through options.secret below; if the two differed, their
    // signatures would not match the server's.
    settings.signingSecrets = {kSecret};
    settings.threads = threads;
    settings.requestsPerSecondPerDevice = 0;  // every player here is a distinct device at full speed
    SqliteStorage storage(settings.databasePath);
    GameServer server(settings, GameRules::Defaults(), storage);
    // Bind runs before the thread starts because its result is the port RunLoad connects to, which
    // a setting of 0 leaves open until then.
    const int port = server.Bind();
    std::thread serving([&server] { server.Serve(); });

    LoadOptions options;
    options.players = players;
    options.matches = matches;
    options.rate = rate;
    options.limitSeconds = limitSeconds;
    options.secret = kSecret;
    const lm::bench::LoadRun run = lm::bench::RunLoad("127.0.0.1", port, options);
    const lm::bench::LoadSummary summary(run);
    summary.PrintEndpoints(std::cout);
    const auto& results = run.players;
    const int failures = summary.failures;
    const bool late = run.late;
    const double seconds = run.seconds;

    int inconsistent = 0;
    int64_t scored = 0;
    {
        // The inner block destroys tx before CheckIntegrity is called.
        auto tx = storage.Begin();
        for (const auto& r : results) {
            // A player without an id has no account to look up; the matches he should have played
            // are then missing from the scored total checked at the end.
            if (r.id.empty()) continue;
            const auto account = tx->AccountById(std::stoll(r.id));
            const LedgerTotals totals = tx->LedgerTotalsOf(account->id);
            // An account counts once, however many of its three balances differ from the ledger.
            if (account->coins != totals.coins || account->gems != totals.gems ||
                account->boosterUses != totals.boosterUses) {
                ++inconsistent;
            }
            scored += tx->PlayedMatches(account->id);
        }
    }
    const bool intact = storage.CheckIntegrity();
    // Stop waits until the server reports that it is running, so it cannot get ahead of Serve on
    // the other thread. The join must follow, since that thread uses server by reference and
    // destroying a joinable std::thread terminates the process.
    while (!server.IsRunning())
        std::this_thread::yield();
    server.Stop();
    serving.join();
    std::filesystem::remove_all(dir);

    const double achieved = summary.perSecond;
    std::cout << "players " << players << ", matches each " << matches << ", server threads " << threads
              << ", offered rate " << (rate > 0 ? std::to_string(rate) + " req/s" : "unpaced") << "\n"
              << "requests " << summary.requests << " in " << seconds << " s: " << achieved << " req/s\n"
              << "latency p50 " << summary.p50 << " ms, p99 " << summary.p99 << " ms, max " << summary.max
              << " ms\n"
              << "failed requests " << failures << ", matches scored " << scored << " of "
              << static_cast<int64_t>(players) * matches << "\n"
              << "accounts whose coins differ from their ledger: " << inconsistent << "\n"
              << "integrity check: " << (intact ? "ok" : "FAILED") << "\n"
              << "budget (>= 2000 req/s, p99 < 20 ms): "
              << (achieved >= 2000 && summary.p99 < 20 ? "met" : "NOT met") << "\n";
    // With the defaults, 200 players of 20 matches must leave exactly 4000 scored. The throughput
    // and latency budget is only printed and does not affect the exit code.
    const bool ok = !late && failures == 0 && inconsistent == 0 && intact &&
                    scored == static_cast<int64_t>(players) * matches;
    return ok ? 0 : 1;
}
