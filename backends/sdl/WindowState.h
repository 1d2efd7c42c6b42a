#pragma once
// Where the window was and how big, kept in the data folder ("window.json") between runs.
#include <SDL.h>

#include <string>

namespace lm::sdl {

struct WindowState {
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0: not known yet
    bool hasPosition = false;
    bool fullscreen = false;

    // The saved state; an empty one when the file is absent or unreadable (a broken file is logged).
    static WindowState Load(const std::string& file);
    // Written to a temporary file and renamed, so a crash never leaves a torn file.
    bool Save(const std::string& file) const;

    // Makes the state fit the display area `usable`: a portrait window nine wide to sixteen high filling
    // most of its height when no size is known, a size clamped to the area, a position dropped when the
    // window would be out of sight (a display that has gone).
    void FitInto(const SDL_Rect& usable);

    static constexpr int kMinWidth = 270, kMinHeight = 480;
    static constexpr const char* kFileName = "window.json";
};

}  // namespace lm::sdl
