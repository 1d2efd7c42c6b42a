#include "backends/web/WebApp.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "app/GameScreens.h"
#include "backend/BackendScreens.h"
#include "match/BotJugador.h"
#include "platform/AdsServices.h"
#include "platform/AnalyticsLocalServices.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/ImageSearch.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Time.h"

// The page's address ("http://host:port"): the game server that served the page is the one it plays on.
// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(char*, lumora_js_origin, (), { return allocateUTF8(location.origin); });
// The browser's language as a locale ("es-ES" -> "es_ES").
EM_JS(char*, lumora_js_language, (),
      { return allocateUTF8((navigator.language || "en").replace("-", "_")); });
// This browser's device identifier, made once and kept in its storage (a fresh one each run when
// storage is off).
EM_JS(char*, lumora_js_device_id, (), { return allocateUTF8(LumoraPage.deviceId()); });
EM_JS(char*, lumora_js_model, (), { return allocateUTF8("Browser " + navigator.platform); });
EM_JS(double, lumora_js_random_seed, (), { return crypto.getRandomValues(new Uint32Array(1))[0]; });
// True when the page's address carries the flag ("?timings", "?bot").
EM_JS(int, lumora_js_page_flag, (const char* name),
      { return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0; });
// Waits until the canvas holds the frame just drawn, so a frame's time includes its pixels.
EM_JS(void, lumora_js_finish_drawing, (), { LumoraPage.finishDrawing(); });
// clang-format on

namespace lm::web {

namespace {

std::string TakeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

WebApp::WebApp() = default;

WebApp::~WebApp() {
    Engine::Get().Shutdown();
    AnalyticsServices::Set(nullptr);
    HttpClient::Set(nullptr);
    Audio::SetBackend(nullptr);
    Device::SetBackend(nullptr);
    Prefs::SetStore(nullptr);
    Engine::Get().SetFontMetrics(nullptr);
}

void WebApp::Start() {
    InstallDevice();
    // The page's files sit in the module's file system under /assets (translations) and /data.
    Paths::SetDataFolder("/data");
    Paths::SetAssetRoots({"/assets"});
    OpenPreferences();
    Engine::Get().SetFontMetrics(&metrics);
    Audio::SetBackend(&audio);
    Random::Shared().Seed(static_cast<int32_t>(uint32_t(lumora_js_random_seed())));
    InstallServices();
    app::RegisterGameScreens();
    SceneManager::Get().Load(app::FirstScreen());
    if (lumora_js_page_flag("timings")) timings = std::make_unique<WebTimings>();
    if (lumora_js_page_flag("bot")) InstallBot();
}

// "?bot": the game's bot plays the next match with three cards (the benchmark's busiest screen), through
// the screen's own taps, and the game goes on as usual afterwards.
void WebApp::InstallBot() {
    BotJugador::Opciones options;
    options.cartones = 3;
    options.imprimeResumen = false;
    options.salirAlTerminar = false;
    BotJugador::Instala(options);
}

void WebApp::InstallDevice() {
    setenv("LANG", TakeString(lumora_js_language()).c_str(), 1);
    Device::SetUniqueIdentifier(TakeString(lumora_js_device_id()));
    Device::SetModel(TakeString(lumora_js_model()));
    Device::SetBackend(&device);
}

void WebApp::OpenPreferences() {
    preferences.Load();
    Prefs::SetStore(&preferences);
}

void WebApp::InstallServices() {
    BackendConfig config;
    config.urlDEV = TakeString(lumora_js_origin());
    config.release = false;
    // No secret of the server's: nothing a player can read out of the page signs for anyone else; the
    // game signs with the account's own secret from its sign-in reply.
    FetchHttpClient::Settings settings;
    settings.timeoutSeconds = config.httpTimeoutSeconds;
    settings.maxReplyBytes = config.maxReplyBytes;
    http = std::make_unique<FetchHttpClient>(settings);
    HttpClient::Set(http.get());
    SetBackendConfig(config);
    // The game server's own stand-in of the picture search checks that a key is given, not which one.
    ImageSearchSettings search;
    search.key = "lumora-stand-in";
    ImageSearch::Configure(search);
    auto local = std::make_unique<AnalyticsLocalServices>();
    local->AddStandardSinks();
    analytics = std::move(local);
    AnalyticsServices::Set(analytics.get());
}

void WebApp::DrawAgainWhole() {
    if (!lastList) return;
    canvas.Invalidate();
    canvas.Present(*lastList);
}

void WebApp::Frame(double realDelta) {
    const double began = emscripten_get_now();
    Engine& engine = Engine::Get();
    engine.Frame(realDelta);
    const DrawList& list = engine.BuildDrawList();
    const double listReady = emscripten_get_now();
    canvas.Present(list);
    lastList = &list;
    if (!timings) return;
    lumora_js_finish_drawing();
    const size_t changed = canvas.Backdrop().FirstChanged();
    timings->FrameDrawn(began, listReady, emscripten_get_now(), Time::Now(), canvas.DamagedShare(),
                        canvas.Backdrop().StillCommands(),
                        changed < list.commands.size() ? &list.commands[changed] : nullptr);
}

}  // namespace lm::web
