#pragma once
// The desktop as the game's device: the display's size and density, the system browser and clipboard.
#include <SDL.h>

#include <string>

#include "platform/Device.h"

namespace lm::sdl {

class SdlDevice : public DeviceBackend {
public:
    explicit SdlDevice(SDL_Window* window = nullptr) : window(window) {}

    Vec2 ScreenSize() override;
    float Dpi() override;
    // Only web and mail addresses are handed to the system: anything else could start a program.
    void OpenURL(const std::string& url) override;
    void SetClipboard(const std::string& text) override;

    static bool IsOpenableUrl(const std::string& url);

private:
    int DisplayIndex() const;
    SDL_Window* window;
};

}  // namespace lm::sdl
