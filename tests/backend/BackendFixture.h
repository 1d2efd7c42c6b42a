#pragma once
// Shared set-up of the backend tests: a fresh runtime, the real libcurl client, a loopback server and a
// Services object pointed at it, with a pinned clock. Frames are pumped until the network work is done;
// the clock of the game advances one frame at a time and nothing sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "LoopbackServer.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/CurlHttpClient.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Time.h"

inline constexpr const char* kDevice = "device-123";
inline constexpr const char* kSecretDev = "DevSecret0123456789abcdefghijklm";
inline constexpr const char* kSecretRelease = "RelSecret0123456789abcdefghijklm";

// Screens the backend sends the player to; empty stand-ins, so tests can see which one loaded.
inline void RegisterDestinationScreens() {
    for (const char* name : {"Loading", "Modalidad", "Isla1_3D", "Isla2", "Isla3", "Game1Carton",
                             "Resultados", "ResultadosNew", "Home", "Tienda", "Social", "Ranking", "Isla1"})
        lm::SceneManager::Get().Register(name, [](lm::Scene&) {});
}

class BackendTest : public ::testing::Test {
protected:
    LoopbackServer server;
    std::unique_ptr<lm::CurlHttpClient> http;
    Services* services = nullptr;
    int64_t now = 1699963200;  // 14 Nov 2023 12:00 UTC, pinned
    std::string dataFolder;

    void SetUp() override {
        // Calendar rules are checked in UTC whatever the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
        // Failures are the point of many cases here: keep them off the console (captures still see them).
        lm::Log::SetConsoleLevel(static_cast<lm::LogLevel>(99));
        ResetRuntime();
        lm::Device::SetUniqueIdentifier(kDevice);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataFolder = (std::filesystem::path(::testing::TempDir()) / "lumora-backend" /
                      (std::string(info->test_suite_name()) + "." + info->name()))
                         .string();
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
        lm::Paths::SetDataFolder(dataFolder);
        http = std::make_unique<lm::CurlHttpClient>();
        lm::HttpClient::Set(http.get());
        RegisterDestinationScreens();
    }

    void TearDown() override {
        ResetRuntime();
        lm::HttpClient::Set(nullptr);
        http.reset();
    }

    // Ends the run (Services and the screens go) but keeps the device's preferences, as a restart does.
    void Restart() {
        lm::Engine::Get().Shutdown();
        lm::Time::Reset();
        services = nullptr;
    }

    static void ResetRuntime() {
        lm::Engine::Get().Shutdown();
        lm::Prefs::SetStore(nullptr);
        lm::Time::Reset();
        lm::Time::SetTimeScale(1);
    }

    BackendConfig Config() const {
        BackendConfig c;
        c.urlDEV = server.Base();
        c.urlRELEASE = server.Base() + "/rel";
        c.secretDEV = kSecretDev;
        c.secretRELEASE = kSecretRelease;
        c.firstSeed = 111;
        c.modifiedSeeds = {201, 202, 203, 204, 205};
        c.httpTimeoutSeconds = 5;
        c.loadingTimeoutSeconds = 1;
        c.unixClock = [this] { return now; };
        return c;
    }

    // Creates Services the way the loading screen does (a persistent object, opened at once).
    Services& Start(BackendConfig config) {
        auto owned = std::make_unique<Services>(std::move(config));
        owned->SetClock([this] { return now; });
        services = lm::SceneManager::Get().AddPersistent(std::move(owned));
        return *services;
    }
    Services& Start() { return Start(Config()); }

    static void Frame() { lm::Engine::Get().Frame(1.0 / 60); }

    // Runs frames until `done` holds; false after `wallSeconds` of waiting on the network.
    bool PumpUntil(const std::function<bool()>& done, double wallSeconds = 5) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (http->InFlight() > 0) http->WaitForCompletion(0.05);
            Frame();
        }
        return true;
    }
    // Runs frames until every request has been answered and handled.
    bool Settle(double wallSeconds = 5) {
        bool ok = PumpUntil(
            [this] { return http->InFlight() == 0 && (!services || services->PendingRequests() == 0); },
            wallSeconds);
        Frame();
        Frame();
        return ok && http->InFlight() == 0 && (!services || services->PendingRequests() == 0);
    }

    void Show(const std::string& screen) {
        lm::SceneManager::Get().Load(screen);
        Frame();
    }
    static std::string Screen() { return lm::SceneManager::Get().ActiveName(); }

    // A profile reply (sign-in or registration) with every field the handler reads.
    static std::string Profile(const std::string& session = "tok-1", const std::string& name = "user123") {
        return R"({"session":")" + session + R"(","user":{"id":"42","name":")" + name +
               R"(","coins":100,"gems":"7","test_group":11,"friend_code":"FC42","booster_uses":3,
               "boosters":[{"id":1,"uses":2},{"id":9,"uses":4}]},
               "show_roulette":"TRUE","daily_bonus":{"coins":50,"day":2},
               "daily_video_reward":{"next_reward":{"id":2,"type":1,"amount":30},"blocked_until":0},
               "daily_match_timer":-5})";
    }

    // Three islands of five casinos; casinos 2 .. lastUnlocked are unlocked.
    static std::string Islands(int lastUnlocked, int cardCounts = 3) {
        std::string out = "[";
        for (int island = 1; island <= 3; ++island) {
            out +=
                std::string(island > 1 ? "," : "") + R"({"id":)" + std::to_string(island) + R"(,"casinos":[)";
            for (int k = 1; k <= 5; ++k) {
                int n = 5 * (island - 1) + k;
                std::string items;
                for (int c = 1; c <= cardCounts; ++c)
                    items += std::string(c > 1 ? "," : "") + R"({"coins_to_play":)" +
                             std::to_string(n * 10 * c) + R"(,"coins_prize":)" + std::to_string(n * 20 * c) +
                             R"(,"points_prize":)" + std::to_string(c) + "}";
                out += std::string(k > 1 ? "," : "") + R"({"unlocked":)" +
                       (n == 1 || n <= lastUnlocked ? "true" : "false") + R"(,"unlock_coins":)" +
                       std::to_string(n * 1000) + R"(,"match_config_items":[)" + items + "]}";
            }
            out += "]}";
        }
        return out + "]";
    }

    // Form fields of a URL-encoded body, in order, still encoded.
    static std::vector<std::pair<std::string, std::string>> Fields(const std::string& body) {
        std::vector<std::pair<std::string, std::string>> out;
        size_t at = 0;
        while (at <= body.size() && !body.empty()) {
            size_t amp = body.find('&', at);
            std::string pair = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
            size_t eq = pair.find('=');
            out.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
            if (amp == std::string::npos) break;
            at = amp + 1;
        }
        return out;
    }
    static std::string Field(const std::string& body, const std::string& name) {
        for (auto& [k, v] : Fields(body))
            if (k == name) return v;
        return "<absent>";
    }
    static std::vector<std::string> FieldNames(const std::string& body) {
        std::vector<std::string> out;
        for (auto& [k, v] : Fields(body))
            out.push_back(k);
        return out;
    }
};

// A controller that stands for a screen's controller and records what the replies told it.
template <typename... Targets>
class RecordingController : public lm::Controller, public Targets... {};
