// Scaling of the game server past one machine, on this one: 1, 2 and 3 lumora-server instances, each
// pinned to its own two processors, on one PostgreSQL database behind HAProxy, with the same number of
// players per instance playing signed flows (sign-in, then island, match and score, over and over) as fast
// as they are answered. PostgreSQL, HAProxy and the players run on the remaining processors. Reports each
// run's throughput and latency and the ratio to one instance, and checks every balance against its ledger.
#include <sched.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "PostgresRig.h"
#include "ServerProcess.h"
#include "bench/server/LoadPlayers.h"
#include "server/PostgresConnection.h"

using namespace lm::server;
using namespace lm::server::test;

namespace {

const std::string kSecret = "ScaleSecret0123456789abcdefABCDEF";
const std::string kDeviceKey = "ScaleDeviceKey0123456789abcdef";

std::string Cpus(int first, int count) {
    std::string list;
    for (int c = first; c < first + count; ++c)
        list += (list.empty() ? "" : ",") + std::to_string(c);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"server_scaling: 1, 2 and 3 server instances on one PostgreSQL database behind HAProxy"};
    int most = 3;
    int perInstance = 16;
    double seconds = 10;
    int cpusEach = 2;
    app.add_option("--instances", most, "the most instances (runs with 1 up to this many)")
        ->capture_default_str();
    app.add_option("--players-per-instance", perInstance, "players in flight per instance")
        ->capture_default_str();
    app.add_option("--seconds", seconds, "seconds each run plays")->capture_default_str();
    app.add_option("--cpus-per-instance", cpusEach, "processors each instance is pinned to")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    const int reserved = most * cpusEach;
    const bool pinned = processors >= reserved + 2;
    if (pinned) {
        // This program and what it starts (PostgreSQL, HAProxy, the players) keep off the instances'
        // processors.
        cpu_set_t rest;
        CPU_ZERO(&rest);
        for (int c = reserved; c < processors; ++c)
            CPU_SET(c, &rest);
        sched_setaffinity(0, sizeof rest, &rest);
    } else {
        std::cout << "only " << processors << " processors: instances are not pinned\n";
    }
    std::string why;
    PostgresCluster* cluster = PostgresCluster::Shared(&why);
    if (!cluster) {
        std::cout << "skipped: " << why << "\n";
        return 0;
    }
    if (!LoadBalancer::Available()) {
        std::cout << "skipped: no /usr/sbin/haproxy\n";
        return 0;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("lumora-scaling-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    struct Figure {
        int instances;
        int players;
        lm::bench::LoadSummary summary;
        int64_t scored;
        int64_t inconsistent;
    };
    std::vector<Figure> figures;
    bool ok = true;
    for (int count = 1; count <= most; ++count) {
        const std::string db = cluster->NewDatabase();
        std::vector<ServerProcess> instances;
        std::vector<int> ports;
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> program{LUMORA_SERVER_BINARY};
            if (pinned)
                program = {"/usr/bin/taskset", "-c", Cpus(i * cpusEach, cpusEach), LUMORA_SERVER_BINARY};
            // As many workers as players in flight, each with a database connection of its own.
            instances.push_back(LaunchServerProgram(
                program, db, kSecret, kDeviceKey, (dir / ("server" + std::to_string(i) + ".log")).string(),
                {"--threads", std::to_string(perInstance), "--db-pool", std::to_string(perInstance)}));
            if (instances.back().port <= 0) {
                std::cerr << "an instance did not start; see " << dir << "\n";
                return 1;
            }
            ports.push_back(instances.back().port);
        }
        LoadBalancer balancer(dir, ports);
        WaitFor(
            [&] {
                httplib::Client client("127.0.0.1", balancer.Port());
                for (int i = 0; i < 2 * count; ++i) {
                    auto r = client.Get("/healthz");
                    if (!r || r->status != 200) return false;
                }
                return true;
            },
            std::chrono::seconds(10));
        lm::bench::LoadOptions options;
        options.players = perInstance * count;
        options.matches = 20;
        options.rate = 0;
        options.playSeconds = seconds;
        options.limitSeconds = seconds + 30;
        options.islandRead = true;
        options.rankingRead = false;
        options.secret = kSecret;
        // A short warm-up (connections, prepared statements, the database's caches), then the measured run.
        options.devicePrefix = "warm-" + std::to_string(count) + "-";
        options.playSeconds = 1;
        lm::bench::RunLoad("127.0.0.1", balancer.Port(), options);
        options.devicePrefix = "player-" + std::to_string(count) + "-";
        options.playSeconds = seconds;
        const lm::bench::LoadRun run = lm::bench::RunLoad("127.0.0.1", balancer.Port(), options);
        PostgresConnection check(db);
        const int64_t inconsistent = check
                                         .Execute(
                                             "SELECT COUNT(*) FROM accounts a WHERE coins <> (SELECT "
                                             "COALESCE(SUM(coins), 0) FROM ledger l "
                                             "WHERE l.account_id = a.id)")
                                         .Int(0, 0);
        const int64_t scored =
            check.Execute("SELECT COUNT(*) FROM matches WHERE points IS NOT NULL").Int(0, 0);
        int64_t acknowledged = 0;
        for (const auto& player : run.players)
            acknowledged += player.matchesScored;
        Figure figure{count, options.players, lm::bench::LoadSummary(run), scored, inconsistent};
        ok = ok && figure.summary.failures == 0 && inconsistent == 0 && scored >= acknowledged;
        std::cout << "--- " << count << " instance" << (count > 1 ? "s" : "") << ", " << options.players
                  << " players\n";
        figure.summary.PrintEndpoints(std::cout);
        figures.push_back(std::move(figure));
    }
    std::filesystem::remove_all(dir);

    std::cout << "\n| Instances | Players in flight | Requests/s | p50 ms | p99 ms | Failed | vs. one |\n"
              << "|---|---|---|---|---|---|---|\n";
    std::cout << std::fixed << std::setprecision(1);
    for (const Figure& f : figures) {
        std::cout << "| " << f.instances << " | " << f.players << " | " << f.summary.perSecond << " | "
                  << f.summary.p50 << " | " << f.summary.p99 << " | " << f.summary.failures << " | "
                  << std::setprecision(2) << f.summary.perSecond / figures.front().summary.perSecond
                  << " × |\n"
                  << std::setprecision(1);
    }
    const Figure& last = figures.back();
    const double ratio = last.summary.perSecond / figures.front().summary.perSecond;
    double worstP99 = 0;
    for (const Figure& f : figures)
        worstP99 = std::max(worstP99, f.summary.p99);
    std::cout << "\nscaling " << std::setprecision(2) << ratio << " × with " << last.instances
              << " instances, worst p99 " << std::setprecision(1) << worstP99 << " ms\n"
              << "accounts whose coins differ from their ledger: " << last.inconsistent << "\n"
              << "budget (" << most << " instances >= 2.4 × one, p99 < 20 ms): "
              << (ratio >= 2.4 && worstP99 < 20 ? "met" : "NOT met") << "\n";
    return ok ? 0 : 1;
}
