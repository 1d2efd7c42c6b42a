#include "backends/sdl/SdlApp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "backends/sdl/SdlAudioBackend.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Paths.h"

namespace lm::sdl {

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kLongestStep = 0.25;  // a stall (a dragged window) never turns into a leap in game time

int64_t MaxFramesFromEnvironment() {
    const char* text = std::getenv("LUMORA_MAX_FRAMES");
    if (!text || !*text) return -1;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (*end != '\0' || n < 0) {
        Log::Warning("LUMORA_MAX_FRAMES=\"", text, "\" is not a frame count; ignored");
        return -1;
    }
    return n;
}

// True when the renderer draws through OpenGL that runs on the processor (llvmpipe and the like).
bool OnSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
           text.find("Software Rasterizer") != std::string::npos;
}

// True when the machine has a GPU render node. Without one OpenGL can only be emulated on the processor,
// and merely trying it loads the emulator's compiler (well over 100 MB resident) for nothing.
bool HasGpuRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace

int RunDesktop(const DesktopOptions& options) {
    SdlApp app(options);
    return app.Run();
}

SdlApp::SdlApp(DesktopOptions options_) : options(std::move(options_)) {
    if (options.maxFrames < 0) options.maxFrames = MaxFramesFromEnvironment();
}

SdlApp::~SdlApp() {
    Finish();
}

int SdlApp::Run() {
    const int status = Start();
    if (status != kDesktopOk) {
        Finish();
        return status;
    }
    if (options.onReady) options.onReady();
    Loop();
    Finish();
    return kDesktopOk;
}

int SdlApp::Start() {
    std::string error;
    if (!fonts.Load(error)) {
        Log::Error("Cannot start: ", error);
        return kDesktopFailed;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warning("No display: ", SDL_GetError());
        return kDesktopNoDisplay;
    }
    videoStarted = true;

    placementFile = Paths::DataFile(WindowState::kFileName);
    placement = WindowState::Load(placementFile);
    PlaceWindowState();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = placement.hasPosition ? placement.x : int(SDL_WINDOWPOS_CENTERED);
    const int y = placement.hasPosition ? placement.y : int(SDL_WINDOWPOS_CENTERED);
    window = SDL_CreateWindow(options.title.c_str(), x, y, placement.width, placement.height, flags);
    if (!window) {
        Log::Warning("No window could be opened: ", SDL_GetError());
        return kDesktopNoDisplay;
    }
    SDL_SetWindowMinimumSize(window, WindowState::kMinWidth, WindowState::kMinHeight);
    const bool gpu = HasGpuRenderNode();
    // Without a GPU the window's own surface must not be backed by (emulated) OpenGL either.
    if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (gpu) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer && OnSoftwareOpenGl(renderer)) {
        // OpenGL emulated on the processor draws this game slower than SDL's own software renderer.
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Log::Warning("No renderer for the window: ", SDL_GetError());
        return kDesktopNoDisplay;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        Log::Info("Window renderer: ", info.name);
    }
    SDL_StopTextInput();  // on only while a text field has the focus

    drawer = std::make_unique<SdlRenderer>(renderer, fonts);
    // SDL's software renderer draws into the window's own surface, which keeps its pixels between
    // frames: only what changed is drawn again. A GPU's back buffer is undefined after presenting.
    SDL_RendererInfo chosen;
    softwareWindow = SDL_GetRendererInfo(renderer, &chosen) == 0 && (chosen.flags & SDL_RENDERER_SOFTWARE);
    if (softwareWindow) {
        drawer->SetSoftwareTarget(SDL_GetWindowSurface(window));
        drawer->SetRetained(true);
    }
    metrics = std::make_unique<SdlFontMetrics>(fonts);
    Engine::Get().SetFontMetrics(metrics.get());
    audio = SdlAudioBackend::Create();
    Audio::SetBackend(audio.get());
    device = std::make_unique<SdlDevice>(window);
    Device::SetBackend(device.get());
    engineInstalled = true;
    return kDesktopOk;
}

void SdlApp::PlaceWindowState() {
    // The display the window was last on, when it is still there; else the first one.
    int display = 0;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; placement.hasPosition && i < displays; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        const SDL_Point anchor{placement.x + placement.width / 2, placement.y + 8};
        if (SDL_PointInRect(&anchor, &bounds)) {
            display = i;
            break;
        }
    }
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    placement.FitInto(usable);
}

void SdlApp::Loop() {
    const double frequency = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    Engine& engine = Engine::Get();
    while (!quit) {
        const uint64_t frameStart = SDL_GetPerformanceCounter();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            HandleEvent(event);
        if (quit) break;

        const double dt = std::min(double(frameStart - last) / frequency, kLongestStep);
        last = frameStart;
        engine.Frame(dt);
        if (engine.QuitRequested()) break;
        SyncTextInput();

        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        const DrawList& list = engine.BuildDrawList();
        // The window's surface is replaced when the window is resized.
        if (softwareWindow) drawer->SetSoftwareTarget(SDL_GetWindowSurface(window));
        drawer->Render(list, width, height);
        view = drawer->View();
        SDL_RenderPresent(renderer);

        if (restoringFrames > 0) --restoringFrames;
        if (options.maxFrames >= 0 && ++frames >= options.maxFrames) {
            SDL_Event close{};
            close.type = SDL_QUIT;
            SDL_PushEvent(&close);
        }
        // Without a display-synchronised present, hold the pace at 60 frames a second.
        const double spent = double(SDL_GetPerformanceCounter() - frameStart) / frequency;
        if (spent < kFrameSeconds - 0.001) SDL_Delay(Uint32((kFrameSeconds - spent) * 1000));
    }
}

void SdlApp::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
            if (event.window.event != SDL_WINDOWEVENT_MOVED && event.window.event != SDL_WINDOWEVENT_ENTER &&
                event.window.event != SDL_WINDOWEVENT_LEAVE &&
                event.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
                event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) {
                if (drawer) drawer->Invalidate();  // shown, exposed, resized: its pixels may be gone
            }
            if (event.window.event == SDL_WINDOWEVENT_MOVED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                RememberWindow();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            mouseHeld = true;
            Input::PointerDown(WindowToCanvas(float(event.button.x), float(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld) break;
            Input::PointerMove(WindowToCanvas(float(event.motion.x), float(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld)
                break;
            mouseHeld = false;
            Input::PointerUp(WindowToCanvas(float(event.button.x), float(event.button.y)));
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float notches = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) Input::Wheel(WindowToCanvas(float(mx), float(my)), notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger drives the pointer; a second one resting on the glass is ignored.
            const Vec2 at = PixelsToCanvas(event.tfinger.x * float(view.pixelWidth),
                                           event.tfinger.y * float(view.pixelHeight));
            if (event.type == SDL_FINGERDOWN && !fingerHeld && !mouseHeld) {
                fingerHeld = true;
                finger = event.tfinger.fingerId;
                Input::PointerDown(at);
            } else if (fingerHeld && event.tfinger.fingerId == finger) {
                if (event.type == SDL_FINGERMOTION) {
                    Input::PointerMove(at);
                } else if (event.type == SDL_FINGERUP) {
                    fingerHeld = false;
                    Input::PointerUp(at);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
            HandleKey(event.key);
            break;
        case SDL_TEXTINPUT:
            if (Input::FocusedInput()) Input::TextEntered(event.text.text);
            break;
        default:
            break;
    }
}

void SdlApp::HandleKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_BACKSPACE) {
        Input::Key("Backspace");  // held down, it keeps deleting
        return;
    }
    if (key.repeat) return;
    switch (code) {
        case SDLK_ESCAPE:
            Input::Key("Escape");
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            Input::Key("Enter");
            break;
        case SDLK_F11:
            ToggleFullscreen();
            Input::Key("F11");
            break;
        default:
            break;
    }
}

void SdlApp::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) RememberWindow();
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Warning("Fullscreen could not be switched: ", SDL_GetError());
        return;
    }
    placement.fullscreen = !full;
    if (full) {
        // Back to the window it was: the system may take a few frames, and until then the window still
        // reports the fullscreen size, which must not become the saved one.
        SDL_SetWindowSize(window, placement.width, placement.height);
        if (placement.hasPosition) SDL_SetWindowPosition(window, placement.x, placement.y);
        restoringFrames = kRestoreFrames;
    }
}

void SdlApp::RememberWindow() {
    if (!window) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    // The windowed placement is what a later run comes back to, not the fullscreen or maximised one.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                 SDL_WINDOW_MINIMIZED)) {
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (restoringFrames > 0) {
        if (width != placement.width || height != placement.height) return;
        restoringFrames = 0;
    }
    placement.width = width;
    placement.height = height;
    SDL_GetWindowPosition(window, &placement.x, &placement.y);
    placement.hasPosition = true;
}

void SdlApp::SyncTextInput() {
    Node* focused = Input::FocusedInput();
    if (focused && !textInputOn) {
        // Tells an input method where the field is, so its candidate box appears beside it.
        const Rect box = focused->WorldBounds();
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const float toWindow = view.pixelWidth > 0 ? float(ww) / float(view.pixelWidth) : 1;
        const Vec2 p = view.ToPixels({box.x, box.y}) * toWindow;
        SDL_Rect rect{int(p.x), int(p.y), int(box.w * view.scale * toWindow),
                      int(box.h * view.scale * toWindow)};
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
        textInputOn = true;
    } else if (!focused && textInputOn) {
        SDL_StopTextInput();
        textInputOn = false;
    }
}

Vec2 SdlApp::WindowToCanvas(float x, float y) const {
    // Mouse positions are in window units, which differ from pixels on high-density displays.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? float(view.pixelWidth) / float(ww) : 1;
    const float sy = wh > 0 ? float(view.pixelHeight) / float(wh) : 1;
    return view.ToCanvas({x * sx, y * sy});
}

void SdlApp::Finish() {
    if (window) {
        RememberWindow();
        if (placement.width > 0 && placement.height > 0) placement.Save(placementFile);
    }
    if (engineInstalled) {
        Engine::Get().Shutdown();
        Audio::SetBackend(nullptr);
        Device::SetBackend(nullptr);
        Engine::Get().SetFontMetrics(nullptr);
        engineInstalled = false;
    }
    audio.reset();
    device.reset();
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
}

}  // namespace lm::sdl
