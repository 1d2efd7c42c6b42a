// The game server's throughput on two cores: the signed flow of a player (sign-in, island, match, score)
// against lumora-server, side by side with a bare "hello" server on the same HTTP layer, both pinned to
// the same two cores while this program's players run on the others. With --soak it plays the signed flow
// for that many seconds and follows the write-ahead log's size and the throughput along the way.
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "common/Signatures.h"
#include "tests/server/ServerChild.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
// Both sides need the same value: Spawn hands it to the servers and SignedFlow signs scores with
// it, so a server reached through --attach has to check signatures with this one too.
const std::string kSecret = "LoadSecret0123456789abcdefABCDEF";

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Passing 0 pins the calling thread. Child processes and threads it starts later inherit the set,
// while threads already running keep theirs, so the order of the PinTo, Spawn and Run calls
// decides who runs where.
void PinTo(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core : cores)
        CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}

using lm::server::test::Child;

Child Spawn(std::vector<std::string> args) {
    return lm::server::test::SpawnListening(std::move(args), kSecret);
}

// Waits until the child has exited, so its files are no longer in use when this returns. The guard
// matters because kill treats 0 and -1 as groups of processes; setting pid to -1 turns a second
// call into a no-op.
void StopChild(Child& child) {
    if (child.pid <= 0) return;
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
}

// The result of one Run. Failed requests leave a latency here too, so Rate counts answers of every
// kind and has to be read together with failures.
struct Stats {
    std::vector<float> latencies;  // milliseconds
    int64_t failures = 0;
    double seconds = 0;
    double Rate() const { return static_cast<double>(latencies.size()) / seconds; }
    // Needs latencies in ascending order, which Run sees to. The index is q times the count,
    // rounded down: with 250 samples, 0.99 gives 247, the third largest, and 0.5 gives 125. The
    // min keeps q = 1 inside the vector.
    double Percentile(double q) const {
        if (latencies.empty()) return 0;
        return latencies[std::min(latencies.size() - 1,
                                  static_cast<size_t>(q * static_cast<double>(latencies.size())))];
    }
};

// Players on different threads report refusals at the same time; the lock keeps each message in
// one piece.
std::mutex printLock;

// One player's requests, each timed; `body` keeps the reply for the caller.
class Player {
public:
    // The connection is kept open between requests, so the figures show the cost of requests
    // rather than of connecting. The counter belongs to Run and must outlive the player.
    Player(int port, std::atomic<int64_t>& counter) : client_("127.0.0.1", port), counter_(counter) {
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);
        client_.set_read_timeout(10);
    }
    // Sends one request and records its time whether it succeeds or not; a read that times out
    // therefore enters as a sample of about 10,000 ms. Success means status 200 and nothing else,
    // and body is left untouched otherwise, so callers must check the return value before parsing
    // it.
    template <typename Request>
    bool Timed(Request&& request, std::string* body = nullptr) {
        const auto start = Clock::now();
        auto reply = request(client_);
        latencies.push_back(static_cast<float>(Since(start) * 1000));
        ++counter_;
        const bool ok = reply && reply->status == 200;
        if (!ok) {
            ++failures;
            // Three messages per player are enough to show the cause without flooding the terminal
            // when a server refuses everything.
            if (failures <= 3) {
                std::lock_guard<std::mutex> guard(printLock);
                std::cerr << "refused: "
                          << (reply ? std::to_string(reply->status) + " " + reply->body
                                    : httplib::to_string(reply.error()))
                          << "\n";
            }
        }
        if (ok && body) *body = reply->body;
        return ok;
    }
    // Needs no lock: one thread plays each player, and Run reads these after joining the threads.
    std::vector<float> latencies;
    int64_t failures = 0;

private:
    httplib::Client client_;
    // Shared by the players of one Run and read while they play, hence atomic.
    std::atomic<int64_t>& counter_;
};

const char* const kForm = "application/x-www-form-urlencoded";

// The signed flow, over and over until the time is up.
void SignedFlow(Player& p, const std::string& device, double seconds, Clock::time_point start) {
    httplib::Headers identity{{"x-uuid", device}, {"x-version", "1.0.0"}, {"User-Agent", "Android"}};
    std::string body;
    bool won = false;
    p.Timed([&](httplib::Client& c) { return c.Post("/user/register", identity, "uuid=" + device, kForm); });
    // The time is checked between rounds, so a round begun just before the limit is still played
    // to its end. Run accounts for that by measuring the real duration after the join.
    while (Since(start) < seconds) {
        if (!p.Timed(
                [&](httplib::Client& c) { return c.Post("/user/login", identity, "uuid=" + device, kForm); },
                &body))
            continue;
        const json profile = json::parse(body);
        // Copied afresh each round because Headers is a multimap: adding to one long-lived copy
        // would send the sessions of earlier rounds along with the new one.
        httplib::Headers headers = identity;
        headers.emplace("x-session", profile["session"].get<std::string>());
        const std::string id = profile["user"]["id"];
        p.Timed([&](httplib::Client& c) { return c.Get("/island?cards=1&casino_id=1", headers); });
        if (!p.Timed([&](httplib::Client& c) { return c.Get("/match?cards=1&casino_id=1", headers); }, &body))
            continue;
        const json match = json::parse(body);
        // The signature covers these fields, so the form below must carry the same points, seed,
        // result and timestamp. The seed comes from the match reply just received, which ties the
        // score to that match.
        lm::ScoreSignatureFields f;
        f.accountId = id;
        f.timestamp = static_cast<int32_t>(time(nullptr));
        // Every other match won (the server decides by the score), so coins never run out.
        won = !won;
        f.points = won ? 9900 : 1000;
        f.seed = match["seed"];
        f.result = won ? "1" : "0";
        f.casino = 1;
        f.cards = 1;
        const std::string form =
            "points=" + std::to_string(f.points) + "&seed=" + std::to_string(f.seed) +
            "&result=" + (won ? "1" : "0") + "&casino_id=1&timestamp=" + std::to_string(f.timestamp) +
            "&cards=1&signature=" + lm::SignatureOf(lm::ScoreSignatureInput(f, kSecret)) +
            "&videos_watched=0&number_boosters_not_used=0";
        p.Timed([&](httplib::Client& c) { return c.Post("/match", headers, form, kForm); });
    }
}

void Hello(Player& p, double seconds, Clock::time_point start) {
    while (Since(start) < seconds)
        p.Timed([](httplib::Client& c) { return c.Get("/"); });
}

// Plays one thread per connection against the port and merges their samples. The tag starts the
// device names, so runs against the same server need different tags to play with separate
// accounts, such as flow0-3 and flow1-3.
Stats Run(int port, int connections, double seconds, bool signedFlow, const std::string& tag,
          const std::function<void(double, int64_t)>& everySecond = nullptr) {
    std::atomic<int64_t> counter{0};
    std::vector<std::unique_ptr<Player>> players;
    // Held by pointer so each player stays in place while the vector grows, since a thread later
    // keeps a reference to it.
    for (int i = 0; i < connections; ++i)
        players.push_back(std::make_unique<Player>(port, counter));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i) {
        threads.emplace_back([&, i] {
            if (signedFlow) {
                SignedFlow(*players[static_cast<size_t>(i)], tag + "-" + std::to_string(i), seconds, start);
            } else {
                Hello(*players[static_cast<size_t>(i)], seconds, start);
            }
        });
    }
    // Runs on the calling thread while the players work. Sleeping until start + s, rather than for
    // a second, keeps a slow callback from shifting the later ticks. A fraction is dropped: 10.5
    // seconds give 10 calls.
    if (everySecond) {
        for (int s = 1; s <= static_cast<int>(seconds); ++s) {
            std::this_thread::sleep_until(start + std::chrono::seconds(s));
            everySecond(Since(start), counter.load());
        }
    }
    for (auto& t : threads)
        t.join();
    Stats stats;
    stats.seconds = Since(start);
    for (auto& p : players) {
        stats.latencies.insert(stats.latencies.end(), p->latencies.begin(), p->latencies.end());
        stats.failures += p->failures;
    }
    // Percentile and the maximum in Print both rely on this order.
    std::sort(stats.latencies.begin(), stats.latencies.end());
    return stats;
}

void Print(const std::string& what, int connections, const Stats& s) {
    std::printf("%s, %d connections: %.0f req/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %lld failed\n",
                what.c_str(), connections, s.Rate(), s.Percentile(0.5), s.Percentile(0.99),
                s.latencies.empty() ? 0.0 : static_cast<double>(s.latencies.back()),
                static_cast<long long>(s.failures));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"server_http_load: the signed flow and a hello server, on two pinned cores"};
    std::vector<int> connectionCounts{16, 64};
    double seconds = 10;
    double soak = 0;
    int threads = 0;
    std::vector<int> serverCores{0, 1};
    app.add_option("--connections", connectionCounts, "connection counts to measure")->capture_default_str();
    app.add_option("--seconds", seconds, "seconds each measurement lasts")->capture_default_str();
    app.add_option("--soak", soak, "seconds of sustained signed flow (64 connections); 0: none")
        ->capture_default_str();
    app.add_option("--threads", threads, "the game server's worker threads (default: the server's own)");
    int ioThreads = 0;
    app.add_option("--io-threads", ioThreads,
                   "the game server's connection threads (default: the server's own)");
    app.add_option("--server-cores", serverCores, "the cores both servers are pinned to")
        ->capture_default_str();
    int attach = 0;
    app.add_option("--attach", attach,
                   "play the signed flow against a game server already listening on this loopback port (one "
                   "started under a profiler, with matches_per_hour 0 and --rate-limit 0); no hello server");
    CLI11_PARSE(app, argc, argv);
    // An attached server is neither started, pinned nor stopped here, and the hello comparison and
    // the soak are not reached.
    if (attach > 0) {
        int run = 0;
        for (int connections : connectionCounts)
            Print("signed flow", connections,
                  Run(attach, connections, seconds, true, "attached" + std::to_string(run++)));
        return 0;
    }

    // The players take the processors this program was given (taskset), less the servers' ones.
    cpu_set_t given;
    CPU_ZERO(&given);
    // Has to be read before the first PinTo, which would narrow the set. Given cores 0 to 7 and
    // servers on 0 and 1, the players get 2 to 7.
    sched_getaffinity(0, sizeof given, &given);
    std::vector<int> playerCores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &given) && std::find(serverCores.begin(), serverCores.end(), c) == serverCores.end())
            playerCores.push_back(c);
    if (playerCores.empty()) {
        std::cerr << "server_http_load: no core is left for the players\n";
        return 2;
    }

    // The process id in the name keeps two runs at the same time from sharing a database.
    const auto dir =
        std::filesystem::temp_directory_path() / ("lumora-http-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Players here play far faster than people can, so the hourly limit on matches is lifted.
    json rules;
    std::ifstream(std::string(LUMORA_SOURCE_DIR) + "/server/rules.json") >> rules;
    rules["match"]["matches_per_hour"] = 0;
    const std::string rulesPath = (dir / "rules.json").string();
    // The temporary stream closes at the end of this statement, so the rules are fully written
    // before the server starts and reads them.
    std::ofstream(rulesPath) << rules.dump();
    const std::string db = (dir / "load.db").string();

    PinTo(serverCores);  // the children inherit it
    std::vector<std::string> gameArgs{
        LUMORA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",   db, "--quiet",
        "--rate-limit",       "0",        "--config",    rulesPath};
    // Passed on only when set, so that 0 leaves the choice to the server.
    if (threads > 0) gameArgs.insert(gameArgs.end(), {"--threads", std::to_string(threads)});
    if (ioThreads > 0) gameArgs.insert(gameArgs.end(), {"--io-threads", std::to_string(ioThreads)});
    Child game = Spawn(gameArgs);
    Child hello = Spawn({LUMORA_HELLO_BINARY, "--port", "0"});
    // Comes after both spawns, so the servers keep their cores, and before Run, whose threads
    // inherit this set.
    PinTo(playerCores);
    if (game.port <= 0 || hello.port <= 0) {
        std::cerr << "server_http_load: a server did not start\n";
        StopChild(game);
        StopChild(hello);
        return 1;
    }
    std::printf("servers pinned to %zu cores, players on %zu\n", serverCores.size(), playerCores.size());
    int run = 0;
    // The two servers are loaded one after the other, never together, as they share the same
    // cores. With 12,000 req/s signed and 48,000 bare, the ratio is 0.25.
    for (int connections : connectionCounts) {
        const Stats flow = Run(game.port, connections, seconds, true, "flow" + std::to_string(run++));
        const Stats bare = Run(hello.port, connections, seconds, false, "hello");
        Print("signed flow", connections, flow);
        Print("hello", connections, bare);
        std::printf("ratio signed flow / hello, %d connections: %.2f\n", connections,
                    flow.Rate() / bare.Rate());
    }
    if (soak > 0) {
        const std::string wal = db + "-wal";
        int64_t largest = 0;
        std::vector<double> perWindow;
        int64_t lastCount = 0;
        double lastTime = 0;
        const double window = 30;
        // The callback runs on this thread inside Run, so it can update these locals without a
        // lock. If the log does not exist yet, stat fails and the largest size stays as it was.
        const Stats s = Run(game.port, 64, soak, true, "soak", [&](double at, int64_t count) {
            struct stat info {};
            if (stat(wal.c_str(), &info) == 0) largest = std::max<int64_t>(largest, info.st_size);
            // Ticks come slightly after the full second, so the half second of slack is needed:
            // windows closed at 30.004 and 60.001 lie 29.997 apart, and a strict 30 would slip to
            // the next tick. The rate uses the real gap. A remainder shorter than a window is left
            // out, so 100 seconds give three windows.
            if (at - lastTime >= window - 0.5) {
                perWindow.push_back(static_cast<double>(count - lastCount) / (at - lastTime));
                lastCount = count;
                lastTime = at;
            }
        });
        Print("soak signed flow", 64, s);
        std::printf("soak: %.0f s, largest write-ahead log %.1f MB (bound 64 MB)", soak, largest / 1048576.0);
        if (!perWindow.empty()) {
            std::printf(", throughput first %.0f s %.0f req/s, last %.0f s %.0f req/s (%.2f of the first)",
                        window, perWindow.front(), window, perWindow.back(),
                        perWindow.back() / perWindow.front());
        }
        std::printf("\n");
        // The whole course, so that a fall that follows the machine's load can be told from one that
        // follows the database's growth.
        std::printf("soak: req/s every %.0f s:", window);
        for (double rate : perWindow)
            std::printf(" %.0f", rate);
        std::printf("\n");
    }
    // Both children must be gone before their directory is removed, as the game server keeps its
    // database there.
    StopChild(game);
    StopChild(hello);
    std::filesystem::remove_all(dir);
    return 0;
}
