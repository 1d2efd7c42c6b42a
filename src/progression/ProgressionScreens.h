#pragma once
// The progression screens: the island maps with their home overlay, the card choice and the results.
#include <functional>

#include "platform/Scene.h"

class HomeIslandManager;

// Runs on every island screen after the map and the overlay are built and before anything opens: the
// screens that own overlay windows (daily prize, daily missions, ranking prizes, invite) add them under
// the overlay's root node and fill the overlay's hooks.
// The setting LUMORA_CLASSIC_RESULTS=1 picks the classic results screen.
bool ResultadosClasicosPorEntorno();

using ExtensionIsla = std::function<void(lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home)>;

// The island scene names: the animated map's ("Isla1_3D", "Isla1_3D_Layout", "Isla2_3D", "Isla2_Layout",
// "Isla3_3D", "Isla3_Layout") and the plain map's ("Isla1", "Isla2", "Isla3").
// The match summary opens "ResultadosNew"; with `resultadosClasicos` that name shows the classic results
// screen ("Resultados" is always registered under its own name too).
void RegisterProgressionScreens(ExtensionIsla extension = {},
                                bool resultadosClasicos = ResultadosClasicosPorEntorno());
