/*
 * Turns the command line into one run of the program and an exit status. Main either prints a deal
 * or loads the configuration and hands over to the desktop or the headless front end. Both go
 * through PrepareRun, InstallServices and LoadFirstScreen in that order, since each step reads
 * what the one before left in the members. HttpClient, Prefs and AnalyticsServices receive raw
 * pointers to objects owned here, so EndRun clears each pointer before it frees the object. Set-up
 * failures travel up as ExitStatus numbers once their message has been printed.
 */
#include "app/LumoraApp.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "app/DataFolder.h"
#include "app/GameScreens.h"
#include "app/ServerSecret.h"
#include "backend/BackendScreens.h"
#include "backend/LoadingManager.h"
#include "backends/headless/ExitStatus.h"
#include "backends/headless/HeadlessRunner.h"
#include "backends/headless/Script.h"
#include "backends/sdl/SdlApp.h"
#include "backends/sdl/SdlOffscreenRenderer.h"
#include "economy/MiniGameBot.h"
#include "match/BotJugador.h"
#include "platform/AdsServices.h"
#include "platform/AnalyticsLocalServices.h"
#include "platform/Audio.h"
#include "platform/CurlHttpClient.h"
#include "platform/Engine.h"
#include "platform/ImageSearch.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SocialNetworkLocal.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "server/EmbeddedServer.h"

namespace lm::app {

namespace {
// "720x1280" → {720, 1280}; sizes from 16 to 8192 pixels a side.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The last %c is there to catch leftovers: "720x1280" fills three fields and passes, while
    // "720x1280p" fills four and "720x" only two, so both are refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X'))
        return std::nullopt;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return std::nullopt;
    return std::make_pair(w, h);
}

void Complain(const std::string& message) {
    std::fprintf(stderr, "lumora: %s\n", message.c_str());
}

// An empty file succeeds with an empty `out`; false for a file that cannot be opened, and `out` is
// then untouched.
bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

void ApplyLogLevel(const EnvLookup& env) {
    // Only the exact lower-case words match. An unset variable changes nothing, and an unknown
    // word is reported without touching the level.
    auto v = env("LUMORA_LOG_LEVEL");
    if (!v) return;
    if (*v == "debug")
        Log::SetConsoleLevel(LogLevel::Debug);
    else if (*v == "info")
        Log::SetConsoleLevel(LogLevel::Info);
    else if (*v == "warning")
        Log::SetConsoleLevel(LogLevel::Warning);
    else if (*v == "error")
        Log::SetConsoleLevel(LogLevel::Error);
    else
        Complain("LUMORA_LOG_LEVEL must be debug, info, warning or error; keeping info");
}

// A window needs an X11 or Wayland display, unless SDL was told which video driver to use.
bool HasDisplay(const EnvLookup& env) {
    // An empty variable counts as unset. This looks at the environment only, so a display that is
    // named but cannot be opened is found later, through the status of sdl::RunDesktop.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (auto v = env(name); v && !v->empty()) return true;
    return false;
}

}  // namespace

// Constructor and destructor are defined here rather than in the header because the header only
// forward-declares EmbeddedServer, and the unique_ptr member needs the complete type to delete it.
LumoraApp::LumoraApp() = default;
// After Main the folder is already gone and its name cleared, so this does nothing; it matters to
// a caller that uses the public RunWithoutDisplay directly and so never reaches Main's EndRun.
LumoraApp::~LumoraApp() {
    RemoveDemoFolder();
}

// Fills `args`. When `finished` comes back true the program has nothing left to run (help, version
// or a usage error) and the returned status is its exit status.
int LumoraApp::ParseCommandLine(int argc, char** argv, bool& finished) {
    finished = false;
    CLI::App cli{
        "Bingo Lumora: a free-to-play 75-ball bingo game.\n"
        "Without options it opens a window and plays against a game server started in-process.",
        "lumora"};
    cli.set_version_flag("--version", std::string("lumora ") + LUMORA_VERSION);

    // The option is kept in a variable so that the headless-only options can name it in needs():
    // `--script` without `--headless` is then a usage error instead of being silently ignored.
    auto* headless =
        cli.add_flag("--headless", args.headless,
                     "Run without a window: virtual clock, scripted input, machine-readable trace");
    cli.add_option("--script", args.script, "Headless script to run (one command a line)")
        ->check(CLI::ExistingFile)
        ->needs(headless);
    cli.add_option("--trace", args.trace, "Write the headless trace (JSON Lines) to this file; - for stdout")
        ->needs(headless);
    cli.add_option("--screenshots", args.screenshots, "Folder for the script's screenshots (PNG)")
        ->needs(headless);
    cli.add_option(
           "--screenshot-size", args.screenshotSize,
           "Pixel size of the screenshots, WIDTHxHEIGHT (default 1080x1920; the canvas is letter-boxed)")
        ->needs(headless)
        ->check([](const std::string& text) {
            // CLI11 takes an empty string from a check as success and other text as the error
            // message.
            return ParseSize(text) ? std::string() : "expected WIDTHxHEIGHT";
        });
    cli.add_option("--dt", args.dt, "Virtual seconds per headless frame (default 1/60)")
        ->check(CLI::Range(0.0001, 1.0))
        ->needs(headless);
    cli.add_option("--data", args.data,
                   "Data folder (default $LUMORA_DATA, $XDG_DATA_HOME/lumora, "
                   "~/.local/share/lumora)");
    cli.add_option("--server", args.server, "Play against the game server at this base address")
        ->check(CLI::Validator(
            [](std::string& url) {
                return IsServerUrl(url) ? std::string()
                                        : "must be an http:// or https:// address, got " + url;
            },
            "URL"));
    cli.add_flag("--bot", args.bot, "Let the bot play the match");
    cli.add_flag(
        "--bot-daubs", args.botDaubs,
        "Let the bot play every match the script leads to, without driving the road or ending the run");
    cli.add_flag("--bot-minigame", args.botMiniJuego,
                 "Let a bot play the bingo mini-game whenever it is open");

    // The required() options below bind only when `deal` is given; plain `lumora` does not ask for
    // a seed.
    auto* deal = cli.add_subcommand("deal", "Print the deterministic set-up of one match as JSON");
    deal->add_option("--seed", args.dealArgs.seed, "Match seed (a 32-bit integer)")->required();
    deal->add_option("--casino", args.dealArgs.casino, "Casino number, 1 to 15")
        ->required()
        ->check(CLI::Range(1, 15));
    deal->add_option("--cards", args.dealArgs.cards, "Number of cards, 1 to 3")
        ->required()
        ->check(CLI::Range(1, 3));
    deal->add_option("--games-played", args.dealArgs.gamesPlayed,
                     "Matches played before this one (default 0)")
        ->check(CLI::NonNegativeNumber);
    // Zero or one subcommand: without one, the game itself runs.
    cli.require_subcommand(0, 1);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        finished = true;
        // CLI11 throws for --help and --version as well, and exit() returns 0 for those. Its other
        // codes are folded into kExitUsage, so callers see only values of ExitStatus.
        int status = cli.exit(e);  // prints help, the version or the error
        return status == 0 ? kExitOk : kExitUsage;
    }
    args.deal = deal->parsed();
    return kExitOk;
}

// The log level is applied first, so that it already holds for the warnings logged at the end.
int LumoraApp::LoadConfiguration() {
    EnvLookup env = ProcessEnvironment();
    ApplyLogLevel(env);
    std::string error;
    if (!AppConfigLoader::Load(config, env, ProcessLumoraVariables(), error)) {
        Complain("configuration: " + error);
        return kExitUsage;
    }
    // Applied after loading, so the command line wins over a server the loader found elsewhere.
    if (!args.server.empty()) config.SetServer(args.server);
    for (const auto& w : config.warnings)
        Log::Warning("configuration: ", w);
    return kExitOk;
}

// The deal is answered before the configuration is read, so a bad configuration cannot stop it and
// no data folder or server is opened for it.
int LumoraApp::Main(int argc, char** argv) {
    bool finished = false;
    int status = ParseCommandLine(argc, argv, finished);
    if (finished) return status;
    if (args.deal) return RunDeal(args.dealArgs);
    if ((status = LoadConfiguration()) != kExitOk) return status;
    try {
        status = args.headless ? RunHeadless() : RunDesktop();
    } catch (const std::exception& e) {
        Complain(std::string("stopped by an unexpected error: ") + e.what());
        status = kExitRuntime;
    }
    // Reached after success, an error status and an exception alike. A run may have stopped at any
    // step, which is why EndRun tests each owned object before taking it down.
    EndRun();
    return status;
}

// Both the preferences and the embedded server keep files under Paths::DataFile, so the folder
// must be settled first. `prepared` is set last: an attempt that failed halfway is not taken for a
// finished one, and a second call after a success returns at once.
int LumoraApp::PrepareRun() {
    if (prepared) return kExitOk;
    std::string error;
    dataFolder = DataFolder::Resolve(args.data, ProcessEnvironment(), error);
    if (dataFolder.empty() || !DataFolder::Prepare(dataFolder, error)) {
        Complain(error);
        return kExitDataFolder;
    }
    Paths::SetDataFolder(dataFolder);
    InstallAssetRoots();
    if (int status = OpenPreferences(); status != kExitOk) return status;
    if (int status = StartGameServer(); status != kExitOk) return status;
    prepared = true;
    return kExitOk;
}

// Prefs gets the store only when the game may go on with it. An absent file is as good as a loaded
// one, and a corrupt one has been set aside; an unreadable one ends the run before anything can be
// saved over it.
int LumoraApp::OpenPreferences() {
    preferences = std::make_unique<FilePreferenceStore>(Paths::DataFile("preferences.json"));
    switch (preferences->Load()) {
        case FilePreferenceStore::LoadResult::Loaded:
        case FilePreferenceStore::LoadResult::Absent:
            break;
        case FilePreferenceStore::LoadResult::CorruptKeptAside:
            Log::Error("preferences: ", preferences->Path(), " could not be read; it was kept as ",
                       preferences->KeptAsidePath(), " and the game starts with fresh preferences");
            break;
        case FilePreferenceStore::LoadResult::Unreadable:
            // Saving over a file we could not read would lose it: stop instead.
            Complain("the preferences file " + preferences->Path() + " cannot be read; fix its permissions");
            preferences.reset();
            return kExitDataFolder;
    }
    Prefs::SetStore(preferences.get());
    return kExitOk;
}

int LumoraApp::StartGameServer() {
    // With a server chosen, `embeddedServer` stays null, and a missing signing secret is only
    // warned about.
    if (config.ServerChosen()) {
        Log::Info("playing against the game server at ", config.ServerUrl());
        if (config.SigningSecret().empty())
            Log::Warning("no signing secret is set for ", config.ServerUrl(), " (LUMORA_SIGNING_SECRET, or ",
                         config.backend.release ? "secretRELEASE" : "secretDEV",
                         " in the configuration file): the game signs with the secret its account is given "
                         "at sign-in, "
                         "and servers that check signatures but give no such secret will refuse the "
                         "signed requests, so scores will not count and video prizes will not pay");
        return kExitOk;
    }
    std::string secret, error;
    if (!ServerSecret::LoadOrCreate(Paths::DataFile("server-secret"), secret, error)) {
        Complain("the embedded game server has no secret: " + error);
        return kExitDataFolder;
    }
    embeddedServer = std::make_unique<server::EmbeddedServer>(
        server::EmbeddedServer::Defaults(Paths::DataFile("lumora-server.db"), secret));
    // A failed start is turned into a status here, and the half-started object is dropped so that
    // EndRun does not try to stop it.
    try {
        embeddedServer->Start();
    } catch (const std::exception& e) {
        embeddedServer.reset();
        Complain(std::string("the embedded game server could not start: ") + e.what());
        return kExitRuntime;
    }
    // The game is pointed at the embedded server through the same settings a chosen server would
    // use. InstallServices and LoadFirstScreen read them, so they must come after this.
    config.ServerUrl() = embeddedServer->BaseUrl();
    config.SigningSecret() = secret;
    // RunHeadless hands the configuration's secrets to the trace before PrepareRun, when this one
    // does not exist yet, so it has to be added separately.
    trace.AddSecret(secret);
    Log::Info("embedded game server at ", config.ServerUrl());
    return kExitOk;
}

// Replaces the whole list, so the second call in a headless run, from PrepareRun, does not add the
// roots twice.
void LumoraApp::InstallAssetRoots() {
    std::vector<std::string> roots;
    if (auto v = ProcessEnvironment()("LUMORA_ASSETS"); v && !v->empty()) {
        std::stringstream list(*v);
        // The folders from the variable come before the built-in ones, and empty items are
        // dropped: "/a::/b" gives /a, /b, then the two source folders.
        for (std::string item; std::getline(list, item, ':');)
            if (!item.empty()) roots.push_back(item);
    }
    roots.push_back(LUMORA_SOURCE_ASSETS);
    roots.push_back(std::string(LUMORA_SOURCE_ASSETS) + "/generated");
    Paths::SetAssetRoots(roots);
}

// Needs the final server address and secret, hence runs after PrepareRun. The `http` and
// `analytics` members must outlive the pointers set here.
void LumoraApp::InstallServices() {
    CurlHttpClient::Settings httpSettings;
    httpSettings.timeoutSeconds = config.backend.httpTimeoutSeconds;
    httpSettings.maxReplyBytes = config.backend.maxReplyBytes;
    http = std::make_unique<CurlHttpClient>(httpSettings);
    HttpClient::Set(http.get());
    SetBackendConfig(config.backend);
    AdsPlatform::SetSettings(config.ads);
    InstallImageSearch();
    auto local = std::make_unique<AnalyticsLocalServices>(config.analytics);
    local->AddStandardSinks();
    AnalyticsServices::Set(local.get());
    // Moving the unique_ptr does not move the object, so the pointer registered just above stays
    // valid.
    analytics = std::move(local);
    Log::Debug("configuration: ", config.Describe());
}

// The invented rivals' picture search: keys "imagesearch" (the service's key) and "imagesearchurl" (its
// search address); without an address the game server's own stand-in of the service answers, and then a
// key of our own is enough.
void LumoraApp::InstallImageSearch() {
    // With an address but no key, the key stays empty; with a key but no address, the given key is
    // kept; with neither, the fixed key below is filled in.
    ImageSearchSettings search;
    if (auto url = config.keys.find("imagesearchurl"); url != config.keys.end()) search.address = url->second;
    if (auto key = config.keys.find("imagesearch"); key != config.keys.end()) search.key = key->second;
    // The game server's stand-in of the service checks that a key is given, not which one.
    if (search.address.empty() && search.key.empty()) search.key = "lumora-stand-in";
    ImageSearch::Configure(search);
    // The social network's stand-in has its friends' pictures served by the game server's stand-in too.
    if (auto* local = dynamic_cast<SocialNetworkLocal*>(&SocialNetwork::Get()))
        local->SetPictureAddress(config.ServerUrl() + "/image-search/avatar/");
}

// Registration comes before FirstScreen, which falls back to the demonstration screen when
// "Loading" does not exist. The "run" line is emitted before the load, so it precedes whatever the
// screen itself traces.
void LumoraApp::LoadFirstScreen() {
    RegisterGameScreens();
    std::string first = FirstScreen();
    Trace::Emit("run", {{"version", LUMORA_VERSION},
                        {"first", first},
                        {"data", dataFolder},
                        {"server", config.ServerUrl()},
                        {"embeddedServer", embeddedServer != nullptr}});
    SceneManager::Get().Load(first);
}

// Can run twice in one process: RunWithoutDisplay ends a failed desktop run with it, and Main
// calls it again after the demo. Each block clears the shared pointer, then frees the object, so a
// repeat finds null members and skips them.
void LumoraApp::EndRun() {
    // Screens and persistents go first (they may still send or save), then what they used.
    Engine::Get().Shutdown();
    Audio::SetBackend(nullptr);
    if (analytics) {
        AnalyticsServices::Set(nullptr);
        analytics.reset();
    }
    if (http) {
        HttpClient::Set(nullptr);
        http.reset();
    }
    if (embeddedServer) {
        // Stopped only after the screens and the HTTP client that talk to it are gone.
        embeddedServer->Stop();
        embeddedServer.reset();
    }
    if (preferences) {
        Prefs::SetStore(nullptr);
        preferences.reset();
    }
    // RunHeadless may have given the engine the metrics of `offscreen`, so they are withdrawn
    // before the renderer is freed.
    Engine::Get().SetFontMetrics(nullptr);
    offscreen.reset();
    trace.Close();
    // Lets PrepareRun do its full work again for the demo run that may follow.
    prepared = false;
    // Comes last because the demo's preferences and server database live in this folder and are
    // closed by now.
    RemoveDemoFolder();
}

// Deletes only the scratch folder made by RunWithoutDisplay, not one named with --data. The name
// is cleared even when removal fails, so the failure is reported once and not retried.
void LumoraApp::RemoveDemoFolder() {
    if (demoFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(demoFolder, ec);
    if (ec) Complain("the temporary data folder " + demoFolder + " could not be removed: " + ec.message());
    demoFolder.clear();
}

// The renderer is optional here: on failure `offscreen` stays null and the run continues, leaving
// it to the runner's Preflight to accept or refuse the script.
void LumoraApp::CreateOffscreenRenderer() {
    auto renderer = std::make_unique<sdl::SdlOffscreenRenderer>();
    std::string error;
    if (renderer->Init(error))
        offscreen = std::move(renderer);
    else
        Log::Warning("no off-screen renderer (", error, "); texts are measured approximately");
}

// What can be refused cheaply is checked first: the script is read, parsed and put through
// Preflight before the trace, the data folder or the server is opened, so a bad script leaves none
// of them behind.
int LumoraApp::RunHeadless() {
    headless::Script script;
    if (!args.script.empty()) {
        std::string text;
        if (!ReadWholeFile(args.script, text)) {
            Complain("cannot read the script " + args.script);
            return kExitUsage;
        }
        script = headless::ScriptParser::Parse(text);
        for (const auto& e : script.errors)
            Complain(args.script + ":" + std::to_string(e.line) + ": malformed line: " + e.message);
        // Tested after the loop, so one run reports every malformed line.
        if (!script.Ok()) return kExitUsage;
    }

    InstallAssetRoots();  // the renderer's fonts are assets
    CreateOffscreenRenderer();
    headless::HeadlessOptions options;
    options.dt = args.dt;
    options.scriptName = args.script.empty() ? "script" : args.script;
    options.screenshotDir = args.screenshots;
    if (auto size = ParseSize(args.screenshotSize)) {
        options.screenshotWidth = size->first;
        options.screenshotHeight = size->second;
    }
    options.renderer = offscreen.get();
    // The callback holds `this`; the runner is local to this function, so it cannot outlive the
    // object.
    options.stuck = [this] { return StuckReason(); };
    headless::HeadlessRunner runner(options);
    std::string message;
    if (int status = runner.Preflight(script, message); status != kExitOk) {
        Complain(message);
        return status;
    }

    if (!args.trace.empty()) {
        std::string error;
        if (!trace.Open(args.trace, error)) {
            Complain(error);
            return kExitRuntime;
        }
        for (const auto& secret : config.Secrets())
            trace.AddSecret(secret);
        trace.Install();
    }
    Time::Reset();
    if (int status = PrepareRun(); status != kExitOk) return status;
    Audio::SetBackend(nullptr);  // silent: clips keep time, and the channels trace every play
    // Without these metrics, texts are measured approximately, as the warning in
    // CreateOffscreenRenderer says.
    if (offscreen && offscreen->Metrics()) Engine::Get().SetFontMetrics(offscreen->Metrics());
    InstallServices();
    LoadFirstScreen();
    if (args.bot) BotJugador::Instala();  // plays the next match; ends the run once its score is sent
    // With both flags the full bot installed above wins, and this limited one is left out.
    if (args.botDaubs && !args.bot) {
        BotJugador::Opciones soloJuega;
        soloJuega.conduce = false;
        soloJuega.salirAlTerminar = false;
        soloJuega.imprimeResumen = false;
        BotJugador::Instala(soloJuega);
    }
    if (args.botMiniJuego) MiniGameBot::Instala();
    // Without a script nothing here sets an end: the run lasts until something quits it, such as
    // the bot once its score is sent, or StuckReason gives a reason to stop.
    return args.script.empty() ? runner.RunUntilQuit() : runner.Run(script);
}

std::string LumoraApp::StuckReason() const {
    // The loading screen's "no connection" notice waits for a tap on its retry.
    const auto* loading = SceneManager::Get().FindController<LoadingManager>();
    // An empty answer means "not stuck". It covers other screens, where no LoadingManager is
    // found, as well as a notice that is not set or is hidden.
    if (!loading || !loading->sinConexion || !loading->sinConexion->ActiveSelf()) return {};
    return "the game server at " + config.ServerUrl() +
           " does not answer: the start-up stopped at the \"no connection\" notice, whose retry needs a "
           "player; giving up";
}

// The demo can be reached two ways: here, before anything is opened, or further down, when SDL
// reports no display after PrepareRun has already opened the player's folder.
int LumoraApp::RunDesktop() {
    if (!HasDisplay(ProcessEnvironment()))
        return RunWithoutDisplay("no display found (DISPLAY and WAYLAND_DISPLAY are unset)");
    if (int status = PrepareRun(); status != kExitOk) return status;
    // The cast cuts the clock count down to 32 bits. Headless runs do not pass here, so this clock
    // value does not enter them.
    Random::Shared().Seed(static_cast<int32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    sdl::DesktopOptions options;
    options.onReady = [this] {
        InstallServices();
        LoadFirstScreen();
        if (args.bot) BotJugador::Instala();
    };
    int status = sdl::RunDesktop(options);
    // Only this status leads to the demo; any other failure of the window becomes kExitRuntime.
    if (status == sdl::kDesktopNoDisplay) return RunWithoutDisplay("no window could be opened (no display)");
    return status == sdl::kDesktopOk ? kExitOk : kExitRuntime;
}

// EndRun also resets `prepared`. Without that, PrepareRun would return at once in the demo, which
// would then go on with the player's folder and no preferences or server.
int LumoraApp::RunWithoutDisplay(const std::string& reason) {
    // The demo is not the player's game: it must not use up their guided first match nor touch their
    // preferences and account, so unless --data names a folder it plays in a scratch one of its own.
    if (prepared) EndRun();  // the window failed after the player's folder was opened
    std::string where;
    if (args.data.empty()) {
        std::string error;
        demoFolder = DataFolder::MakeTemporary(error);
        if (demoFolder.empty()) {
            Complain(reason + "; the headless demo needs a temporary data folder: " + error);
            return kExitDataFolder;
        }
        // PrepareRun resolves the folder from `args.data`, so this is what sends the demo to the
        // scratch folder.
        args.data = demoFolder;
        where = " in the temporary data folder " + demoFolder + " (removed afterwards)";
    }
    Complain(reason + "; a bot plays one match headless instead" + where);
    // The arguments are rewritten to read like `--headless --bot` with no script, which makes
    // RunHeadless run until the bot quits.
    args.headless = true;
    args.bot = true;
    args.script.clear();
    return RunHeadless();
}

}  // namespace lm::app
