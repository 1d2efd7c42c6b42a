#pragma once
// The frame loop. A frame: deliver finished transfers and input, advance the clock, switch screens,
// run controllers' updates, routines, tweens and particles, reap destroyed nodes, save preferences when
// due, and (when asked) build the draw list.
#include <memory>

#include "platform/DrawList.h"
#include "platform/FontMetrics.h"

namespace lm {

class Engine {
public:
    static Engine& Get();

    void Frame(double realDelta);
    // The screen and the overlay as one draw list, in canvas coordinates.
    const DrawList& BuildDrawList();
    void SetFontMetrics(FontMetrics* metrics);  // not owned
    FontMetrics& Metrics();

    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }
    // Ends the run: destroys screens and persistents, stops routines and tweens, saves preferences.
    void Shutdown();

    static constexpr float kCanvasWidth = 1080;
    static constexpr float kCanvasHeight = 1920;

private:
    void SaveWhenDue(double realDelta);
    DrawList drawList;
    FontMetrics* metrics = nullptr;
    std::unique_ptr<FontMetrics> fallbackMetrics;
    double sinceSave = 0;  // real seconds the preferences have been waiting to be saved
    double saveDelay = 0.5;
    bool quitRequested = false;
};

}  // namespace lm
