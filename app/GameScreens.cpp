#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "backend/BackendScreens.h"
#include "match/MatchScreens.h"
#include "platform/Scene.h"

namespace lm::app {

void RegisterGameScreens() {
    RegisterDemoScreen();
    RegisterBackendScreens();
    RegisterMatchScreens();
    // Each subsystem's screens join here as they land (RegisterMatchScreens(), …).
}

std::string FirstScreen() {
    if (SceneManager::Get().IsRegistered("Loading")) return "Loading";
    return DemoController::kSceneName;
}

}  // namespace lm::app
