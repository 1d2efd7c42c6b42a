#pragma once
// The social home "HomeLayout" drawn by code: the overlay's currency bar on top, the daily prize and
// menu buttons, the daily-game card, the two challenge cards, the card that finds a rival, the weekly
// ranking list, and the buttons to the shop, rankings, friends and island along the bottom; the menu,
// settings and challenge windows above.
#include "platform/Scene.h"

namespace home_layout_screen {

void Construye(lm::Scene& escena);

}  // namespace home_layout_screen
