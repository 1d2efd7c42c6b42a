/*
 * Builds point lists for rounded boxes and ellipses centred on the origin and cuts linear or
 * radial fills out of them. A caller picks a segment count from the radius in pixels, builds an
 * outline with it, and can pass that outline to a fill function, which returns a new list and
 * leaves its input unchanged. A linear fill is a single half-plane cut, while a radial fill orders
 * the outline's points by angle and closes the sector with two ray hits. Nothing is kept between
 * calls.
 */
#include "backends/sdl/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lm::sdl {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -450 gives -90,
// then 270.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    return d < 0 ? d + 360 : d;
}

// Where the ray from the origin at `degrees` leaves convex `poly`.
Vec2 RayExit(const std::vector<Vec2>& poly, float degrees) {
    const Vec2 u{std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
    float best = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 p = poly[i];
        const Vec2 e = poly[(i + 1) % poly.size()] - p;
        // Solves u * s = p + e * t, with t the place along the edge and s the distance along the
        // ray. An edge parallel to the ray has no single solution and is skipped.
        const float denom = Cross(u, e);
        if (std::fabs(denom) < 1e-9f) continue;
        const float t = Cross(p, u) / denom;
        const float s = Cross(p, e) / denom;
        // The slack in t lets a ray through a corner still hit an edge despite rounding. Without a
        // hit, best stays 0 and the result is the origin.
        if (t >= -1e-4f && t <= 1 + 1e-4f && s > best) best = s;
    }
    return u * best;
}

}  // namespace

// Enough points that no chord strays more than a quarter pixel from the true curve:
// a circle of radius r needs about pi * sqrt(2 r) of them.
int CornerSegments(float radiusPixels) {
    // A quarter of the full circle's count: radius 32 gives pi * 8 / 4 = 6.28, so 7 segments.
    return std::clamp(
        int(std::ceil(std::numbers::pi_v<float> * std::sqrt(2 * std::max(radiusPixels, 0.f)) / 4)), 1, 40);
}

int EllipseSegments(float radiusPixels) {
    return std::clamp(int(std::ceil(std::numbers::pi_v<float> * std::sqrt(2 * std::max(radiusPixels, 0.f)))),
                      16, 160);
}

std::vector<Vec2> RoundedRectOutline(Vec2 size, float radius, int segments) {
    const float hw = std::max(size.x, 0.f) / 2, hh = std::max(size.y, 0.f) / 2;
    radius = std::clamp(radius, 0.f, std::min(hw, hh));
    segments = std::max(segments, 1);
    std::vector<Vec2> out;
    out.reserve(4 * (segments + 1));
    // Corners in clockwise order: top-left (180..270), top-right, bottom-right, bottom-left.
    const Vec2 centres[4] = {{-hw + radius, -hh + radius},
                             {hw - radius, -hh + radius},
                             {hw - radius, hh - radius},
                             {-hw + radius, hh - radius}};
    for (int corner = 0; corner < 4; ++corner) {
        const float from = 180.f + 90.f * corner;
        // With radius 0 a corner's points coincide but are still all written, so the point count
        // depends on segments alone.
        for (int k = 0; k <= segments; ++k) {
            const float a = (from + 90.f * k / segments) * kDegToRad;
            out.push_back(centres[corner] + Vec2{std::cos(a), std::sin(a)} * radius);
        }
    }
    return out;
}

// Uses the ellipse's polar form, so degrees is the true direction, unlike the parameter angle in
// EllipseOutline. Radii 20 and 10 at 45 degrees give about (8.9, 8.9), where the outline's formula
// would give (14.1, 7.1). Zero radii give the centre.
Vec2 EllipsePoint(Vec2 radii, float degrees) {
    const float a = degrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    const float denom = std::sqrt(radii.y * c * radii.y * c + radii.x * s * radii.x * s);
    const float r = denom > 1e-9f ? radii.x * radii.y / denom : 0;
    return {c * r, s * r};
}

std::vector<Vec2> EllipseOutline(Vec2 radii, int count) {
    count = std::max(count, 3);
    std::vector<Vec2> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * i / count;
        out.push_back({std::cos(a) * radii.x, std::sin(a) * radii.y});
    }
    return out;
}

std::vector<Vec2> ClipHalfPlane(const std::vector<Vec2>& poly, Vec2 normal, float limit) {
    std::vector<Vec2> out;
    if (poly.empty()) return out;
    out.reserve(poly.size() + 2);
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float da = normal.x * a.x + normal.y * a.y - limit;
        const float db = normal.x * b.x + normal.y * b.y - limit;
        if (da <= 0) out.push_back(a);
        // The strict signs keep a point lying exactly on the line from being added a second time
        // as a crossing. With da = -3 and db = 1 the cut falls at 3 / 4 of the way from a to b.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(Lerp(a, b, da / (da - db)));
    }
    return out;
}

std::vector<Vec2> LinearFill(const std::vector<Vec2>& poly, Vec2 size, FillMethod method, float amount,
                             int origin) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (method == FillMethod::Horizontal) {
        // For width 100 and amount 0.3, the edge is -20 and x <= -20 is kept; origin 1 negates
        // both normal and limit to keep x >= 20.
        const float edge = -size.x / 2 + amount * size.x;
        return origin == 1 ? ClipHalfPlane(poly, {-1, 0}, -(size.x / 2 - amount * size.x))
                           : ClipHalfPlane(poly, {1, 0}, edge);
    }
    // Vertical: origin 0 fills from the bottom up, 1 from the top down.
    if (origin == 1) return ClipHalfPlane(poly, {0, 1}, -size.y / 2 + amount * size.y);
    return ClipHalfPlane(poly, {0, -1}, -(size.y / 2 - amount * size.y));
}

RadialSweep RadialSweep::For(float amount, int origin, bool clockwise) {
    static constexpr float kStarts[4] = {-90, 0, 90, 180};  // top, right, bottom, left
    RadialSweep sweep;
    sweep.startDegrees = kStarts[std::clamp(origin, 0, 3)];
    sweep.sweepDegrees = 360 * std::clamp(amount, 0.f, 1.f) * (clockwise ? 1 : -1);
    return sweep;
}

std::vector<Vec2> RadialFill(const std::vector<Vec2>& poly, const RadialSweep& sweep) {
    const float extent = std::fabs(sweep.sweepDegrees);
    const bool clockwise = sweep.sweepDegrees >= 0;
    struct Item {
        float rel;
        Vec2 p;
    };
    std::vector<Item> items;
    items.reserve(poly.size() + 2);
    for (Vec2 p : poly) {
        const float angle = std::atan2(p.y, p.x) / kDegToRad;
        // Measures the angle from the start ray in the direction of the sweep, so sorting works
        // across the jump of atan2 at 180 degrees.
        const float rel = WrapDegrees(clockwise ? angle - sweep.startDegrees : sweep.startDegrees - angle);
        // Points on either ray are left out because RayExit supplies them. A 90 degree sweep keeps
        // a point at rel 45 and drops one at 135; a zero sweep keeps none.
        if (rel > 1e-3f && rel < extent - 1e-3f) items.push_back({rel, p});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.rel < b.rel; });
    std::vector<Vec2> out;
    out.reserve(items.size() + 3);
    out.push_back({0, 0});
    out.push_back(RayExit(poly, sweep.startDegrees));
    for (const Item& item : items)
        out.push_back(item.p);
    out.push_back(RayExit(poly, sweep.startDegrees + sweep.sweepDegrees));
    return out;
}

}  // namespace lm::sdl
