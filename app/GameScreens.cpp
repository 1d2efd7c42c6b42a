#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "backend/BackendScreens.h"
#include "match/BuscarRivalManager.h"
#include "progression/ProgressionScreens.h"
#include "social/SocialScreens.h"

namespace lm::app {

void RegisterGameScreens() {
    RegisterDemoScreen();
    RegisterBackendScreens();                 // "Loading", "Register"
    BuscarRivalManager::RegistraPantallas();  // the rival search and the match screens
    // The islands, the card choice, the results; the islands' home carries the social windows.
    RegisterProgressionScreens(AgregaVentanasSocialesIsla);
    RegisterSocialScreens();  // "Social"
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
