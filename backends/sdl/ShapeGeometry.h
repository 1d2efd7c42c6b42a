#pragma once
// Outlines of the shapes the renderer draws, in a command's local space (the box centred on 0,0, y
// down), and the fill masks cut out of them. Every outline runs clockwise on screen.
#include <vector>

#include "platform/Math.h"
#include "platform/Widgets.h"

namespace lm::sdl {

// How many segments a quarter circle of `radiusPixels` needs to look round.
int CornerSegments(float radiusPixels);
// How many points a whole ellipse whose larger radius is `radiusPixels` needs.
int EllipseSegments(float radiusPixels);

// A rectangle of `size` with corners of `radius` (clamped to half the shorter side); each corner has
// `segments` + 1 points, so two outlines built with the same `segments` match point for point.
std::vector<Vec2> RoundedRectOutline(Vec2 size, float radius, int segments);
// An ellipse with radii `radii`, `count` points starting at the right and going clockwise.
std::vector<Vec2> EllipseOutline(Vec2 radii, int count);
// The point of the ellipse with `radii` in the direction `degrees` from its centre (clockwise from the
// right).
Vec2 EllipsePoint(Vec2 radii, float degrees);

// The part of convex `poly` where dot(normal, p) <= limit.
std::vector<Vec2> ClipHalfPlane(const std::vector<Vec2>& poly, Vec2 normal, float limit);
// The part of convex `poly` (a box of `size`) left by a horizontal or vertical fill of `amount`.
std::vector<Vec2> LinearFill(const std::vector<Vec2>& poly, Vec2 size, FillMethod method, float amount,
                             int origin);

// Where a radial fill starts (degrees, clockwise from the right) and which way it turns.
struct RadialSweep {
    float startDegrees = -90;
    float sweepDegrees = 360;  // signed: positive turns clockwise on screen
    static RadialSweep For(float amount, int origin, bool clockwise);
    float AngleAt(float t) const { return startDegrees + sweepDegrees * t; }
};
// The sector of convex `poly` (which holds the origin) swept by `sweep`: the centre first, then the
// outline from the start ray to the end ray. Star-shaped around its first point.
std::vector<Vec2> RadialFill(const std::vector<Vec2>& poly, const RadialSweep& sweep);

}  // namespace lm::sdl
