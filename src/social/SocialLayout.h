#pragma once
// The social screen's node tree and its controllers (the screen and its windows).
#include "platform/Scene.h"

namespace social_layout {

void Construye(lm::Scene& escena);

}  // namespace social_layout
