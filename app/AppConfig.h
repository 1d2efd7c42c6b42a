#pragma once
// The game's deployment settings in one object: built-in defaults, then the configuration file
// ($XDG_CONFIG_HOME/lumora/config.json, else ~/.config/lumora/config.json, or $LUMORA_CONFIG), then the
// LUMORA_* environment, then the command line. Secrets are held here and never logged or printed.
//
// config.json, every field optional (environment variable in brackets):
//   urlDEV [LUMORA_URL_DEV], urlRELEASE [LUMORA_URL_RELEASE], release [LUMORA_RELEASE]
//   secretDEV [LUMORA_SECRET_DEV], secretRELEASE [LUMORA_SECRET_RELEASE]
//   httpTimeoutSeconds [LUMORA_HTTP_TIMEOUT]
//   firstSeed [LUMORA_FIRST_SEED]          the guided first match's seed, a 32-bit integer (73519)
//   modifiedSeeds [LUMORA_MODIFIED_SEEDS]  the seeds of the matches after it, in order: a JSON list, or
//                                          "40127,88301,12953,67012,25478" in the environment (those five);
//                                          the server accepts only the seeds of its rules'
//                                          match.client_seed_schedule
//   social: { appId, clientToken, graphVersion, invitationHost, invitationTracker, leaderboard1,
//             leaderboard2, leaderboard3 (the game service's one-, two- and three-card leaderboards) }
//             [LUMORA_SOCIAL_APP_ID, …, LUMORA_LEADERBOARD_1, …]
//   analytics: { logFile, rudderWriteKey, rudderDataPlaneUrl, gameAnalyticsGameKey, gameAnalyticsSecretKey,
//                adjustAppToken, adjustTokens: { event: token } }  [LUMORA_ANALYTICS_LOG_FILE, …]
//   ads: { mediationAppKey, rewardedAdUnit, useDirectNetwork, directNetworkAppKey, adQualityAppKey }
//   keys: { name: value }  other outside services' keys  [LUMORA_KEY_<NAME>]
// LUMORA_SERVER sets the address, and LUMORA_SIGNING_SECRET the secret, of the mode `release` selects.
// Read outside the table: LUMORA_CONFIG, LUMORA_DATA, LUMORA_ASSETS, LUMORA_LOG_LEVEL, and
// LUMORA_MAX_FRAMES (the desktop window closes after that many frames; for tests and measurements), and
// LUMORA_SEASON_DATE (YYYY-MM-DD: the day the seasonal looks are judged on, to preview or test them).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendConfig.h"
#include "platform/AdsServices.h"
#include "platform/AnalyticsServices.h"

namespace lm::app {

struct AppConfig {
    BackendConfig backend;
    AnalyticsSettings analytics;
    AdsSettings ads;
    // Keys of the other outside services ("imagesearch", and "imagesearchurl" for its address); treated
    // as secrets.
    std::map<std::string, std::string> keys;

    std::string configFile;                         // the file that was read; empty when none was
    bool urlDEVSet = false, urlRELEASESet = false;  // set by the file, the environment or --server
    std::vector<std::string> warnings;              // unknown settings, a secrets file others may read

    // True when an address for the mode `release` selects was given; otherwise the game plays against
    // the embedded server.
    bool ServerChosen() const { return backend.release ? urlRELEASESet : urlDEVSet; }
    // The base address and secret of the mode `release` selects.
    std::string& ServerUrl() { return backend.release ? backend.urlRELEASE : backend.urlDEV; }
    const std::string& ServerUrl() const { return backend.release ? backend.urlRELEASE : backend.urlDEV; }
    std::string& SigningSecret() { return backend.release ? backend.secretRELEASE : backend.secretDEV; }
    // `--server URL` (and LUMORA_SERVER): the base address of the selected mode.
    void SetServer(const std::string& url);

    // Every secret the configuration holds, for the trace's redaction.
    std::vector<std::string> Secrets() const;
    // A summary for the log: addresses and flags; secrets only as "set" or "unset".
    std::string Describe() const;
};

// Reads the environment through a function so tests can pass their own.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();
// Names of the process's LUMORA_* variables (checked for typos and for LUMORA_KEY_*).
std::vector<std::string> ProcessLumoraVariables();

class AppConfigLoader {
public:
    // Defaults, then the file (when present), then the environment. False with `error` set when the file
    // is not valid JSON or a value has the wrong form; the message names the file and field or variable.
    static bool Load(AppConfig& config, const EnvLookup& env, const std::vector<std::string>& lumoraVariables,
                     std::string& error);
    static std::string ConfigFilePath(const EnvLookup& env);
    static bool ApplyFile(AppConfig& config, const std::string& path, std::string& error);
    static bool ApplyEnvironment(AppConfig& config, const EnvLookup& env,
                                 const std::vector<std::string>& lumoraVariables, std::string& error);
};

// "http://host[:port][/path]" or "https://…"; the form every server address must have.
bool IsServerUrl(const std::string& url);

}  // namespace lm::app
