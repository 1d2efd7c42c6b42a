#pragma once
// Every screen of the game, registered by name before the first load.
#include <string>

namespace lm::app {

// Calls each subsystem's registration function.
void RegisterGameScreens();
// "Loading" once the start-up screen is part of the build; the demonstration screen until then.
std::string FirstScreen();

}  // namespace lm::app
