/*
 * Maps screen constants onto the shared scene manager: `Named` turns run-time text into a
 * constant, and the other functions hand a constant's text to `lm::SceneManager`.
 */
#include "backend/ScreenNames.h"

namespace screens {

// Compares the characters against each entry of `kAll`, so a constant left out of that table is
// not found here.
std::optional<ScreenName> Named(std::string_view name) {
    for (ScreenName screen : kAll)
        if (name == screen.c_str()) return screen;
    return std::nullopt;
}

bool Exists(ScreenName screen) {
    return lm::SceneManager::Get().IsRegistered(screen.c_str());
}

bool Load(ScreenName screen) {
    const bool built = Exists(screen);
    lm::SceneManager::Get().Load(screen.str());  // logs a screen that is not built in
    return built;
}

std::shared_ptr<lm::AsyncLoad> LoadAsync(ScreenName screen) {
    return lm::SceneManager::Get().LoadAsync(screen.str());
}

bool IsActive(ScreenName screen) {
    return lm::SceneManager::Get().ActiveName() == screen.c_str();
}

void Register(ScreenName screen, lm::SceneBuilder builder) {
    lm::SceneManager::Get().Register(screen.str(), std::move(builder));
}

}  // namespace screens
