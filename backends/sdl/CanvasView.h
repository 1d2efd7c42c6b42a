#pragma once
// The canvas's place in the window: the same fitting the web front end uses.
#include "platform/CanvasView.h"

namespace lm::sdl {
using lm::CanvasView;
}  // namespace lm::sdl
