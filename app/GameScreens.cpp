#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "backend/BackendScreens.h"
#include "economy/EconomyScreens.h"
#include "match/BuscarRivalManager.h"
#include "progression/ProgressionScreens.h"

namespace lm::app {

void RegisterGameScreens() {
    RegisterDemoScreen();
    RegisterBackendScreens();                 // "Loading", "Register"
    BuscarRivalManager::RegistraPantallas();  // the rival search and the match screens
    RegisterProgressionScreens();             // the islands, the card choice, the results
    RegisterEconomyScreens();                 // the prize wheel
    // The shop, rankings, social screen, wheel and mini-game register here as they land; until then
    // their buttons find them missing (screens::Exists) and tell the player.
}

std::vector<screens::ScreenName> BuiltScreens() {
    std::vector<screens::ScreenName> built;
    for (screens::ScreenName screen : screens::kAll)
        if (screens::Exists(screen)) built.push_back(screen);
    return built;
}

std::string FirstScreen() {
    if (screens::Exists(screens::kLoading)) return screens::kLoading.str();
    return DemoController::kSceneName;
}

}  // namespace lm::app
