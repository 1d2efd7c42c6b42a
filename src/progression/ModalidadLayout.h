#pragma once
// The card-choice screen drawn by code: casino backdrop, currency bar, the card-count choice (one, two or
// three cards, or the single card of a one-card casino), the mode panel, the waiting spinner and the
// tutorial overlays. Adds the screen's controllers.
#include "platform/Scene.h"

namespace modalidad_layout {

void Construye(lm::Scene& escena);

}  // namespace modalidad_layout
