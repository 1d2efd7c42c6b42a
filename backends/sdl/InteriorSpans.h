#pragma once
// The pixel rows lying wholly inside a convex polygon (pixel space): whole pixels only, so each row
// stops less than a pixel short of the edge. Filled with plain rectangle fills they cover an opaque shape's
// inside far faster than triangles do in SDL's software renderer; a thin feathered rim finishes the edge.
#include <SDL.h>

#include <vector>

#include "platform/Math.h"

namespace lm::sdl {

// Appends one rectangle (one pixel high) per row to `rows`, top to bottom.
void InteriorSpans(const std::vector<Vec2>& convex, std::vector<SDL_Rect>& rows);

}  // namespace lm::sdl
