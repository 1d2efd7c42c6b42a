/*
 * Answers screen questions for the display that holds the window, and hands links and clipboard
 * text to the system through SDL. When SDL cannot answer, fixed defaults are returned; failed
 * actions are logged.
 */
#include "backends/sdl/SdlDevice.h"

#include <algorithm>
#include <cctype>

#include "platform/Log.h"

namespace lm::sdl {

// SDL reports an error as a negative index, which becomes display 0, as does having no window.
int SdlDevice::DisplayIndex() const {
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return std::max(index, 0);
}

Vec2 SdlDevice::ScreenSize() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) != 0) return {1080, 1920};
    return {float(mode.w), float(mode.h)};
}

float SdlDevice::Dpi() {
    float diagonal = 0;
    if (SDL_GetDisplayDPI(DisplayIndex(), &diagonal, nullptr, nullptr) != 0 || diagonal <= 0) return 96;
    return diagonal;
}

bool SdlDevice::IsOpenableUrl(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool scheme =
        lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    const bool printable =
        std::all_of(url.begin(), url.end(), [](unsigned char c) { return c > 0x20 && c != 0x7F; });
    return scheme && printable && url.size() <= 4096;
}

void SdlDevice::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Not opening \"", url.substr(0, 200), "\": only web and mail addresses are opened");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("The browser could not be opened: ", SDL_GetError());
}

void SdlDevice::SetClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warning("The clipboard could not be set: ", SDL_GetError());
}

}  // namespace lm::sdl
