#pragma once
// The `lumora` program: reads the command line and the configuration, prepares the data folder, starts
// the embedded game server when no other server is named, and runs the game on the desktop or headless.
#include <memory>
#include <string>

#include "app/AppConfig.h"
#include "app/DealCommand.h"
#include "backends/headless/OffscreenRenderer.h"
#include "backends/headless/TraceWriter.h"
#include "platform/AnalyticsServices.h"
#include "platform/Http.h"
#include "platform/Preferences.h"

namespace lm::server {
class EmbeddedServer;
}

namespace lm::app {

struct CommandLine {
    bool headless = false;
    bool bot = false;
    bool botDaubs = false;      // the bot plays the matches a script leads to, and nothing else
    bool botMiniJuego = false;  // a bot plays the bingo mini-game whenever a script opens it
    std::string script, trace, screenshots, screenshotSize = "1080x1920", data, server;
    double dt = 1.0 / 60;
    bool deal = false;
    DealArguments dealArgs;
};

class LumoraApp {
public:
    LumoraApp();
    ~LumoraApp();

    int Main(int argc, char** argv);

    // The desktop front end calls this when it finds no display: says so, then a bot plays one match
    // headless and its summary is printed.
    int RunWithoutDisplay(const std::string& reason);

    const AppConfig& Config() const { return config; }
    const std::string& DataFolderPath() const { return dataFolder; }

private:
    int ParseCommandLine(int argc, char** argv, bool& finished);
    int LoadConfiguration();
    int RunHeadless();
    int RunDesktop();
    // Why a headless run without a script cannot go on (empty while it can).
    std::string StuckReason() const;

    // Shared by both front ends: data folder, asset roots, preferences, the game server (once a run).
    int PrepareRun();
    int OpenPreferences();
    int StartGameServer();
    void CreateOffscreenRenderer();
    void InstallAssetRoots();
    void InstallServices();
    void InstallImageSearch();
    void LoadFirstScreen();
    void EndRun();
    void RemoveDemoFolder();

    CommandLine args;
    AppConfig config;
    std::string dataFolder;
    std::unique_ptr<FilePreferenceStore> preferences;
    headless::TraceWriter trace;
    std::unique_ptr<OffscreenRenderer> offscreen;
    std::unique_ptr<AnalyticsServices> analytics;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<server::EmbeddedServer> embeddedServer;
    bool prepared = false;
    std::string demoFolder;  // the no-display demo's scratch data folder, removed when the run ends
};

}  // namespace lm::app
