#pragma once
// The still part of a frame, kept by the page as one bitmap while it does not change. A window that
// fades or slides in, or a panel animating over the cards, changes commands over most of the canvas, so
// the whole canvas is redrawn; the commands beneath the first one that changed are the same as the frame
// before, so the page copies their pixels from the bitmap and draws only the rest command by command.
//
// The commands beneath the split are summed up by their keys (what they draw and where) and the
// canvas's place: equal keys mean equal pixels, so the bitmap stands for them until one of them changes,
// the canvas is resized or the page's pixels cannot be trusted (a picture arrived).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CanvasView.h"
#include "platform/DamageTracker.h"
#include "platform/DrawList.h"

namespace lm::web {

class WebBackdrop {
public:
    // Fewer still commands than this beneath the first change are drawn as they are: a copy of the
    // whole canvas costs about as much as drawing them.
    static constexpr size_t kMinCommands = 40;
    // Keys are handed to the page in two floats of 24 bits each, exact in a float.
    static constexpr uint64_t kKeyMask = (uint64_t(1) << 48) - 1;

    enum class Mode {
        None,  // the frame is drawn command by command
        Draw,  // the page holds the bitmap: it is drawn instead of the commands beneath `split`
        Keep,  // the commands beneath `split` are drawn; the page then keeps the canvas as the bitmap
    };
    struct Plan {
        Mode mode = Mode::None;
        size_t split = 0;  // the first command above the bitmap
        uint64_t key = 0;
    };

    // What to do for the frame `list`, after `damage` was updated with it.
    Plan Next(const DrawList& list, const DamageTracker& damage, const CanvasView& view);
    // The page says whether it now holds the bitmap `plan` named.
    void Held(bool holds, const Plan& plan);
    // The page's bitmap can no longer be trusted.
    void Forget() { held = {}; }

    // Of the drawn commands, how many at the start are those of the frame before, in the same order.
    size_t StillCommands() const { return still; }
    // The list index of the first drawn command unlike the frame before's there, or SIZE_MAX.
    size_t FirstChanged() const { return still < drawn.size() ? drawn[still].index : SIZE_MAX; }

private:
    struct Drawn {
        size_t index;  // in the frame's list
        uint64_t key;
    };
    void Collect(const DrawList& list, const DamageTracker& damage);
    uint64_t KeyBeneath(size_t drawnCount, const CanvasView& view) const;
    // The drawn commands beneath `split` (a command index), or -1 when it is inside a clip.
    long DrawnBeneath(size_t split) const;

    std::vector<Drawn> drawn, previous;
    // Per command index (and the end): outside every clip, so a bitmap may end just before it.
    std::vector<char> topLevel;
    size_t still = 0;
    Plan held;  // the bitmap the page holds (mode Draw), if any
};

}  // namespace lm::web
