#pragma once
// The desktop front end: one resizable window showing the 1080 x 1920 canvas letter-boxed, mouse, touch
// and keyboard into the game's input, a frame per display refresh (at most 60 a second).
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backends/sdl/CanvasView.h"
#include "backends/sdl/SdlDevice.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlRenderer.h"
#include "backends/sdl/WindowState.h"
#include "platform/Audio.h"

namespace lm::sdl {

struct DesktopOptions {
    std::string title = "Bingo Lumora";
    // After this many frames the window closes as if its close button had been pressed (tests, demos);
    // negative: runs until closed. When negative, LUMORA_MAX_FRAMES sets it.
    int64_t maxFrames = -1;
    // Runs once the window, fonts, sound and device are installed, before the first frame: the place
    // to load the first screen.
    std::function<void()> onReady;
};

enum DesktopStatus : int {
    kDesktopOk = 0,
    kDesktopFailed = 4,      // something the game needs is missing (a font file); the message names it
    kDesktopNoDisplay = 10,  // no window could be opened: the caller may run without one
};

// Runs the game in a window until it is closed or the game quits, then ends the run
// (Engine::Shutdown) while sound and fonts are still there. Returns a DesktopStatus.
int RunDesktop(const DesktopOptions& options = {});

class SdlApp {
public:
    explicit SdlApp(DesktopOptions options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    int Run();

private:
    int Start();
    void Loop();
    void Finish();
    void HandleEvent(const SDL_Event& event);
    void HandleKey(const SDL_KeyboardEvent& key);
    void ToggleFullscreen();
    void RememberWindow();
    void PlaceWindowState();
    void SyncTextInput();
    // A point in window coordinates (mouse) or output pixels (touch) on the canvas.
    Vec2 WindowToCanvas(float x, float y) const;
    Vec2 PixelsToCanvas(float x, float y) const { return view.ToCanvas({x, y}); }

    DesktopOptions options;
    SdlFonts fonts;
    std::unique_ptr<SdlFontMetrics> metrics;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<SdlDevice> device;
    std::unique_ptr<SdlRenderer> drawer;
    bool softwareWindow = false;  // drawn by SDL's software renderer into the window's surface
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool videoStarted = false;
    bool engineInstalled = false;
    bool quit = false;
    bool textInputOn = false;
    bool mouseHeld = false;
    SDL_FingerID finger = 0;
    bool fingerHeld = false;
    CanvasView view;
    WindowState placement;
    std::string placementFile;
    int64_t frames = 0;
    int restoringFrames = 0;  // frames left for the window to come back from fullscreen
    static constexpr int kRestoreFrames = 30;
};

}  // namespace lm::sdl
