#pragma once
// The island home overlay drawn by code: currency bar and identity on top, the entry buttons down the
// sides, the island and home button rows at the bottom, and the menu, second menu, settings, social
// popup, rating prompt, name change and booster inventory windows above the map.
#include "platform/Scene.h"

namespace home_island_layout {

// Builds the overlay under `raiz` ("HomeIsland") and adds its window controllers (rating prompt, name
// change) to the screen.
lm::Node* Construye(lm::Scene& escena, lm::Node* raiz);
// The overlay's pieces the social home shares: the bar of currencies and identity ("barraSuperior") and
// the settings window ("ajustes").
void BarraSuperior(lm::Node* raiz);
void Ajustes(lm::Node* raiz);

}  // namespace home_island_layout
