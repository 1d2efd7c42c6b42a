#pragma once
// Finds what changed on screen between two frames so that a renderer which keeps its previous pixels
// redraws only there. Each command is summed up by its fingerprint and the pixel box it can touch; a
// command that appears, disappears or moves relative to the ones beneath it damages its box. Damage is
// merged into a few rectangles, and becomes a whole-frame redraw when most of the canvas changed.
#include <cstdint>
#include <vector>

#include "platform/CanvasView.h"
#include "platform/DrawList.h"

namespace lm {

// A rectangle of whole pixels, laid out as a backend's own rectangle types usually are.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Intersects(const PixelRect& o) const {
        return !Empty() && !o.Empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

class DamageTracker {
public:
    // Beyond this many rectangles a frame is cheaper redrawn whole than walked once per rectangle.
    static constexpr size_t kMaxRects = 24;

    // `maxRects`: how many separate rectangles a frame may keep before the nearest are merged. A backend
    // that clips once to all of them, rather than walking the list once per rectangle, can afford more.
    explicit DamageTracker(size_t maxRects = kMaxRects) : maxRects(maxRects) {}

    // Compares `list`, drawn through `view`, with the frame before. After it, Whole() or Rects() say
    // what to redraw and Bounds() holds each command's pixel box (empty for clips and hidden commands).
    void Update(const DrawList& list, const CanvasView& view);
    // The next frame is redrawn whole (the pixels beneath were lost or are not to be trusted).
    void Invalidate() { valid = false; }
    // After Update: areas a backend knows its own pixels to be out of date in (where it placed a copy
    // otherwise than the commands would), redrawn too.
    void AddAreas(const std::vector<PixelRect>& areas, const DrawList& list);

    bool Whole() const { return whole; }
    const std::vector<PixelRect>& Rects() const { return rects; }
    const std::vector<PixelRect>& Bounds() const { return bounds; }
    // Each command's key, what it draws and where (0 for clips and hidden commands): equal keys over a
    // run of commands mean equal pixels there.
    const std::vector<uint64_t>& Keys() const { return keys; }

    // The pixel box a shape, picture or text command can touch, before any clip: its own box, its
    // shadow, its feathered rim and the slack of pixel rounding.
    static PixelRect CommandBox(const DrawCmd& cmd, const CanvasView& view);

private:
    struct Record {
        uint64_t key;  // fingerprint and box
        int index;     // position in its frame's list of records
    };
    void Compare();
    void AddDamage(const PixelRect& r);
    void MergeRects();
    void WidenOverPictures(const DrawList& list);
    static int64_t Area(const PixelRect& r) { return int64_t(r.w) * r.h; }

    size_t maxRects;
    bool valid = false;
    bool whole = true;
    CanvasView lastView;
    PixelRect canvas{0, 0, 0, 0};
    std::vector<PixelRect> bounds;
    std::vector<uint64_t> keys;
    std::vector<PixelRect> rects;
    // This frame's and the last frame's drawn commands in drawing order, and the last frame's sorted
    // by key for matching.
    std::vector<Record> current, previous, previousByKey;
    std::vector<PixelRect> currentBoxes, previousBoxes;
    std::vector<char> matched;
    std::vector<PixelRect> clipStack;
};

}  // namespace lm
