#include "economy/EconomyScreens.h"

#include "backend/ScreenNames.h"
#include "economy/RouletteLayout.h"

void RegisterEconomyScreens() {
    screens::Register(screens::kRuleta, [](lm::Scene& s) { roulette_layout::Construye(s); });
}
