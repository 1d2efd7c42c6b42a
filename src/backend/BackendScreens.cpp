/*
 * Hands the backend settings to the loading manager and registers the builders of the loading and
 * register screens.
 */
#include "backend/BackendScreens.h"

#include "backend/LoadingManager.h"
#include "backend/RegisterManager.h"
#include "backend/ScreenNames.h"
#include "platform/Palette.h"
#include "platform/Ui.h"

// Moves the settings into the object the loading manager refers to, replacing any earlier ones
// whole.
void SetBackendConfig(BackendConfig config) {
    LoadingManager::Configuration() = std::move(config);
}

void RegisterBackendScreens() {
    screens::Register(screens::kLoading, [](lm::Scene& scene) { LoadingManager::Build(scene); });
    screens::Register(screens::kRegister, [](lm::Scene& scene) {
        scene.Root()->size = {1080, 1920};
        lm::ui::Gradient(scene.Root(), "Fondo", {0, 0}, {1080, 1920}, lm::palette::kSkyTop,
                         lm::palette::kSkyBottom);
        RegisterManager::Build(scene, scene.Root());
    });
}
