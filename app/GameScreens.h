#pragma once
// The game's screen table: every screen the game names is a constant of screens:: (backend/ScreenNames.h)
// and every built-in one is registered here, through its subsystem, with its builder. A builder lays out
// the screen's nodes and adds its controllers to the screen with Scene::AddController, so each
// controller lives exactly as long as its screen; that is the one rule every screen follows.
#include <string>
#include <vector>

#include "backend/ScreenNames.h"

namespace lm::app {

// Calls each subsystem's registration function.
void RegisterGameScreens();
// The screens of the table this build has a builder for, in table order.
std::vector<screens::ScreenName> BuiltScreens();
// "Loading" once the start-up screen is part of the build; the demonstration screen until then.
std::string FirstScreen();

}  // namespace lm::app
