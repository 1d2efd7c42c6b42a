/*
 * Measures how long a scene takes to load, using the real-time clock between a start call and a
 * stop call, and keeps, logs and traces the results. Get hands out the installed service, or a
 * local one when none is set.
 */
#include "platform/PerformanceTuningService.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace lm {

namespace {
PerformanceTuningService*& Installed() {
    static PerformanceTuningService* installed = nullptr;
    return installed;
}
}  // namespace

void PerformanceTuningService::Start(int targetFrameRate) {
    started = true;
    Trace::Emit("performance", {{"op", "start"}, {"targetFrameRate", targetFrameRate}});
}

void PerformanceTuningService::StartRecordingLoadingTime(const std::string& scene) {
    recording = scene;
    recordingSince = Time::RealtimeSinceStartup();
}

// Only the scene started last can be stopped: a second start replaces the first, whose own stop is
// then ignored.
void PerformanceTuningService::StopRecordingLoadingTime(const std::string& scene) {
    if (recording != scene) return;
    double seconds = Time::RealtimeSinceStartup() - recordingSince;
    loadings.push_back({scene, seconds});
    recording.clear();
    Log::Debug("Screen ", scene, " loaded in ", seconds, " s");
    Trace::Emit("performance", {{"op", "loading"}, {"scene", scene}, {"seconds", seconds}});
}

PerformanceTuningService& PerformanceTuningService::Get() {
    static PerformanceTuningService* local = new PerformanceTuningService();
    return Installed() ? *Installed() : *local;
}

void PerformanceTuningService::Set(PerformanceTuningService* service) {
    Installed() = service;
}

}  // namespace lm
