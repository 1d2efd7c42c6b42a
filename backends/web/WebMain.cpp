// The browser build's entry points: main() starts the game, the page drives frames and input.
#include <emscripten.h>

#include <memory>
#include <string>

#include "backends/web/WebApp.h"
#include "platform/Input.h"
#include "platform/Preferences.h"

namespace {
std::unique_ptr<lm::web::WebApp> app;
}

int main() {
    app = std::make_unique<lm::web::WebApp>();
    app->Start();
    // The page calls lumora_frame from its animation frames; the runtime stays alive after main.
    emscripten_exit_with_live_runtime();
    return 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void lumora_frame(double realDelta) {
    if (app) app->Frame(realDelta);
}

// Pointer events in canvas coordinates: 0 down, 1 move, 2 up.
EMSCRIPTEN_KEEPALIVE void lumora_pointer(int kind, float x, float y) {
    const lm::Vec2 at{x, y};
    if (kind == 0)
        lm::Input::PointerDown(at);
    else if (kind == 1)
        lm::Input::PointerMove(at);
    else
        lm::Input::PointerUp(at);
}

EMSCRIPTEN_KEEPALIVE void lumora_wheel(float x, float y, float notches) {
    lm::Input::Wheel({x, y}, notches);
}

EMSCRIPTEN_KEEPALIVE void lumora_key(const char* key) {
    lm::Input::Key(key);
}

EMSCRIPTEN_KEEPALIVE void lumora_text(const char* utf8) {
    if (lm::Input::FocusedInput()) lm::Input::TextEntered(utf8);
}

// 1 while a text field has the focus: the page then shows the on-screen keyboard.
EMSCRIPTEN_KEEPALIVE int lumora_text_focus() {
    return lm::Input::FocusedInput() ? 1 : 0;
}
}

extern "C" {

// Delivers the queued input at once, inside the page's touch handler: a text field focused by this
// touch may then open the on-screen keyboard, which browsers allow only during a touch. Returns
// lumora_text_focus().
EMSCRIPTEN_KEEPALIVE int lumora_dispatch_input() {
    lm::Input::Dispatch();
    return lumora_text_focus();
}
}

extern "C" {

// The page is being hidden or closed: what waits to be saved is saved now.
EMSCRIPTEN_KEEPALIVE void lumora_save() {
    if (lm::Prefs::Store().Dirty()) lm::Prefs::Save();
}
}

extern "C" {

// The page did not draw a frame, or a picture arrived: the next frame is drawn whole.
EMSCRIPTEN_KEEPALIVE void lumora_redraw_whole() {
    if (app) app->RedrawWhole();
}

// Draws the last frame again, whole, at once (tests compare it with the frame drawn in parts).
EMSCRIPTEN_KEEPALIVE void lumora_draw_again_whole() {
    if (app) app->DrawAgainWhole();
}
}
