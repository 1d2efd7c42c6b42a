#include "economy/EconomyScreens.h"

#include "backend/ScreenNames.h"
#include "economy/RouletteLayout.h"
#include "economy/SlotMachineLayout.h"

void RegisterEconomyScreens() {
    screens::Register(screens::kRuleta, [](lm::Scene& s) { roulette_layout::Construye(s); });
    screens::Register(screens::kTragaperras, [](lm::Scene& s) { slot_layout::Construye(s); });
}
