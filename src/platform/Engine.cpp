#include "platform/Engine.h"

#include <exception>

#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Preferences.h"
#include "platform/Renderer.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace lm {

namespace {
constexpr double kSaveDelay = 0.5;       // preferences reach the disk within half a second of a change
constexpr double kSaveRetryDelay = 5.0;  // after a failed save, so a full disk does not flood the log
}  // namespace

Engine& Engine::Get() {
    static Engine* engine = new Engine();
    return *engine;
}

void Engine::Frame(double realDelta) {
    try {
        HttpClient::Get().Poll();
    } catch (const std::exception& e) {
        // A reply handler should catch its own failures; if one does not, the game still goes on.
        Log::Error("A reply handler failed: ", e.what());
    }
    Input::Dispatch();
    Time::Advance(realDelta);
    SceneManager& scenes = SceneManager::Get();
    scenes.ProcessPendingLoads();
    scenes.UpdateControllers();
    RoutineScheduler::Get().Tick();
    Tweens::Tick();
    float dt = Time::DeltaTime();
    if (dt > 0) ParticleBurstComponent::StepLive(dt);
    NodeReaper::Flush();
    SaveWhenDue(realDelta);
}

void Engine::SaveWhenDue(double realDelta) {
    PreferenceStore& store = Prefs::Store();
    if (!store.Dirty()) {
        sinceSave = 0;
        return;
    }
    sinceSave += realDelta;
    if (sinceSave < saveDelay) return;
    sinceSave = 0;
    saveDelay = store.Save() ? kSaveDelay : kSaveRetryDelay;
}

const DrawList& Engine::BuildDrawList() {
    drawList.Clear();
    TreeRenderer renderer(Metrics());
    SceneManager& scenes = SceneManager::Get();
    if (Scene* scene = scenes.Active()) renderer.Build(*scene->Root(), drawList);
    if (Node* overlay = scenes.Overlay()) renderer.Build(*overlay, drawList);
    return drawList;
}

void Engine::SetFontMetrics(FontMetrics* m) {
    metrics = m;
}

FontMetrics& Engine::Metrics() {
    if (metrics) return *metrics;
    if (!fallbackMetrics) fallbackMetrics = std::make_unique<ApproximateFontMetrics>();
    return *fallbackMetrics;
}

void Engine::Shutdown() {
    Tweens::KillAll();  // first, so the nodes going next have no tweens to look for
    SceneManager::Get().Shutdown();
    RoutineScheduler::Get().Clear();
    NodeReaper::Flush();
    Input::Clear();
    PreferenceStore& store = Prefs::Store();
    if (store.Dirty() && !store.Save()) Log::Error("Preferences could not be saved at exit");
    sinceSave = 0;
    saveDelay = kSaveDelay;
    quitRequested = false;  // the run is over; the next one starts fresh
}

}  // namespace lm
