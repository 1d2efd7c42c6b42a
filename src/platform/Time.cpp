/*
 * Keeps one shared clock that Advance moves and the accessors read, so values hold still between
 * two advances.
 */
#include "platform/Time.h"

namespace lm {

Time Time::state;

float Time::DeltaTime() {
    return state.delta;
}
float Time::UnscaledDeltaTime() {
    return state.unscaledDelta;
}
double Time::Now() {
    return state.time;
}
double Time::RealtimeSinceStartup() {
    return state.realtime;
}
int64_t Time::FrameCount() {
    return state.frame;
}
float Time::TimeScale() {
    return state.timeScale;
}

void Time::SetTimeScale(float scale) {
    state.timeScale = scale < 0 ? 0 : scale;
}

void Time::Advance(double realDelta) {
    // A negative step counts as zero, yet the frame number still rises.
    if (realDelta < 0) realDelta = 0;
    state.unscaledDelta = static_cast<float>(realDelta);
    // At scale 0.5, a 0.02 second frame adds 0.01 to game time.
    double scaled = realDelta * state.timeScale;
    state.delta = static_cast<float>(scaled);
    state.time += scaled;
    state.realtime += realDelta;
    ++state.frame;
}

void Time::Reset() {
    state = Time();
}

}  // namespace lm
