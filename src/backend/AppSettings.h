#pragma once
// Run-wide settings applied when the first screen opens: the frame-rate target and the performance
// service that records how long screens take to load.
class AppSettings {
public:
    static constexpr int kFrameRateTarget = 300;
    static void Apply();
};
