/*
 * Chooses for each frame between drawing the held bitmap, making a new one and drawing every
 * command. Next first has Collect line up this frame's nonzero damage keys with the last frame's,
 * then tries the held bitmap, and only then looks for a new split. A Keep plan turns into Draw for
 * later frames once Held confirms it. Keys are read by command index, so the damage tracker must
 * already be updated with the same list.
 */
#include "backends/web/WebBackdrop.h"

#include "backends/web/WebHash.h"

namespace lm::web {

void WebBackdrop::Collect(const DrawList& list, const DamageTracker& damage) {
    previous.swap(drawn);
    drawn.clear();
    topLevel.assign(list.commands.size() + 1, 0);
    size_t depth = 0;
    for (size_t i = 0; i < list.commands.size(); ++i) {
        topLevel[i] = depth == 0;
        const DrawCmd::Type type = list.commands[i].type;
        if (type == DrawCmd::Type::ClipPush) {
            ++depth;
        } else if (type == DrawCmd::Type::ClipPop) {
            if (depth > 0) --depth;
        } else if (damage.Keys()[i] != 0) {
            drawn.push_back({i, damage.Keys()[i]});
        }
    }
    topLevel.back() = depth == 0;
    still = 0;
    // Keys are compared position by position: 5, 7, 9 after 5, 7, 8 gives 2, and an inserted
    // command ends the run there.
    while (still < drawn.size() && still < previous.size() && drawn[still].key == previous[still].key)
        ++still;
}

uint64_t WebBackdrop::KeyBeneath(size_t drawnCount, const CanvasView& view) const {
    uint64_t h = 0xcbf29ce484222325ull;
    for (float v : {view.scale, view.offset.x, view.offset.y})
        h = Mix(h, Bits(v));
    h = Mix(h, uint64_t(view.pixelWidth) << 32 | uint32_t(view.pixelHeight));
    for (size_t i = 0; i < drawnCount; ++i)
        h = Mix(h, drawn[i].key);
    h &= kKeyMask;
    // Zero becomes 1, so a computed key is never 0.
    return h ? h : 1;
}

long WebBackdrop::DrawnBeneath(size_t split) const {
    if (split >= topLevel.size() || !topLevel[split]) return -1;
    size_t count = 0;
    while (count < drawn.size() && drawn[count].index < split)
        ++count;
    return long(count);
}

WebBackdrop::Plan WebBackdrop::Next(const DrawList& list, const DamageTracker& damage,
                                    const CanvasView& view) {
    Collect(list, damage);
    // The bitmap the page holds, while what lies beneath its split is unchanged.
    if (held.mode == Mode::Draw) {
        const long beneath = DrawnBeneath(held.split);
        if (beneath >= 0 && KeyBeneath(size_t(beneath), view) == held.key) return held;
    }
    // A new one from a frame drawn whole, where the canvas then holds the still commands freshly drawn
    // everywhere; it ends before the first command that changed, outside any clip.
    Plan plan;
    if (!damage.Whole()) return plan;
    size_t end = still < drawn.size() ? drawn[still].index : list.commands.size();
    // With a clip pushed at 3 and the change at 5, this backs up to 3. Index 0 is always top
    // level, so the walk ends and DrawnBeneath cannot return -1 below.
    while (end > 0 && !topLevel[end])
        --end;
    const size_t count = size_t(DrawnBeneath(end));
    if (count < kMinCommands) return plan;
    plan.mode = Mode::Keep;
    plan.split = end;
    plan.key = KeyBeneath(count, view);
    return plan;
}

void WebBackdrop::Held(bool holds, const Plan& plan) {
    if (!holds || plan.mode == Mode::None)
        held = {};
    else
        held = {Mode::Draw, plan.split, plan.key};
}

}  // namespace lm::web
