/*
 * Gives service tests a known starting state and puts in-memory recorders behind the analytics,
 * HTTP, audio and device interfaces. SetUp resets the process-wide services and then installs the
 * fixture's own members as their backends. TearDown shuts the engine down first and only then
 * clears those pointers, before the members are destroyed. Time moves only through Frame and Run,
 * so a test decides how many frames pass. The recorders append in call order and drop nothing by
 * themselves, so a test that wants to count from a certain point takes the size or clears the list
 * first.
 */
#pragma once
// A fresh runtime around each test, with the outside world replaced by recorders: analytics calls,
// HTTP requests, sounds played and addresses opened are kept for the test to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/AdsServices.h"
#include "platform/AnalyticsLocalServices.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/FirebaseServices.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"

struct RecordingSink : lm::AnalyticsSink {
    std::vector<lm::AnalyticsEvent> events;
    void Record(const lm::AnalyticsEvent& e) override { events.push_back(e); }

    // Both destination and kind must match, so with the default only records of kind "event" are
    // listed, in the order they arrived.
    std::vector<std::string> Names(const std::string& destination, const std::string& kind = "event") const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.destination == destination && e.kind == kind) out.push_back(e.name);
        return out;
    }
    // Unlike Names, this ignores the kind, so records of different kinds that share a name are
    // added together.
    int Count(const std::string& destination, const std::string& name) const {
        int n = 0;
        for (auto& e : events)
            if (e.destination == destination && e.name == name) ++n;
        return n;
    }
    // Returns the first match, or null when there is none. The pointer goes into the events
    // vector, so it must not be kept across another Record.
    const lm::AnalyticsEvent* Find(const std::string& destination, const std::string& name) const {
        for (auto& e : events)
            if (e.destination == destination && e.name == name) return &e;
        return nullptr;
    }
};

// Keeps every request; answers only when the test says so.
struct RecordingHttp : lm::HttpClient {
    struct Sent {
        uint64_t id;
        lm::HttpRequest request;
        // Kept so that a test can deliver the reply itself by calling it.
        lm::HttpCallback done;
    };
    std::vector<Sent> sent;
    uint64_t next = 1;
    uint64_t Send(lm::HttpRequest request, lm::HttpCallback done) override {
        // Ids start at 1 and entries are never removed, so the request with id n sits at index n -
        // 1.
        sent.push_back({next, std::move(request), std::move(done)});
        return next++;
    }
    // Cancelling leaves the entry in the list, so InFlight keeps counting cancelled and answered
    // requests too.
    void Cancel(uint64_t) override {}
    void Poll() override {}
    size_t InFlight() const override { return sent.size(); }

    // Requests whose address contains `fragment`.
    std::vector<const lm::HttpRequest*> To(const std::string& fragment) const {
        // The pointers go into the sent vector and stay valid only until the next Send.
        std::vector<const lm::HttpRequest*> out;
        for (auto& s : sent)
            if (s.request.url.find(fragment) != std::string::npos) out.push_back(&s.request);
        return out;
    }
};

struct RecordingAudio : lm::AudioBackend {
    struct Played {
        std::string clip;
        bool loop;
        float volume, pitch;
        int voice;
    };
    std::vector<Played> played;
    std::vector<int> stopped;
    std::vector<std::pair<int, float>> volumes;  // SetVolume calls
    int next = 1;
    int Play(std::string_view clip, bool loop, float volume, float pitch) override {
        // The volume and pitch kept here are those at the start of the clip. Later volume changes
        // go to the separate volumes list.
        played.push_back({std::string(clip), loop, volume, pitch, next});
        return next++;
    }
    void Stop(int voice) override { stopped.push_back(voice); }
    // A voice counts as playing until Stop is called for it. Clips never run out by themselves
    // here, not even those that don't loop.
    bool IsPlaying(int voice) override {
        return std::find(stopped.begin(), stopped.end(), voice) == stopped.end();
    }
    void SetVolume(int voice, float volume) override { volumes.emplace_back(voice, volume); }
    void SetPitch(int, float) override {}
    bool HasClip(std::string_view) override { return true; }
    float ClipLength(std::string_view) override { return 1; }
};

struct RecordingDevice : lm::DeviceBackend {
    std::vector<std::string> opened;
    lm::Vec2 ScreenSize() override { return {1080, 1920}; }
    float Dpi() override { return 160; }
    void OpenURL(const std::string& url) override { opened.push_back(url); }
    void SetClipboard(const std::string&) override {}
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        // AddSink takes ownership, so sink is only a borrowed pointer into analytics. The cast
        // relies on AddSink handing back the sink it was given.
        sink = static_cast<RecordingSink*>(analytics.AddSink(std::make_unique<RecordingSink>()));
        lm::AnalyticsServices::Set(&analytics);
        lm::HttpClient::Set(&http);
        lm::Audio::SetBackend(&audio);
        lm::Device::SetBackend(&device);
        lm::Device::SetUniqueIdentifier("device-42");
    }
    void TearDown() override {
        // The engine shuts down while the recorders are still installed, so objects that call a
        // service as they close still reach a live backend.
        Reset();
        lm::AnalyticsServices::Set(nullptr);
        lm::HttpClient::Set(nullptr);
        lm::Audio::SetBackend(nullptr);
        lm::Device::SetBackend(nullptr);
        lm::FirebaseServices::Set(nullptr);
        lm::AdsPlatform::Reset();
    }
    static void Reset() {
        lm::Engine::Get().Shutdown();
        lm::Prefs::SetStore(nullptr);
        lm::Time::Reset();
        lm::AdsPlatform::Reset();
    }

    // The scene manager takes ownership of the new object. The returned pointer is borrowed and
    // must not be deleted or used after Reset.
    template <typename T, typename... Args>
    static T* Persistent(Args&&... args) {
        return lm::SceneManager::Get().AddPersistent(std::make_unique<T>(std::forward<Args>(args)...));
    }
    static void Frame(double dt = 1.0 / 60) { lm::Engine::Get().Frame(dt); }
    // Time advances in whole steps, rounded up: Run(0.12) makes three frames of 0.05. The small
    // margin keeps rounding errors in t from adding a frame, so Run(0.1) makes exactly two.
    static void Run(double seconds, double dt = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += dt)
            Frame(dt);
    }

    lm::AnalyticsLocalServices analytics;
    RecordingSink* sink = nullptr;
    RecordingHttp http;
    RecordingAudio audio;
    RecordingDevice device;
};
