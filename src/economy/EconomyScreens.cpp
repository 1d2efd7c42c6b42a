#include "economy/EconomyScreens.h"

#include "backend/ScreenNames.h"
#include "economy/MiniGameLayout.h"
#include "economy/RouletteLayout.h"

void RegisterEconomyScreens() {
    screens::Register(screens::kRuleta, [](lm::Scene& s) { roulette_layout::Construye(s); });
    screens::Register(screens::kBingoMiniGame, [](lm::Scene& s) { minigame_layout::Construye(s); });
}
