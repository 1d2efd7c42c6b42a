#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "platform/Scene.h"

namespace lm::app {

void RegisterGameScreens() {
    RegisterDemoScreen();
    // Each subsystem's screens join here as they land, e.g. RegisterBackendScreens(), RegisterMatchScreens().
}

std::string FirstScreen() {
    if (SceneManager::Get().IsRegistered("Loading")) return "Loading";
    return DemoController::kSceneName;
}

}  // namespace lm::app
