#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "backend/BackendScreens.h"
#include "economy/EconomyScreens.h"
#include "economy/PremiosDiariosLayout.h"
#include "match/BuscarRivalManager.h"
#include "progression/PanelMisiones.h"
#include "progression/PremioRanking.h"
#include "progression/ProgressionScreens.h"
#include "ranking/RankingScreens.h"
#include "social/SocialScreens.h"

namespace lm::app {

void RegisterGameScreens() {
    RegisterDemoScreen();
    RegisterBackendScreens();                 // "Loading", "Register"
    BuscarRivalManager::RegistraPantallas();  // the rival search and the match screens
    // The islands, the card choice, the results; the daily prizes, the ranking prize popup, the daily
    // missions and the social windows join the island overlay, in that drawing order: a ranking prize
    // waiting on arrival shows above the daily bonus, which stays behind it.
    RegisterProgressionScreens([](lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home) {
        premios_diarios_layout::AgregaAIsla(escena, overlay, home);  // the daily bonus and the daily chest
        PremioRanking::AgregaAIsla(escena, overlay, home);
        PanelMisiones::AgregaAIsla(escena, overlay);
        AgregaVentanasSocialesIsla(escena, overlay, home);
    });
    RegisterRankingScreens();  // "Ranking", "Ranking_home"
    RegisterEconomyScreens();  // the prize wheel and the shop
    RegisterSocialScreens();   // "Social"
    // The mini-game registers here as it lands; until then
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
