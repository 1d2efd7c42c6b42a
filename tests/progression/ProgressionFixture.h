/*
 * Drives whole screens without a window, network or real clock. SetUp installs the process-wide
 * pieces the screens look up: HTTP client, Services::instance and dictionary. A test then adjusts
 * state or preferences, calls Open, and inspects the active scene through node paths. Time moves
 * only when Frame or Seconds is called, so animations and timeouts need explicit steps. Because
 * these pieces are global, TearDown must undo them before the next test.
 */
#pragma once
// The progression screens on the real runtime with virtual time: a fresh user state, flags, dictionary
// and preference store around each test; requests are recorded and left unanswered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/AdsServices.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "progression/ProgressionScreens.h"
#include "services/I18NDictionary.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAds.h"

// Records requests; never answers.
class RecordingHttp : public lm::HttpClient {
public:
    // Registers itself as the global client and clears that slot on destruction, so only one may
    // live at a time.
    RecordingHttp() { lm::HttpClient::Set(this); }
    ~RecordingHttp() override { lm::HttpClient::Set(nullptr); }
    // The callback is dropped, so nothing sent here can complete later. Ids start at 1, the list's
    // size after the push.
    uint64_t Send(lm::HttpRequest request, lm::HttpCallback) override {
        sent.push_back(std::move(request));
        return sent.size();
    }
    void Cancel(uint64_t) override {}
    void Poll() override {}
    size_t InFlight() const override { return 0; }
    // Requests whose URL contains `fragment`.
    int Count(const std::string& fragment) const {
        // A match in the body counts as well, and a request matching in both places counts once.
        int n = 0;
        for (auto& r : sent)
            if (r.url.find(fragment) != std::string::npos || r.body.find(fragment) != std::string::npos) ++n;
        return n;
    }
    std::vector<lm::HttpRequest> sent;
};

// A rewarded-video source whose readiness the test sets; counts how often it was asked.
class VideoSource : public lm::RewardedAdSource {
public:
    bool ready = false;
    int asked = 0;
    // Reports completion before returning, so callers do not wait for a frame.
    void Init(const lm::MediationInitOptions&, std::function<void()> done) override {
        if (done) done();
    }
    void LoadRewarded(const std::string&) override {}
    bool IsRewardedReady(const std::string&) override {
        ++asked;
        return ready;
    }
    void ShowRewarded(const std::string&, const std::string&) override {}
};

class ProgressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        // Clears engine, preference and clock state first, so that the values stored below land in
        // a fresh store.
        Reset();
        // The client is in place before Services is built, and TearDown releases them in the
        // opposite order.
        http = std::make_unique<RecordingHttp>();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        services->ClientForTests().UseAddress("http://game.test");
        flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        auto& d = *I18NDictionary::dicTranslator;
        d["enhorabuenaCasino"] = "Casino $ is open! ($)";
        d["copas"] = "trophies";
        d["hasEmpatado"] = "Draw";
        d["hasGanadoMAyus"] = "WON";
        d["hasPerdidoMayus"] = "LOST";
        d["keyCoins"] = "coins";
        d["keyGems"] = "gems";
        d["casino"] = "Casino";
        d["nombreIdioma"] = "English";
        // Marks the opening tutorials as seen so they do not cover the screens. A test that wants
        // one deletes its key.
        pref::Tutorial1.Set(1);
        pref::TutorialInicio.Set(1);
        services->StateForTests().profile.user = "Ana";
        services->StateForTests().wallet.userCoins = 1000;
        SetCasinos(1);
    }
    void TearDown() override {
        // The engine shuts down first, while the services, flags and dictionary its scenes may use
        // still exist.
        Reset();
        flags.reset();
        services.reset();
        http.reset();
        I18NDictionary::dicTranslator.reset();
        lm::AdsPlatform::Reset();
    }
    static void Reset() {
        lm::Engine::Get().Shutdown();
        lm::Prefs::SetStore(nullptr);
        lm::Time::Reset();
        lm::Time::SetTimeScale(1);
    }

    // Casinos 2..ultimo unlocked; unlock cost 100 * n; three items (100/200/300 entry) unless `items` given.
    void SetCasinos(int ultimo, lm::Json items = nullptr) {
        // Only null selects the defaults. An empty array passes through as a casino without
        // configuration.
        if (items.is_null()) items = Items({100, 200, 300});
        // Rewrites all 15 records on each call, so earlier edits to a casino are lost. Casino 3,
        // for example, gets unlock_coins 300, reward_amount "30" as text and reward_type 3 % 3 + 1
        // = 1.
        for (int n = 1; n <= 15; ++n) {
            lm::Json c = {{"id", n},
                          {"unlocked", n <= ultimo},
                          {"unlock_coins", 100 * n},
                          {"reward_amount", std::to_string(10 * n)},
                          {"reward_type", n % 3 + 1},
                          {"match_config_items", items}};
            const_cast<lm::Json&>(services->Casino(n)) = c;
        }
    }
    // Prizes depend on position, not cost: {100, 200} gives prizes of 1000 coins and 10 points,
    // then 2000 and 20.
    static lm::Json Items(const std::vector<int>& costs) {
        lm::Json items = lm::Json::array();
        int k = 0;
        for (int c : costs) {
            ++k;
            items.push_back({{"coins_to_play", c}, {"coins_prize", 1000 * k}, {"points_prize", 10 * k}});
        }
        return items;
    }

    lm::Scene* Open(const std::string& name, ExtensionIsla extension = {}, bool clasicos = false) {
        // Registers again on each call, so an extension or the classic setting applies to this
        // opening and must be passed again for the next.
        RegisterProgressionScreens(std::move(extension), clasicos);
        lm::SceneManager::Get().Load(name);
        Frame();
        return lm::SceneManager::Get().Active();
    }
    static void Frame(double dt = 1.0 / 60) { lm::Engine::Get().Frame(dt); }
    static void Seconds(float s, double dt = 1.0 / 60) {
        // Adding 0.5 rounds to the nearest frame instead of cutting off: 1.5 s at 1/60 is 90
        // frames. Small steps let timers and animations advance as in play.
        int n = static_cast<int>(s / dt + 0.5);
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    static lm::Node* Node(const std::string& path) {
        lm::Scene* s = lm::SceneManager::Get().Active();
        return s ? s->Find(path) : nullptr;
    }
    // Requires the node and its ancestors to be active. A path that does not exist also gives
    // false, so a mistyped path satisfies EXPECT_FALSE.
    static bool Shown(const std::string& path) {
        lm::Node* n = Node(path);
        return n && n->ActiveInHierarchy();
    }
    // Looks at the button's own flag only. A button under a hidden parent can still count as
    // tappable.
    static bool Tappable(const std::string& path) {
        lm::Node* n = Node(path);
        return n && n->button && n->button->interactable;
    }
    static std::string Active() { return lm::SceneManager::Get().ActiveName(); }

    std::unique_ptr<RecordingHttp> http;
    std::unique_ptr<Services> services;
    std::unique_ptr<VariablesRemotas> flags;
};
