/*
 * Forwards device requests to the page's JavaScript, which decodes each string from wasm memory
 * during the call, so the pointer need not outlive it.
 */
#include "backends/web/WebDevice.h"

#include <emscripten.h>

// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(float, lumora_js_screen_width, (), { return LumoraPage.pixelWidth(); });
EM_JS(float, lumora_js_screen_height, (), { return LumoraPage.pixelHeight(); });
// A missing or zero ratio counts as 1, which keeps Dpi from being zero.
EM_JS(float, lumora_js_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(void, lumora_js_open_url, (const char* url), { LumoraPage.openUrl(UTF8ToString(url)); });
EM_JS(void, lumora_js_clipboard, (const char* text), { LumoraPage.copyText(UTF8ToString(text)); });
// A 40 ms pulse, skipped where the browser has no vibrate.
EM_JS(void, lumora_js_vibrate, (), {
    if (navigator.vibrate) navigator.vibrate(40);
    // clang-format on
});

namespace lm::web {

Vec2 WebDevice::ScreenSize() {
    return {lumora_js_screen_width(), lumora_js_screen_height()};
}
// CSS pixels are 1/96 inch.
float WebDevice::Dpi() {
    // A pixel ratio of 2 gives 192.
    return 96 * lumora_js_pixel_ratio();
}
void WebDevice::OpenURL(const std::string& url) {
    lumora_js_open_url(url.c_str());
}
void WebDevice::SetClipboard(const std::string& text) {
    lumora_js_clipboard(text.c_str());
}
void WebDevice::Vibrate() {
    lumora_js_vibrate();
}

}  // namespace lm::web
