// Load on the game server over loopback: many players sign in and play matches at once (match request,
// signed score post, ranking read). Reports requests per second, latency percentiles, and whether every
// account's coins equal the sum of its ledger.
//
// By default the players together offer a steady rate of requests, each player on its own schedule, and a
// request's latency counts from the moment it was due, so a slow server cannot hide its delays by slowing
// the players down. With --rate 0 every player sends its next request the moment the last one is answered:
// that finds the most the server can take, but then latency is only the number of players divided by the
// rate, whatever the server does.
#include <httplib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "common/Signatures.h"
#include "server/GameRules.h"
#include "server/GameServer.h"
#include "server/SqliteStorage.h"

using namespace lm::server;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kSecret = "LoadSecret0123456789abcdefABCDEF";

struct PlayerResult {
    std::vector<double> latencies;  // milliseconds
    std::map<std::string, std::vector<double>> byEndpoint;
    int failures = 0;
    std::string id;
    std::map<std::string, int> failureKinds;  // HTTP status or transport error
};

}  // namespace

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

    const auto dir = std::filesystem::temp_directory_path() / ("lumora-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ServerSettings settings;
    settings.port = 0;
    settings.databasePath = (dir / "load.db").string();
    settings.signingSecrets = {kSecret};
    settings.threads = threads;
    settings.requestsPerSecondPerDevice = 0;  // every player here is a distinct device at full speed
    SqliteStorage storage(settings.databasePath);
    GameServer server(settings, GameRules::Defaults(), storage);
    const int port = server.Bind();
    std::thread serving([&server] { server.Serve(); });

    const auto deadline = Clock::now() + std::chrono::duration<double>(limitSeconds);
    std::vector<PlayerResult> results(static_cast<size_t>(players));
    std::atomic<bool> late{false};
    const auto started = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < players; ++i) {
        clients.emplace_back([&, i] {
            PlayerResult& result = results[static_cast<size_t>(i)];
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const std::string device = "load-device-" + std::to_string(i);
            httplib::Headers headers{{"x-uuid", device}, {"x-version", "1.0.0"}, {"User-Agent", "Android"}};
            // Player i's k-th request is due at started + (i + k * players) / rate.
            const double spacing = rate > 0 ? static_cast<double>(players) / rate : 0;
            const auto firstDue = started + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(rate > 0 ? i / rate : 0));
            int sent = 0;
            // Replies are read only where the player needs them, so the load program spends its time on
            // requests rather than on parsing.
            auto timed = [&](const char* endpoint, auto&& request, bool read = true) {
                auto t0 = Clock::now();
                if (rate > 0) {
                    const auto due = firstDue + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(spacing * sent));
                    std::this_thread::sleep_until(due);
                    t0 = due;
                }
                ++sent;
                auto response = request();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                result.latencies.push_back(ms);
                result.byEndpoint[endpoint].push_back(ms);
                if (!response || response->status != 200) {
                    ++result.failures;
                    ++result.failureKinds[response ? std::to_string(response->status)
                                                   : httplib::to_string(response.error())];
                    return json();
                }
                return read ? json::parse(response->body, nullptr, false) : json();
            };
            const json profile = timed("POST /user/register", [&] {
                return client.Post("/user/register", headers, "uuid=" + device,
                                   "application/x-www-form-urlencoded");
            });
            if (!profile.is_object()) return;
            result.id = profile["user"]["id"];
            headers.emplace("x-session", profile["session"].get<std::string>());
            for (int m = 0; m < matches; ++m) {
                if (Clock::now() > deadline) {
                    late = true;
                    return;
                }
                const json match =
                    timed("GET /match", [&] { return client.Get("/match?cards=1&casino_id=1", headers); });
                if (!match.is_object()) continue;
                lm::ScoreSignatureFields f;
                f.accountId = result.id;
                f.timestamp = static_cast<int32_t>(time(nullptr));
                f.points = (m % 3 == 0) ? 12000 : 1000;
                f.seed = match["seed"];
                f.result = f.points > match["points"].get<int64_t>() ? "1" : "0";
                f.casino = 1;
                f.cards = 1;
                const std::string form =
                    "points=" + std::to_string(f.points) + "&seed=" + std::to_string(f.seed) +
                    "&result=" + f.result + "&casino_id=1&timestamp=" + std::to_string(f.timestamp) +
                    "&cards=1&signature=" + lm::SignatureOf(lm::ScoreSignatureInput(f, kSecret)) +
                    "&videos_watched=0&number_boosters_not_used=0";
                timed(
                    "POST /match",
                    [&] { return client.Post("/match", headers, form, "application/x-www-form-urlencoded"); },
                    false);
                timed(
                    "GET /ranking", [&] { return client.Get("/ranking?cards=1&casino_id=1", headers); },
                    false);
            }
        });
    }
    for (auto& c : clients)
        c.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<double> all;
    int failures = 0;
    for (const auto& r : results) {
        all.insert(all.end(), r.latencies.begin(), r.latencies.end());
        failures += r.failures;
    }
    std::map<std::string, int> kinds;
    for (const auto& r : results) {
        for (const auto& [kind, count] : r.failureKinds)
            kinds[kind] += count;
    }
    for (const auto& [kind, count] : kinds)
        std::cout << "failure " << kind << ": " << count << "\n";
    auto percentileOf = [](const std::vector<double>& sorted, double q) {
        return sorted.empty() ? 0.0
                              : sorted[std::min(sorted.size() - 1,
                                                static_cast<size_t>(q * static_cast<double>(sorted.size())))];
    };
    std::map<std::string, std::vector<double>> byEndpoint;
    for (const auto& r : results) {
        for (const auto& [endpoint, list] : r.byEndpoint)
            byEndpoint[endpoint].insert(byEndpoint[endpoint].end(), list.begin(), list.end());
    }
    for (auto& [endpoint, list] : byEndpoint) {
        std::sort(list.begin(), list.end());
        std::cout << endpoint << ": " << list.size() << " requests, p50 " << percentileOf(list, 0.50)
                  << " ms, p99 " << percentileOf(list, 0.99) << " ms, max " << list.back() << " ms\n";
    }
    std::sort(all.begin(), all.end());
    auto percentile = [&](double q) { return percentileOf(all, q); };

    int inconsistent = 0;
    int64_t scored = 0;
    {
        auto tx = storage.Begin();
        for (const auto& r : results) {
            if (r.id.empty()) continue;
            const auto account = tx->AccountById(std::stoll(r.id));
            const LedgerTotals totals = tx->LedgerTotalsOf(account->id);
            if (account->coins != totals.coins || account->gems != totals.gems ||
                account->boosterUses != totals.boosterUses) {
                ++inconsistent;
            }
            scored += tx->PlayedMatches(account->id);
        }
    }
    const bool intact = storage.CheckIntegrity();
    while (!server.IsRunning())
        std::this_thread::yield();
    server.Stop();
    serving.join();
    std::filesystem::remove_all(dir);

    const double achieved = static_cast<double>(all.size()) / seconds;
    std::cout << "players " << players << ", matches each " << matches << ", server threads " << threads
              << ", offered rate " << (rate > 0 ? std::to_string(rate) + " req/s" : "unpaced") << "\n"
              << "requests " << all.size() << " in " << seconds << " s: " << achieved << " req/s\n"
              << "latency p50 " << percentile(0.50) << " ms, p99 " << percentile(0.99) << " ms, max "
              << (all.empty() ? 0 : all.back()) << " ms\n"
              << "failed requests " << failures << ", matches scored " << scored << " of "
              << static_cast<int64_t>(players) * matches << "\n"
              << "accounts whose coins differ from their ledger: " << inconsistent << "\n"
              << "integrity check: " << (intact ? "ok" : "FAILED") << "\n"
              << "budget (>= 2000 req/s, p99 < 20 ms): "
              << (achieved >= 2000 && percentile(0.99) < 20 ? "met" : "NOT met") << "\n";
    const bool ok = !late && failures == 0 && inconsistent == 0 && intact &&
                    scored == static_cast<int64_t>(players) * matches;
    return ok ? 0 : 1;
}
