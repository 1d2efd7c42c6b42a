// Scaling of the game server past one machine, on this one: 1, 2 and 3 lumora-server instances, each
// pinned to its own two processors, on one PostgreSQL database behind HAProxy, with the same number of
// players per instance playing signed flows (sign-in, then island, match and score, over and over) as fast
// as they are answered. PostgreSQL, HAProxy and the players run on the remaining processors. Reports each
// run's throughput and latency and the ratio to one instance, and checks every balance against its ledger.
// Each run also tells where the processors went (instances, PostgreSQL, HAProxy, players) and how many
// transactions a request took; --database-report adds what PostgreSQL's backends were doing, sampled many
// times a second, and its statements' counts and times.
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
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

// The fields of /proc/PID/stat from the third (state) on: they follow the command's name, which is in
// parentheses and may hold spaces. Empty once the process is gone.
std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream rest(text.substr(close + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// Processor seconds a process has used (all its threads): its user and system times, fields 14 and 15.
double ProcessorSeconds(pid_t pid) {
    const std::vector<std::string> fields = StatFields(pid);
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t ParentOf(pid_t pid) {
    const std::vector<std::string> fields = StatFields(pid);
    return fields.size() < 2 ? 0 : std::atoi(fields[1].c_str());
}

// A process and its children (PostgreSQL's postmaster and its backends).
double ProcessorSecondsWithChildren(pid_t parent) {
    double total = ProcessorSeconds(parent);
    DIR* proc = opendir("/proc");
    if (!proc) return total;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid > 0 && ParentOf(pid) == parent) total += ProcessorSeconds(pid);
    }
    closedir(proc);
    return total;
}

double OwnProcessorSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Processor seconds so far of each part of the rig.
struct ProcessorUse {
    double instances = 0;
    double database = 0;
    double balancer = 0;
    double players = 0;  // this program: the players' threads and their signing
};

ProcessorUse ProcessorsNow(const std::vector<ServerProcess>& instances, pid_t database, pid_t balancer) {
    ProcessorUse use;
    for (const ServerProcess& instance : instances)
        use.instances += ProcessorSeconds(instance.process.Pid());
    use.database = ProcessorSecondsWithChildren(database);
    use.balancer = ProcessorSeconds(balancer);
    use.players = OwnProcessorSeconds();
    return use;
}

int64_t CommittedTransactions(PostgresConnection& db) {
    return db
        .Execute(
            "SELECT xact_commit + xact_rollback FROM pg_stat_database WHERE datname = current_database()")
        .Int(0, 0);
}

// What the database's backends are doing, sampled every few milliseconds while a run plays: on the
// processor, waiting for the instance's next statement inside a transaction (a round trip), idle between
// transactions, or waiting on a lock, the write-ahead log, ... Its own connection is to another database,
// so it adds nothing to the measured one's counts.
class BackendSampler {
public:
    explicit BackendSampler(const std::string& db)
        : name_(db.substr(db.rfind('/') + 1)), connection_(db.substr(0, db.rfind('/') + 1) + "postgres") {
        thread_ = std::thread([this] { Sample(); });
    }
    ~BackendSampler() { Finish(); }
    void Finish() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    void Print(std::ostream& out) const {
        out << "backends, mean over " << samples_ << " samples (state / wait):\n";
        for (const auto& [what, count] : counts_)
            out << "  " << what << ": " << static_cast<double>(count) / std::max(1, samples_) << "\n";
    }

private:
    void Sample() {
        while (running_) {
            const PostgresResult r = connection_.Run(
                "SELECT COALESCE(state, '') || ' / ' || COALESCE(wait_event_type || ':' || wait_event, "
                "'on processor'), count(*) FROM pg_stat_activity WHERE datname = $1 AND backend_type = "
                "'client backend' GROUP BY 1 UNION ALL SELECT 'lock not granted / ' || locktype, count(*) "
                "FROM pg_locks WHERE NOT granted GROUP BY 1",
                {name_});
            for (int row = 0; row < r.Rows(); ++row)
                counts_[r.Text(row, 0)] += r.Int(row, 1);
            ++samples_;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string name_;
    PostgresConnection connection_;
    std::map<std::string, int64_t> counts_;
    int samples_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

void PrintStatements(PostgresConnection& db, size_t requests, std::ostream& out) {
    const PostgresResult r = db.Execute(
        "SELECT calls, mean_exec_time, rows, left(regexp_replace(query, '\\s+', ' ', 'g'), 100) FROM "
        "pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "ORDER BY calls DESC LIMIT 25");
    out << "statements (calls per request, mean ms, rows per call, text):\n" << std::setprecision(3);
    for (int row = 0; row < r.Rows(); ++row) {
        const double calls = static_cast<double>(r.Int(row, 0));
        out << "  " << calls / static_cast<double>(std::max<size_t>(1, requests)) << "  " << r.Text(row, 1)
            << "  " << static_cast<double>(r.Int(row, 2)) / std::max(1.0, calls) << "  " << r.Text(row, 3)
            << "\n";
    }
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
    bool databaseReport = false;
    app.add_flag("--database-report", databaseReport,
                 "sample the backends' waits and count the statements of each run (pg_stat_statements)");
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
    PostgresCluster* cluster = PostgresCluster::Shared(
        &why, databaseReport ? std::vector<std::string>{"shared_preload_libraries=pg_stat_statements"}
                             : std::vector<std::string>{});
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
        PostgresConnection check(db);
        if (databaseReport) {
            check.Execute("CREATE EXTENSION IF NOT EXISTS pg_stat_statements");
            check.Execute("SELECT pg_stat_statements_reset()");
        }
        const int64_t transactionsBefore = CommittedTransactions(check);
        const ProcessorUse before = ProcessorsNow(instances, cluster->ServerPid(), balancer.Pid());
        std::unique_ptr<BackendSampler> sampler;
        if (databaseReport) sampler = std::make_unique<BackendSampler>(db);
        const lm::bench::LoadRun run = lm::bench::RunLoad("127.0.0.1", balancer.Port(), options);
        if (sampler) sampler->Finish();
        const ProcessorUse after = ProcessorsNow(instances, cluster->ServerPid(), balancer.Pid());
        const int64_t transactions = CommittedTransactions(check) - transactionsBefore;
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
        const auto used = [&run](double from, double to) { return (to - from) / run.seconds; };
        std::cout << std::setprecision(2) << "processors used: instances "
                  << used(before.instances, after.instances) << " of " << count * cpusEach << ", PostgreSQL "
                  << used(before.database, after.database) << ", HAProxy "
                  << used(before.balancer, after.balancer) << ", players "
                  << used(before.players, after.players) << "\ntransactions per request: "
                  << static_cast<double>(transactions) /
                         static_cast<double>(std::max<size_t>(1, figure.summary.requests))
                  << "\n";
        if (sampler) {
            sampler->Print(std::cout);
            PrintStatements(check, figure.summary.requests, std::cout);
        }
        std::cout << std::setprecision(6);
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
