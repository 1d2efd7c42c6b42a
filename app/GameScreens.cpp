#include "app/GameScreens.h"

#include "app/DemoScreen.h"
#include "backend/BackendScreens.h"
#include "match/BuscarRivalManager.h"
#include "platform/Scene.h"
#include "progression/ProgressionScreens.h"

namespace lm::app {

void RegisterGameScreens() {
    RegisterDemoScreen();
    RegisterBackendScreens();
    BuscarRivalManager::RegistraPantallas();  // the rival search and the match screens
    RegisterProgressionScreens();
    // Each subsystem's screens join here as they land (RegisterMatchScreens(), …).
}

std::string FirstScreen() {
    if (SceneManager::Get().IsRegistered("Loading")) return "Loading";
    return DemoController::kSceneName;
}

}  // namespace lm::app
