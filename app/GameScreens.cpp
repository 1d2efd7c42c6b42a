#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "backend/BackendScreens.h"
#include "economy/EconomyScreens.h"
#include "economy/PremiosDiariosLayout.h"
#include "match/BuscarRivalManager.h"
#include "progression/HomeLayoutScreen.h"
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
    // The islands, the card choice, the results; the ranking prize popup, the daily missions, the social
    // windows and the daily prizes join the island overlay. The ranking prize popup is drawn above every
    // other window: a prize waiting on arrival takes the first tap, and the daily bonus waits behind it.
    RegisterProgressionScreens([](lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home) {
        PremioRanking::AgregaAIsla(escena, overlay, home);
        PanelMisiones::AgregaAIsla(escena, overlay);
        AgregaVentanasSocialesIsla(escena, overlay, home);
        premios_diarios_layout::AgregaAIsla(escena, overlay, home);  // the daily bonus and the daily chest
        if (lm::Node* premio = overlay->Child("premiosRankingOverlay")) premio->SetAsLastSibling();
        // The buttons they add sit with the overlay's own buttons, under its windows (the menu first).
        if (lm::Node* menu = overlay->Child("menu"))
            for (const char* boton : {"misionesButton", "dailyChestButton"})
                if (lm::Node* b = overlay->Child(boton)) b->SetSiblingIndex(menu->SiblingIndex());
    });
    // The home layout carries the daily bonus pop-up too, at its root where its manager looks for it.
    screens::Register(screens::kHomeLayout, [](lm::Scene& escena) {
        home_layout_screen::Construye(escena);
        premios_diarios_layout::AgregaAHomeLayout(escena);
    });
    RegisterRankingScreens();  // "Ranking", "Ranking_home"
    RegisterEconomyScreens();  // the prize wheel, the shop, the mini-game, the slot machine
    RegisterSocialScreens();   // "Social"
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
