#include "platform/DamageTracker.h"

#include <algorithm>
#include <cmath>

namespace lm {

namespace {

// Pixels added around every box: the feathered rim reaches half a pixel out, cached pictures carry two
// pixels of margin, and copies are placed on whole pixels.
constexpr int kSlack = 3;
// Rectangles this close are merged when that adds little area: one pass over the list instead of two.
constexpr int kNear = 8;
// Above this share of the canvas a whole redraw costs about the same and is simpler.
constexpr double kWholeShare = 0.5;
// More separate changes than this in one frame (a new screen) are not worth sorting out.
constexpr size_t kMaxRawRects = 256;

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Near(const PixelRect& a, const PixelRect& b) {
    return a.x - kNear < b.x + b.w && b.x - kNear < a.x + a.w && a.y - kNear < b.y + b.h &&
           b.y - kNear < a.y + a.h;
}

// The pixel box around a local rectangle `lo`..`hi` mapped by `t`.
PixelRect PixelBox(const Affine& t, Vec2 lo, Vec2 hi) {
    const Vec2 corners[4] = {t.Apply(lo), t.Apply({hi.x, lo.y}), t.Apply(hi), t.Apply({lo.x, hi.y})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return {};
    // Far outside any picture: clamped so the integers cannot overflow.
    constexpr float kFar = 1 << 20;
    x0 = std::clamp(x0, -kFar, kFar);
    x1 = std::clamp(x1, -kFar, kFar);
    y0 = std::clamp(y0, -kFar, kFar);
    y1 = std::clamp(y1, -kFar, kFar);
    const int left = int(std::floor(x0)) - kSlack, top = int(std::floor(y0)) - kSlack;
    return {left, top, int(std::ceil(x1)) + kSlack - left, int(std::ceil(y1)) + kSlack - top};
}

void Include(Vec2& lo, Vec2& hi, Vec2 a, Vec2 b) {
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
}

}  // namespace

PixelRect DamageTracker::CommandBox(const DrawCmd& cmd, const CanvasView& view) {
    const Affine toPixels = view.CanvasToPixels() * cmd.transform;
    Vec2 lo = cmd.size * -0.5f, hi = cmd.size * 0.5f;
    if (cmd.type == DrawCmd::Type::Text) {
        // Runs may reach past the box (a long word) and are centred on their measured span, which
        // hinting and outlines widen a little.
        const float lineFallback = cmd.fontSize * 1.5f;
        for (const TextLine& line : cmd.lines) {
            const Vec2 from = lo + line.origin;
            Include(lo, hi, from, from + Vec2{line.width, line.height > 0 ? line.height : lineFallback});
        }
        const float margin = std::max(cmd.outlineWidthText, 0.f) + cmd.fontSize * 0.25f;
        lo = lo - Vec2{margin, margin};
        hi = hi + Vec2{margin, margin};
        return PixelBox(toPixels, lo, hi);
    }
    const float pixelScale = std::sqrt(std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    const bool shadowed = cmd.shadowSize > 0 && cmd.shadowColor.a > 0;
    const float reach = shadowed ? cmd.shadowSize + (pixelScale > 0 ? 2 / pixelScale : 0) : 0;
    // A circle under one scale turns within its own upright box (its shadow's offset turns with it).
    const bool round = cmd.type == DrawCmd::Type::Shape && cmd.size.x == cmd.size.y &&
                       (cmd.shape == Shape::Ellipse || cmd.shape == Shape::Ring);
    const bool evenScale = std::fabs(toPixels.a - toPixels.d) <= 1e-3f * pixelScale &&
                           std::fabs(toPixels.b + toPixels.c) <= 1e-3f * pixelScale;
    if (round && evenScale) {
        const float grow = shadowed ? reach + cmd.shadowOffset.Length() : 0;
        const Affine upright{pixelScale, 0, 0, pixelScale, toPixels.tx, toPixels.ty};
        return PixelBox(upright, lo - Vec2{grow, grow}, hi + Vec2{grow, grow});
    }
    if (shadowed)
        Include(lo, hi, lo + cmd.shadowOffset - Vec2{reach, reach},
                hi + cmd.shadowOffset + Vec2{reach, reach});
    return PixelBox(toPixels, lo, hi);
}

void DamageTracker::Update(const DrawList& list, const CanvasView& view) {
    canvas = {view.Left(), view.Top(), view.Right() - view.Left(), view.Bottom() - view.Top()};
    whole = !valid || view.scale != lastView.scale || view.offset.x != lastView.offset.x ||
            view.offset.y != lastView.offset.y || view.pixelWidth != lastView.pixelWidth ||
            view.pixelHeight != lastView.pixelHeight;
    lastView = view;
    valid = true;

    // Each drawn command's box inside its clips, and its key: what it draws and where.
    bounds.assign(list.commands.size(), PixelRect{});
    keys.assign(list.commands.size(), 0);
    current.clear();
    currentBoxes.clear();
    clipStack.assign(1, canvas);
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCmd& cmd = list.commands[i];
        if (cmd.type == DrawCmd::Type::ClipPush) {
            // The same whole-pixel rectangle the renderer clips to.
            const Vec2 p0 = view.ToPixels({cmd.clip.x, cmd.clip.y});
            const Vec2 p1 = view.ToPixels({cmd.clip.x + cmd.clip.w, cmd.clip.y + cmd.clip.h});
            const int x0 = int(std::floor(p0.x)), y0 = int(std::floor(p0.y));
            const PixelRect r{x0, y0, int(std::ceil(p1.x)) - x0, int(std::ceil(p1.y)) - y0};
            clipStack.push_back(Intersect(r, clipStack.back()));
            continue;
        }
        if (cmd.type == DrawCmd::Type::ClipPop) {
            if (clipStack.size() > 1) clipStack.pop_back();
            continue;
        }
        const PixelRect box = Intersect(CommandBox(cmd, view), clipStack.back());
        if (box.w <= 0 || box.h <= 0) continue;
        bounds[i] = box;
        uint64_t key = cmd.Fingerprint();
        for (int v : {box.x, box.y, box.w, box.h})
            key = (key ^ uint32_t(v)) * 0x100000001B3ull;
        keys[i] = key;
        current.push_back({key, int(current.size())});
        currentBoxes.push_back(box);
    }

    rects.clear();
    if (!whole) Compare();
    if (!whole) MergeRects();
    if (!whole) WidenOverPictures(list);

    previous.swap(current);
    previousBoxes.swap(currentBoxes);
    previousByKey = previous;
    std::sort(previousByKey.begin(), previousByKey.end(), [](const Record& a, const Record& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
}

void DamageTracker::AddAreas(const std::vector<PixelRect>& areas, const DrawList& list) {
    if (whole || areas.empty()) return;
    for (const PixelRect& r : areas)
        AddDamage(r);
    if (!whole) MergeRects();
    if (!whole) WidenOverPictures(list);
    if (whole) rects.clear();
}

void DamageTracker::Compare() {
    matched.assign(previous.size(), 0);
    int highest = -1;  // the latest earlier position matched so far, for spotting reordered commands
    for (size_t i = 0; i < current.size() && !whole; ++i) {
        const Record& now = current[i];
        auto it = std::lower_bound(previousByKey.begin(), previousByKey.end(), now.key,
                                   [](const Record& r, uint64_t key) { return r.key < key; });
        int before = -1;
        for (; it != previousByKey.end() && it->key == now.key; ++it) {
            if (!matched[size_t(it->index)]) {
                before = it->index;
                break;
            }
        }
        if (before < 0) {
            AddDamage(currentBoxes[i]);  // new, or changed
            continue;
        }
        matched[size_t(before)] = 1;
        // Unchanged but now above something it was beneath: where they overlap the order changed.
        if (before < highest) {
            AddDamage(currentBoxes[i]);
        } else {
            highest = before;
        }
    }
    for (size_t i = 0; i < previous.size() && !whole; ++i) {
        if (!matched[i]) AddDamage(previousBoxes[i]);  // gone, or moved away
    }
}

void DamageTracker::WidenOverPictures(const DrawList& list) {
    // A backend may cut a scaled picture to the clip by rescaling its source (SDL does), which moves its
    // pixels slightly: a picture is therefore redrawn whole or not at all.
    for (bool widened = true; widened;) {
        widened = false;
        for (size_t i = 0; i < list.commands.size(); ++i) {
            if (list.commands[i].type != DrawCmd::Type::Picture || bounds[i].w <= 0) continue;
            for (PixelRect& r : rects) {
                if (!r.Intersects(bounds[i])) continue;
                const PixelRect both = Union(r, bounds[i]);
                if (both == r) continue;
                r = both;
                widened = true;
            }
        }
    }
}

void DamageTracker::AddDamage(const PixelRect& r) {
    const PixelRect inside = Intersect(r, canvas);
    if (inside.w <= 0 || inside.h <= 0) return;
    // The same box twice (an unchanged command that moved in the drawing order) need not be kept.
    if (!rects.empty() && rects.back() == inside) return;
    rects.push_back(inside);
    if (rects.size() > kMaxRawRects) whole = true;
}

void DamageTracker::MergeRects() {
    // Neighbours whose common box is hardly larger than the two of them become one.
    for (bool mergedAny = true; mergedAny;) {
        mergedAny = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (!Near(rects[i], rects[j])) continue;
                const PixelRect both = Union(rects[i], rects[j]);
                if (Area(both) > Area(rects[i]) + Area(rects[j])) continue;
                rects[i] = both;
                rects[j] = rects.back();
                rects.pop_back();
                mergedAny = true;
                --j;
            }
        }
    }
    // Then, while there are too many, the pair that grows least.
    while (rects.size() > maxRects) {
        size_t bestI = 0, bestJ = 1;
        int64_t bestGrowth = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t growth = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rects[bestI] = Union(rects[bestI], rects[bestJ]);
        rects[bestJ] = rects.back();
        rects.pop_back();
    }
    int64_t area = 0;
    for (const PixelRect& r : rects)
        area += Area(r);
    if (double(area) > kWholeShare * double(Area(canvas))) whole = true;
    if (whole) rects.clear();
}

}  // namespace lm
