#include "backends/sdl/InteriorSpans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lm::sdl {

void InteriorSpans(const std::vector<Vec2>& convex, std::vector<SDL_Rect>& rows) {
    if (convex.size() < 3) return;
    float yMin = convex[0].y, yMax = convex[0].y;
    for (Vec2 p : convex) {
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    const int first = int(std::ceil(yMin)), last = int(std::floor(yMax));
    if (last - first < 2 || last - first > 16384) return;
    // Where each whole-pixel line y crosses the outline: the leftmost and rightmost crossing.
    thread_local std::vector<float> left, right;
    const size_t lines = size_t(last - first + 1);
    left.assign(lines, std::numeric_limits<float>::max());
    right.assign(lines, std::numeric_limits<float>::lowest());
    for (size_t i = 0; i < convex.size(); ++i) {
        const Vec2 a = convex[i], b = convex[(i + 1) % convex.size()];
        if (a.y == b.y) continue;
        const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        const float slope = (b.x - a.x) / (b.y - a.y);
        for (int y = int(std::ceil(lo)); y <= int(std::floor(hi)); ++y) {
            const float x = a.x + (float(y) - a.y) * slope;
            const size_t k = size_t(y - first);
            left[k] = std::min(left[k], x);
            right[k] = std::max(right[k], x);
        }
    }
    // The row between lines y and y + 1 is inside from the larger left end to the smaller right end
    // (a convex outline bulges out between the two lines, never in).
    for (size_t k = 0; k + 1 < lines; ++k) {
        if (left[k] > right[k] || left[k + 1] > right[k + 1]) continue;
        const int x0 = int(std::ceil(std::max(left[k], left[k + 1])));
        const int x1 = int(std::floor(std::min(right[k], right[k + 1])));
        if (x1 > x0) rows.push_back({x0, first + int(k), x1 - x0, 1});
    }
}

}  // namespace lm::sdl
