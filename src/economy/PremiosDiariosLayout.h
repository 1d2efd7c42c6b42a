#pragma once
// The daily prizes on the island home: the daily bonus pop-up ("ventanaDaily"), the daily chest's button
// with its countdown, the chest's panel of four video rewards ("dailyChestScreen") and its after-screen
// ("afterAdScreen"). `AgregaAIsla` builds them under the overlay and adds their controllers, DailyReward
// and DailyChest.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class HomeIslandManager;

namespace premios_diarios_layout {

void AgregaAIsla(lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home);
// The daily bonus pop-up on the home layout screen ("HomeLayout"), at its root.
void AgregaAHomeLayout(lm::Scene& escena);
// The three looks of a reward button: 0 unlocked, 1 collected, 2 locked.
void PonAspecto(lm::Node* boton, int aspecto);
// The amount shown by a part of the after-screen (its child "cantidad").
void PonCantidad(lm::Node* parte, const std::string& texto);

}  // namespace premios_diarios_layout
