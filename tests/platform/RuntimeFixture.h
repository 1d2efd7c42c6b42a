#pragma once
// Puts every piece of runtime state back to a fresh start around each test.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Tween.h"

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        lm::Engine::Get().Shutdown();
        lm::Prefs::SetStore(nullptr);
        lm::Time::Reset();
    }

    // One frame of the real loop.
    static void Frame(double dt = 1.0 / 60) { lm::Engine::Get().Frame(dt); }
    static void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    // Loads a screen built by `build` and runs the frame that activates it.
    static lm::Scene* Show(const std::string& name, lm::SceneBuilder build) {
        lm::SceneManager::Get().Register(name, std::move(build));
        lm::SceneManager::Get().Load(name);
        Frame();
        return lm::SceneManager::Get().Active();
    }
};
