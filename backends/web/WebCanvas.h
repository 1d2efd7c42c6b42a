#pragma once
// The draw list handed to the page's canvas drawer (page.js) as one typed array: a header (bars, sky,
// where the canvas sits in the page's pixels, and the damage areas to redraw) and the commands that
// touch those areas, flattened into numbers (colours already shaded for pressed and disabled buttons),
// each with its pixel box; texts as a table of (address, length) into wasm memory, read lazily.
// The page keeps its pixels between frames, so only what changed since the last frame is redrawn.
#include <cstdint>
#include <string>
#include <vector>

#include "backends/web/WebBackdrop.h"
#include "backends/web/WebMovedGroups.h"
#include "platform/CanvasView.h"
#include "platform/DamageTracker.h"
#include "platform/DrawList.h"

namespace lm::web {

class WebCanvas {
public:
    // Encodes `list` for a canvas of `pixelWidth` x `pixelHeight`; the buffers stay valid until the
    // next Encode.
    void Encode(const DrawList& list, int pixelWidth, int pixelHeight);
    // Encodes and hands the frame to the page.
    void Present(const DrawList& list);
    // The page's pixels cannot be trusted (a frame it did not draw, a picture that arrived): the next
    // frame is drawn whole.
    void Invalidate() {
        damage.Invalidate();
        backdrop.Forget();
        moved.Forget();
    }
    // The page says whether it holds the bitmap the frame asked it for.
    void Held(bool holds) { backdrop.Held(holds, plan); }
    const WebBackdrop& Backdrop() const { return backdrop; }
    const WebBackdrop::Plan& BackdropPlan() const { return plan; }

    const std::vector<float>& Numbers() const { return numbers; }
    // Pairs of (address, byte length) of UTF-8 texts in wasm memory, indexed by the numbers.
    const std::vector<uint32_t>& Texts() const { return texts; }
    const DamageTracker& Damage() const { return damage; }
    // Of the page's pixels, the share the last frame redrew (1 when whole).
    double DamagedShare() const;

    // Command codes shared with page.js.
    // kBackdrop: mode (1 draw the kept bitmap, 2 keep the canvas as it), key (two 24-bit halves).
    // kMoved: key (two halves), box at rest (4), shift in pixels (2), then how many numbers follow that
    // are the group's commands (all of them, for making its bitmap).
    enum Code : int {
        kShape = 1,
        kPicture = 2,
        kText = 3,
        kClipPush = 4,
        kClipPop = 5,
        kBackdrop = 6,
        kMoved = 7
    };

private:
    void EncodeHeader(const CanvasView& view);
    bool Drawn(size_t index) const;
    void EncodeCommand(const DrawCmd& cmd, size_t index);
    void EncodeBackdrop();
    // Encodes the moved group `run` if it touches what is redrawn; says the index after it.
    size_t EncodeMoved(const DrawList& list, const WebMovedGroups::Run& run);
    void EncodeShape(const DrawCmd& cmd, const PixelRect& box);
    void EncodeText(const DrawCmd& cmd, const PixelRect& box);
    void Put(float v) { numbers.push_back(v); }
    void PutColor(Color c);
    void PutRect(const PixelRect& r);
    void PutBox(const DrawCmd& cmd);         // transform (6) and size (2)
    float PutText(const std::string& text);  // the text's index in the table

    // The page clips once to all the areas, so many small ones far apart (the daubs over three cards, the
    // score) cost less kept apart than merged into a box over the cards between them.
    static constexpr size_t kMaxAreas = 128;
    DamageTracker damage{kMaxAreas};
    WebBackdrop backdrop;
    WebMovedGroups moved;
    WebBackdrop::Plan plan;
    CanvasView lastView;
    std::vector<float> numbers;
    std::vector<uint32_t> texts;
};

}  // namespace lm::web
