#pragma once
// The classic home screen ("Home"): the seasonal city, title and host (all three looks built, the
// controller shows one), the player's bar, the play button and the quick card choice, the drop-down menu,
// the free-coins prompt, the daily reward, the nine-page how-to-play tutorial and the pause menu that
// serves as its settings.
#include "platform/Node.h"
#include "platform/Scene.h"

namespace home_clasico_layout {

// Builds the screen's nodes and its controllers (HomeManager, PauseManager).
void Construye(lm::Scene& escena);

inline constexpr lm::Vec2 kInicioTutorial{0, -40};   // where each page waits to be shown
inline constexpr lm::Vec2 kFinTutorial{-1200, -40};  // where a page slides to once read

}  // namespace home_clasico_layout
