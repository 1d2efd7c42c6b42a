/*
 * Wraps the platform's tracker and keeps its results as SDL rectangles. Update runs the shared
 * tracker first and then converts both lists, so Rects and Bounds return what the last Update
 * left. Invalidate reaches only the shared tracker and leaves those copies alone, while Whole asks
 * the tracker directly.
 */
#pragma once
// The damage areas of the shared tracker, as SDL's rectangles for the renderer's clip and tests.
#include <SDL.h>

#include <vector>

#include "backends/sdl/CanvasView.h"
#include "platform/DamageTracker.h"

namespace lm::sdl {

class DamageTracker {
public:
    static constexpr size_t kMaxRects = lm::DamageTracker::kMaxRects;

    void Update(const DrawList& list, const CanvasView& view) {
        tracker.Update(list, view);
        Convert(tracker.Rects(), rects);
        Convert(tracker.Bounds(), bounds);
    }
    void Invalidate() { tracker.Invalidate(); }

    bool Whole() const { return tracker.Whole(); }
    const std::vector<SDL_Rect>& Rects() const { return rects; }
    const std::vector<SDL_Rect>& Bounds() const { return bounds; }

    static SDL_Rect CommandBox(const DrawCmd& cmd, const CanvasView& view) {
        return ToSdl(lm::DamageTracker::CommandBox(cmd, view));
    }

private:
    static SDL_Rect ToSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }
    static void Convert(const std::vector<PixelRect>& from, std::vector<SDL_Rect>& to) {
        // Resizing the same vector reuses its storage between updates, and each element is then
        // overwritten.
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i)
            to[i] = ToSdl(from[i]);
    }

    lm::DamageTracker tracker;
    std::vector<SDL_Rect> rects, bounds;
};

}  // namespace lm::sdl
