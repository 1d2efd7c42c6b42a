#include "backend/BackendScreens.h"

#include "backend/LoadingManager.h"
#include "backend/RegisterManager.h"
#include "platform/Palette.h"
#include "platform/Ui.h"

void SetBackendConfig(BackendConfig config) {
    LoadingManager::Configuration() = std::move(config);
}

void RegisterBackendScreens() {
    lm::SceneManager& scenes = lm::SceneManager::Get();
    scenes.Register("Loading", [](lm::Scene& scene) { LoadingManager::Build(scene); });
    scenes.Register("Register", [](lm::Scene& scene) {
        scene.Root()->size = {1080, 1920};
        lm::ui::Gradient(scene.Root(), "Fondo", {0, 0}, {1080, 1920}, lm::palette::kSkyTop,
                         lm::palette::kSkyBottom);
        RegisterManager::Build(scene, scene.Root());
    });
}
