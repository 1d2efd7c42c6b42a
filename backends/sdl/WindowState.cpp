/*
 * Keeps the window's placement as a small JSON object and corrects it for the display. Load starts
 * from the defaults and takes over only values that are present with the right type, so one bad
 * entry does not spoil the rest. FitInto turns an unknown size into a real one, so it has to run
 * before the size is used.
 */
#include "backends/sdl/WindowState.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Json.h"
#include "platform/Log.h"

namespace lm::sdl {

WindowState WindowState::Load(const std::string& file) {
    WindowState state;
    std::ifstream in(file);
    if (!in) return state;
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<Json> json = ParseJson(text.str());
    if (!json || !json->is_object()) {
        Log::Warning("Window placement file ", file, " is unreadable; using the default placement");
        return state;
    }
    auto number = [&](const char* key, int& out) {
        if (json->contains(key) && (*json)[key].is_number_integer()) {
            out = (*json)[key].get<int>();
            return true;
        }
        return false;
    };
    // The size counts only as a pair: a missing or zero height leaves both at 0, which FitInto
    // takes as unknown.
    int w = 0, h = 0;
    if (number("width", w) && number("height", h) && w > 0 && h > 0) {
        state.width = w;
        state.height = h;
    }
    // No range check here, since a display left of or above the main one has negative coordinates.
    int x = 0, y = 0;
    if (number("x", x) && number("y", y)) {
        state.x = x;
        state.y = y;
        state.hasPosition = true;
    }
    if (json->contains("fullscreen") && (*json)["fullscreen"].is_boolean()) {
        state.fullscreen = (*json)["fullscreen"].get<bool>();
    }
    return state;
}

bool WindowState::Save(const std::string& file) const {
    Json json = {{"width", width}, {"height", height}, {"fullscreen", fullscreen}};
    // Without the keys, the next Load leaves hasPosition false instead of restoring 0, 0.
    if (hasPosition) {
        json["x"] = x;
        json["y"] = y;
    }
    const std::string partial = file + ".tmp";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << json.dump(2) << "\n";
        // Pushes the buffered text out now, so a full disk shows in the stream's state before the
        // rename replaces the good file.
        out.flush();
        if (!out) {
            std::remove(partial.c_str());
            Log::Warning("Window placement could not be saved to ", file);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::remove(partial.c_str());
        Log::Warning("Window placement could not be saved to ", file, ": ", ec.message());
        return false;
    }
    return true;
}

void WindowState::FitInto(const SDL_Rect& usable) {
    // Raising the limits to the minimum keeps the clamps below valid: std::clamp needs its lower
    // bound not above its upper.
    const int maxW = std::max(usable.w, kMinWidth), maxH = std::max(usable.h, kMinHeight);
    if (width <= 0 || height <= 0) {
        // A usable area of 1920 x 1080 gives height 972 and width 546; one of 400 x 1000 gives 900
        // and 506, too wide, so 400 x 711.
        height = std::max(kMinHeight, maxH * 9 / 10);
        width = height * 9 / 16;
        if (width > maxW) {
            width = maxW;
            height = width * 16 / 9;
        }
    }
    width = std::clamp(width, kMinWidth, maxW);
    height = std::clamp(height, kMinHeight, maxH);
    if (hasPosition) {
        // Keep it only when a good part of the title bar is on the display.
        const bool visible = x + width / 2 >= usable.x && x + width / 2 <= usable.x + usable.w &&
                             y >= usable.y - 8 && y + 40 <= usable.y + usable.h;
        if (!visible) hasPosition = false;
    }
}

}  // namespace lm::sdl
