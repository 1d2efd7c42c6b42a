// The desktop loop in a real window (under Xvfb in CI), its start-up failures, the saved window
// placement and the addresses handed to the browser.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "backends/sdl/SdlApp.h"
#include "backends/sdl/SdlDevice.h"
#include "backends/sdl/WindowState.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace lm::sdl {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value removes the variable instead of setting it, which is how the start-up test
    // takes DISPLAY away.
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied into a string because the pointer from getenv may no longer hold
        // once setenv changes the environment.
        if (const char* old = std::getenv(name)) previous = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty optional means the variable did not exist before, so it is removed again; a
    // variable that was set to an empty string gets that empty string back.
    ~ScopedEnv() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }

private:
    // Kept as a pointer, not a copy, so the name must outlive the object; the callers pass string
    // literals.
    const char* name;
    std::optional<std::string> previous;
};

// A folder for one test, removed with its contents at the end of the scope. The process id in its
// name keeps test programs that run side by side out of each other's files.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag)
        : path(std::filesystem::temp_directory_path() /
               ("lumora-sdl-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Runs a step on every frame of the screen it belongs to.
class FrameDriver : public Controller {
public:
    explicit FrameDriver(std::function<void(int)> step) : step(std::move(step)) {}
    // The counter is raised before the call, so the step sees 1 on its first update and the frame
    // numbers in the test count from one.
    void Update() override { step(++frame); }

private:
    std::function<void(int)> step;
    int frame = 0;
};

// RunDesktop makes the window itself and gives the test no handle to it. SDL numbers windows
// upwards from 1, so trying the first fifteen ids finds it; null means none is open.
SDL_Window* OpenWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    }
    return nullptr;
}

// Queues a left-button event as if it came from the system. SDL_PushEvent copies the event, so the
// local may go; the desktop loop meets it the next time it reads the queue, not during this call.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The test acts from inside the loop: RunDesktop blocks, so a controller on the loaded screen
// pushes input at fixed frame numbers, and the results are checked after the loop returns.
TEST(DesktopLoop, OpensAWindowTakesClicksAndTextAndQuitsCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run";
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    TempFolder data("desktop");
    const std::string savedData = Paths::DataFolder();
    // The window placement is saved under the data folder, so pointing it at a temporary one keeps
    // the user's own window.json untouched and lets the test read the file back.
    Paths::SetDataFolder(data.path.string());

    int clicks = 0, frames = 0;
    bool textInputWasOn = false, wentFullscreen = false;
    std::string typed;
    SceneManager::Get().Register("SdlLoopScreen", [&](Scene& scene) {
        Node* root = scene.Root();
        ui::Gradient(root, "Fondo", {0, 0}, {1080, 1920}, Color::Hex(0x2A1858), Color::Hex(0x6A2C8E));
        ui::Button(root, "Jugar", {0, 0}, {400, 200}, Color::Hex(0x2BB673), "Jugar", [&] { ++clicks; });
        Node* name = ui::TextInput(root, "Nombre", {0, 500}, {600, 100}, "Name", 12);
        name->input->onValueChanged = [&](const std::string& text) { typed = text; };
        // The name pointer is captured by value because it is a local of the screen builder, which
        // has returned by the time the frames run. The counters belong to the test body, which is
        // still waiting in RunDesktop, so references to them hold.
        scene.AddController<FrameDriver>([&, name](int frame) {
            frames = frame;
            SDL_Window* window = OpenWindow();
            ASSERT_NE(window, nullptr);
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            // Press and release are two frames apart, so the button is seen held down before it is
            // let go; the pair must count as exactly one click.
            if (frame == 3) PushMouse(SDL_MOUSEBUTTONDOWN, w / 2, h / 2);  // the canvas centre
            if (frame == 5) PushMouse(SDL_MOUSEBUTTONUP, w / 2, h / 2);
            // Focus comes two frames before the text event, which gives the loop time to switch
            // SDL's text input on; frame 9 checks that before it types.
            if (frame == 7) Input::Focus(name);
            // The first F11 goes in at frame 11 and the second at frame 15, with the window flags
            // read in between at frame 14.
            if (frame == 11 || frame == 15) {
                SDL_Event key{};
                key.type = SDL_KEYDOWN;
                key.key.keysym.sym = SDLK_F11;
                SDL_PushEvent(&key);
            }
            // SDL's desktop-fullscreen mask also contains the plain fullscreen bit, so either kind
            // of fullscreen gives a non-zero result.
            if (frame == 14)
                wentFullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            if (frame == 9) {
                textInputWasOn = SDL_IsTextInputActive();
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                SDL_strlcpy(e.text.text, "Ana", sizeof(e.text.text));
                SDL_PushEvent(&e);
            }
        });
    });
    DesktopOptions options;
    // No quit event is pushed, so this limit ends the loop. It leaves nine frames after the last
    // scripted step at frame 15 for the window to come back from fullscreen.
    options.maxFrames = 24;
    bool ready = false;
    options.onReady = [&] {
        ready = true;
        SceneManager::Get().Load("SdlLoopScreen");
    };
    const int status = RunDesktop(options);
    // Put back before the checks, so a failing one can't leave later tests with a data folder that
    // is about to be deleted.
    Paths::SetDataFolder(savedData);

    EXPECT_EQ(status, kDesktopOk);
    EXPECT_TRUE(ready);
    EXPECT_GE(frames, 15);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(textInputWasOn);
    EXPECT_TRUE(wentFullscreen);  // F11, and F11 again back to the window
    EXPECT_EQ(typed, "Ana");
    const WindowState saved = WindowState::Load((data.path / "window.json").string());
    EXPECT_GT(saved.width, 0);
    EXPECT_GT(saved.height, saved.width);  // portrait by default, the windowed size even after fullscreen
    EXPECT_FALSE(saved.fullscreen);
}

TEST(DesktopStart, NoDisplayAndMissingFontsGiveTheirOwnStatus) {
    {
        // Naming the driver stops SDL from choosing another one that works without a display. The
        // braces end these settings before the font check below starts.
        ScopedEnv driver("SDL_VIDEODRIVER", "x11");
        ScopedEnv display("DISPLAY", nullptr);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        bool ready = false;
        DesktopOptions options;
        options.onReady = [&] { ready = true; };
        EXPECT_EQ(RunDesktop(options), kDesktopNoDisplay);
        EXPECT_FALSE(ready);
    }
    TempFolder empty("nofonts");
    const std::vector<std::string> roots = Paths::AssetRoots();
    // An empty folder as the sole asset root means no font file can be found. The roots are
    // restored right after the run, since other tests in this process load the fonts.
    Paths::SetAssetRoots({empty.path.string()});
    LogCapture log;
    EXPECT_EQ(RunDesktop({}), kDesktopFailed);
    Paths::SetAssetRoots(roots);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Comfortaa-Regular.ttf"));
}

TEST(WindowPlacement, SavedPlacementComesBackAndBrokenFilesAreSetAside) {
    TempFolder dir("placement");
    const std::string file = (dir.path / "window.json").string();
    WindowState state;
    state.width = 600;
    state.height = 1000;
    state.x = 40;
    state.y = 60;
    state.hasPosition = true;
    state.fullscreen = true;
    ASSERT_TRUE(state.Save(file));
    const WindowState back = WindowState::Load(file);
    EXPECT_EQ(back.width, 600);
    EXPECT_EQ(back.height, 1000);
    EXPECT_EQ(back.x, 40);
    EXPECT_EQ(back.y, 60);
    EXPECT_TRUE(back.hasPosition);
    EXPECT_TRUE(back.fullscreen);

    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before Load reads it.
    std::ofstream(file) << "{ broken";
    LogCapture log;
    const WindowState broken = WindowState::Load(file);
    EXPECT_EQ(broken.width, 0);
    EXPECT_FALSE(broken.hasPosition);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "window.json"));
}

TEST(WindowPlacement, FitsTheDisplay) {
    const SDL_Rect usable{0, 0, 1920, 1040};
    // The inner braces fill x, y, width, height, hasPosition and fullscreen. The first-run size is
    // 936, nine tenths of 1040, by 526, which is 936 * 9 / 16 = 526.5 without its half. In the
    // fourth case x = 4000 lies past the right edge at 1920, so the size stays and the position is
    // dropped.
    struct Case {
        WindowState in;
        int width, height;
        bool keepsPosition;
    } cases[] = {
        {{}, 526, 936, false},                                  // first run: portrait, most of the height
        {{0, 0, 5000, 5000, false, false}, 1920, 1040, false},  // larger than the display: clamped
        {{100, 100, 100, 100, true, false}, 270, 480, true},    // too small to use: the minimum
        {{4000, 100, 600, 900, true, false}, 600, 900, false},  // on a display that has gone
        {{300, 50, 600, 900, true, false}, 600, 900, true},
    };
    // Taken by reference and not const, because FitInto changes the state in place.
    for (Case& c : cases) {
        c.in.FitInto(usable);
        EXPECT_EQ(c.in.width, c.width);
        EXPECT_EQ(c.in.height, c.height);
        EXPECT_EQ(c.in.hasPosition, c.keepsPosition);
    }
}

TEST(DeviceLinks, OnlyWebAndMailAddressesReachTheSystem) {
    // Web and mail schemes pass in either letter case. A space inside the address, another scheme,
    // a text that would read as a command-line option and an empty text are all refused.
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"mailto:help@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://a b", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlDevice::IsOpenableUrl(c.url), c.opens) << c.url;
}

}  // namespace
}  // namespace lm::sdl
