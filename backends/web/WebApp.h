#pragma once
// The browser front end: the game's services installed over the browser (fetch, local storage, Web
// Audio, the canvas), then one frame per animation frame of the page.
#include <memory>

#include "backends/web/FetchHttpClient.h"
#include "backends/web/WebAudioBackend.h"
#include "backends/web/WebCanvas.h"
#include "backends/web/WebDevice.h"
#include "backends/web/WebFontMetrics.h"
#include "backends/web/WebPreferenceStore.h"
#include "backends/web/WebTimings.h"
#include "platform/AnalyticsServices.h"

namespace lm::web {

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Installs everything and loads the first screen; the page then calls Frame for every frame.
    void Start();
    void Frame(double realDelta);
    void RedrawWhole() { canvas.Invalidate(); }
    void DrawAgainWhole();

private:
    void InstallDevice();
    void OpenPreferences();
    void InstallServices();
    void InstallBot();

    WebCanvas canvas;
    WebFontMetrics metrics;
    WebAudioBackend audio;
    WebDevice device;
    WebPreferenceStore preferences;
    std::unique_ptr<FetchHttpClient> http;
    std::unique_ptr<AnalyticsServices> analytics;
    std::unique_ptr<WebTimings> timings;
    const DrawList* lastList =
        nullptr;  // the engine's list, as the last frame built it  // only when the page asks for "?timings"
};

}  // namespace lm::web
