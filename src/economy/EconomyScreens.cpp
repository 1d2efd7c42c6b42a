#include "economy/EconomyScreens.h"

#include "backend/ScreenNames.h"
#include "economy/MiniGameLayout.h"
#include "economy/RouletteLayout.h"
#include "economy/ShopLayout.h"
#include "economy/SlotMachineLayout.h"

void RegisterEconomyScreens() {
    screens::Register(screens::kRuleta, [](lm::Scene& s) { roulette_layout::Construye(s); });
    // Both shop scenes are the one screen; which opens depends on the screen that leads there.
    screens::Register(screens::kTienda, [](lm::Scene& s) { shop_layout::Construye(s); });
    screens::Register(screens::kTiendaBoosters, [](lm::Scene& s) { shop_layout::Construye(s); });
    screens::Register(screens::kBingoMiniGame, [](lm::Scene& s) { minigame_layout::Construye(s); });
    screens::Register(screens::kTragaperras, [](lm::Scene& s) { slot_layout::Construye(s); });
}
