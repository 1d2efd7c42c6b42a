#pragma once
// Game clock. The frame loop advances it once per frame; game code reads it through the static accessors.
// deltaTime is scaled by timeScale; waits and tweens "in real time" use the unscaled values.
#include <cstdint>

namespace lm {

class Time {
public:
    static float DeltaTime();          // scaled seconds since the last frame
    static float UnscaledDeltaTime();  // real seconds since the last frame
    static double Now();               // scaled game time since start
    static double RealtimeSinceStartup();
    static int64_t FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);  // 0 freezes everything on game time

    // Frame loop only.
    static void Advance(double realDelta);
    static void Reset();

private:
    static Time state;
    double time = 0, realtime = 0;
    float delta = 0, unscaledDelta = 0, timeScale = 1;
    int64_t frame = 0;
};

}  // namespace lm
