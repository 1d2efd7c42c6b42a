#include "backends/web/WebMovedGroups.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/web/WebHash.h"

namespace lm::web {

namespace {

// Places computed through a tree of transforms differ in their last bits from frame to frame: they are
// compared to a 64th of a canvas unit.
int64_t Quantized(float v) {
    return int64_t(std::llround(double(v) * 64));
}

bool Same(Vec2 a, Vec2 b) {
    return Quantized(a.x) == Quantized(b.x) && Quantized(a.y) == Quantized(b.y);
}

}  // namespace

void WebMovedGroups::Collect(const DrawList& list, const DamageTracker& damage) {
    earlier.swap(before);
    before.swap(now);
    now.clear();
    size_t depth = 0;
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCmd& cmd = list.commands[i];
        if (cmd.type == DrawCmd::Type::ClipPush) {
            ++depth;
        } else if (cmd.type == DrawCmd::Type::ClipPop) {
            if (depth > 0) --depth;
        } else if (damage.Keys()[i] != 0) {
            now.push_back(
                {i, cmd.FingerprintBesidesPlace(), {cmd.transform.tx, cmd.transform.ty}, depth == 0});
        }
    }
}

uint64_t WebMovedGroups::Content(size_t from, size_t count) const {
    uint64_t h = 0xcbf29ce484222325ull;
    const Vec2 origin = now[from].place;
    for (size_t i = from; i < from + count; ++i) {
        h = Mix(h, now[i].shape);
        h = Mix(h, uint64_t(Quantized(now[i].place.x - origin.x)));
        h = Mix(h, uint64_t(Quantized(now[i].place.y - origin.y)));
    }
    return h;
}

// The drawn command `i` moved by `delta` since the frame before, a step of a shake: far enough, not
// too far, and back against the step it made the frame before.
bool WebMovedGroups::Shaking(size_t i, Vec2 delta) const {
    const Vec2 last = before[i].place - earlier[i].place;
    const float step = delta.Length(), lastStep = last.Length();
    return step >= kMinStep && lastStep >= kMinStep && std::fabs(delta.x) <= kMaxStep &&
           std::fabs(delta.y) <= kMaxStep && delta.x * last.x + delta.y * last.y < 0;
}

// The drawn command `i` is the one of the frame before, moved by `delta`, outside any clip.
bool WebMovedGroups::MovedAlike(size_t i, Vec2 delta) const {
    return i < now.size() && i < before.size() && !taken[i] && now[i].topLevel &&
           now[i].shape == before[i].shape && Same(now[i].place - before[i].place, delta);
}

const std::vector<WebMovedGroups::Run>& WebMovedGroups::Find(const DrawList& list,
                                                             const DamageTracker& damage,
                                                             const CanvasView& view) {
    Collect(list, damage);
    runs.clear();
    ended.clear();
    taken.assign(now.size(), 0);
    std::vector<Group> kept;
    // The groups of the last frame, while their commands are the same besides their place and near
    // where they rested.
    const bool sameCanvas = view.scale == lastScale;
    lastScale = view.scale;
    for (const Group& g : groups)
        if (!sameCanvas || !Continue(g, damage, view, kept)) ended.push_back(g.drawn);
    // New groups: commands that shook alike since the frame before.
    if (now.size() == before.size() && now.size() == earlier.size()) {
        for (size_t i = 0; i < now.size(); ++i) {
            const Vec2 delta = now[i].place - before[i].place;
            if (!Shaking(i, delta) || !MovedAlike(i, delta)) continue;
            size_t count = 1;
            while (MovedAlike(i + count, delta))
                ++count;
            if (count >= kMinCommands) Start(i, count, damage, view, kept);
            i += count - 1;
        }
    }
    groups.swap(kept);
    while (groups.size() > kMaxGroups) {
        ended.push_back(groups.back().drawn);
        groups.pop_back();
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    return runs;
}

bool WebMovedGroups::Continue(Group g, const DamageTracker& damage, const CanvasView& view,
                              std::vector<Group>& kept) {
    const size_t from = g.firstSeen;
    if (from + g.count > now.size()) return false;
    for (size_t i = from; i < from + g.count; ++i)
        if (taken[i] || !now[i].topLevel) return false;
    if (Content(from, g.count) != g.content) return false;
    std::fill(taken.begin() + long(from), taken.begin() + long(from + g.count), 1);
    // Back at rest, or sliding away: drawn as it is from now on.
    const Vec2 moved = now[from].place - g.rest;
    if (Same(moved, {0, 0}) || std::fabs(moved.x) > kMaxShift || std::fabs(moved.y) > kMaxShift ||
        ++g.frames > kMaxFrames)
        return false;
    AddRun(g, damage, view);
    kept.push_back(g);
    return true;
}

void WebMovedGroups::Start(size_t from, size_t count, const DamageTracker& damage, const CanvasView& view,
                           std::vector<Group>& kept) {
    // Its rest: where it was before its first step (a shake then comes back there).
    Group g{Content(from, count), earlier[from].place, from, count, {}};
    std::fill(taken.begin() + long(from), taken.begin() + long(from + count), 1);
    AddRun(g, damage, view);
    kept.push_back(g);
}

void WebMovedGroups::AddRun(Group& g, const DamageTracker& damage, const CanvasView& view) {
    Run run;
    run.first = now[g.firstSeen].index;
    run.last = now[g.firstSeen + g.count - 1].index;
    run.shift = (now[g.firstSeen].place - g.rest) * view.scale;
    // The box at rest: the boxes now, moved back, widened to whole pixels.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = g.firstSeen; i < g.firstSeen + g.count; ++i) {
        const PixelRect& b = damage.Bounds()[now[i].index];
        x0 = std::min(x0, float(b.x));
        y0 = std::min(y0, float(b.y));
        x1 = std::max(x1, float(b.x + b.w));
        y1 = std::max(y1, float(b.y + b.h));
    }
    const int left = int(std::floor(x0 - run.shift.x)) - 1, top = int(std::floor(y0 - run.shift.y)) - 1;
    run.rest = {left, top, int(std::ceil(x1 - run.shift.x)) + 1 - left,
                int(std::ceil(y1 - run.shift.y)) + 1 - top};
    // The page places the copy on whole pixels.
    g.drawn = {run.rest.x + int(std::lround(run.shift.x)), run.rest.y + int(std::lround(run.shift.y)),
               run.rest.w, run.rest.h};
    uint64_t key = Mix(g.content, Bits(g.rest.x) << 32 | Bits(g.rest.y));
    for (float v : {view.scale, view.offset.x, view.offset.y})
        key = Mix(key, Bits(v));
    key &= kKeyMask;
    run.key = key ? key : 1;
    runs.push_back(run);
}

}  // namespace lm::web
