#pragma once
// The nodes of a ranking scene and its controllers.
#include "platform/Scene.h"

namespace ranking_layout {

void Construye(lm::Scene& escena);

}  // namespace ranking_layout
