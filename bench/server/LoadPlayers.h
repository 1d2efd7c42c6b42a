#pragma once
// The project's load tool: players who sign in and then play match after match against a game server over
// HTTP (each round a match request and its signed score post, with an island or ranking read), each on its
// own connection. Used against an in-process server and against several instances behind a load balancer.
//
// With a rate, the players together offer that many requests per second, each player on its own
// schedule, and a request's latency counts from the moment it was due, so a slow server cannot hide its
// delays by slowing the players down. With rate 0 every player sends its next request the moment the last
// one is answered: that finds the most the server can take at that many players in flight.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/Signatures.h"

namespace lm::bench {

using Clock = std::chrono::steady_clock;

struct LoadOptions {
    int players = 200;
    int matches = 20;           // per player, at most (in a timed run: per player signed in)
    double rate = 2500;         // requests per second of all players together; 0: as fast as answered
    double limitSeconds = 120;  // the run stops here whatever is left
    // When above 0, players play for this long, each thread signing a new player in after every matches.
    double playSeconds = 0;
    bool islandRead = false;  // each round reads the islands before the match
    bool rankingRead = true;  // each round reads the rankings after the score
    std::string secret;
    std::string devicePrefix = "load-device-";
};

struct PlayerResult {
    std::vector<double> latencies;  // milliseconds
    std::map<std::string, std::vector<double>> byEndpoint;
    int failures = 0;
    int matchesScored = 0;
    std::string id;
    std::map<std::string, int> failureKinds;  // HTTP status or transport error
};

struct LoadRun {
    std::vector<PlayerResult> players;
    double seconds = 0;
    bool late = false;  // the time limit cut the run short
};

inline double PercentileOf(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0
                          : sorted[std::min(sorted.size() - 1,
                                            static_cast<size_t>(q * static_cast<double>(sorted.size())))];
}

struct LoadSummary {
    size_t requests = 0;
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    int failures = 0;
    std::map<std::string, int> failureKinds;
    std::map<std::string, std::vector<double>> byEndpoint;  // sorted latencies

    explicit LoadSummary(const LoadRun& run) {
        std::vector<double> all;
        for (const auto& r : run.players) {
            all.insert(all.end(), r.latencies.begin(), r.latencies.end());
            failures += r.failures;
            for (const auto& [kind, count] : r.failureKinds)
                failureKinds[kind] += count;
            for (const auto& [endpoint, list] : r.byEndpoint)
                byEndpoint[endpoint].insert(byEndpoint[endpoint].end(), list.begin(), list.end());
        }
        for (auto& [endpoint, list] : byEndpoint)
            std::sort(list.begin(), list.end());
        std::sort(all.begin(), all.end());
        requests = all.size();
        perSecond = run.seconds > 0 ? static_cast<double>(all.size()) / run.seconds : 0;
        p50 = PercentileOf(all, 0.50);
        p99 = PercentileOf(all, 0.99);
        max = all.empty() ? 0 : all.back();
    }
    void PrintEndpoints(std::ostream& out) const {
        for (const auto& [kind, count] : failureKinds)
            out << "failure " << kind << ": " << count << "\n";
        for (const auto& [endpoint, list] : byEndpoint) {
            out << endpoint << ": " << list.size() << " requests, p50 " << PercentileOf(list, 0.50)
                << " ms, p99 " << PercentileOf(list, 0.99) << " ms, max " << list.back() << " ms\n";
        }
    }
};

inline LoadRun RunLoad(const std::string& host, int port, const LoadOptions& options) {
    LoadRun run;
    run.players.resize(static_cast<size_t>(options.players));
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options.limitSeconds));
    const auto playUntil = started + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(options.playSeconds));
    std::atomic<bool> late{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < options.players; ++i) {
        clients.emplace_back([&, i] {
            PlayerResult& result = run.players[static_cast<size_t>(i)];
            httplib::Client client(host, port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10);
            // Player i's k-th request is due at started + (i + k * players) / rate.
            const double rate = options.rate;
            const double spacing = rate > 0 ? static_cast<double>(options.players) / rate : 0;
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
                    return nlohmann::json();
                }
                return read ? nlohmann::json::parse(response->body, nullptr, false)
                            : nlohmann::json::object();
            };
            // A timed run signs a new player in every few matches, as a day's players come and go; each
            // stays well inside the rules' matches an hour.
            for (int session = 0;; ++session) {
                const std::string device = options.devicePrefix + std::to_string(i) +
                                           (session > 0 ? "-" + std::to_string(session) : "");
                httplib::Headers headers{
                    {"x-uuid", device}, {"x-version", "1.0.0"}, {"User-Agent", "Android"}};
                const nlohmann::json profile = timed("POST /user/register", [&] {
                    return client.Post("/user/register", headers, "uuid=" + device,
                                       "application/x-www-form-urlencoded");
                });
                if (!profile.is_object()) return;
                result.id = profile["user"]["id"];
                headers.emplace("x-session", profile["session"].get<std::string>());
                for (int m = 0; m < options.matches; ++m) {
                    if (options.playSeconds > 0 && Clock::now() > playUntil) return;
                    if (Clock::now() > deadline) {
                        late = true;
                        return;
                    }
                    if (options.islandRead)
                        timed(
                            "GET /island", [&] { return client.Get("/island?cards=1&casino_id=1", headers); },
                            false);
                    const nlohmann::json match = timed(
                        "GET /match", [&] { return client.Get("/match?cards=1&casino_id=1", headers); });
                    if (!match.is_object()) continue;
                    ScoreSignatureFields f;
                    f.accountId = result.id;
                    f.timestamp = static_cast<int32_t>(time(nullptr));
                    // Wins and losses by turns, so that a player who plays for long never runs out of coins.
                    f.points = (m % 2 == 0) ? 12000 : 1000;
                    f.seed = match["seed"];
                    f.result = f.points > match["points"].get<int64_t>() ? "1" : "0";
                    f.casino = 1;
                    f.cards = 1;
                    const std::string form =
                        "points=" + std::to_string(f.points) + "&seed=" + std::to_string(f.seed) +
                        "&result=" + f.result + "&casino_id=1&timestamp=" + std::to_string(f.timestamp) +
                        "&cards=1&signature=" + SignatureOf(ScoreSignatureInput(f, options.secret)) +
                        "&videos_watched=0&number_boosters_not_used=0";
                    const nlohmann::json scored = timed(
                        "POST /match",
                        [&] {
                            return client.Post("/match", headers, form, "application/x-www-form-urlencoded");
                        },
                        false);
                    if (scored.is_object()) ++result.matchesScored;
                    if (options.rankingRead)
                        timed(
                            "GET /ranking",
                            [&] { return client.Get("/ranking?cards=1&casino_id=1", headers); }, false);
                }
                if (options.playSeconds <= 0 || Clock::now() > playUntil) return;
            }
        });
    }
    for (auto& c : clients)
        c.join();
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    run.late = late;
    return run;
}

}  // namespace lm::bench
