#pragma once
// The outside analytics services as the game sees them: the Firebase event log, Adjust attribution,
// GameAnalytics and RudderStack. The app installs an implementation (the local stand-in records every
// call to its sinks); game code reaches it through Get().
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lm {

// Deployment settings, filled by the app from its configuration. Keys and tokens are never built in.
struct AnalyticsSettings {
    // RudderStack.
    std::string rudderWriteKey;
    std::string rudderDataPlaneUrl;  // e.g. "https://hosted.example.net"; empty: no HTTP delivery
    // GameAnalytics.
    std::string gameAnalyticsGameKey;
    std::string gameAnalyticsSecretKey;
    std::vector<std::string> gameAnalyticsCurrencies{"coins", "gems", "boosters", "cups"};
    std::vector<std::string> gameAnalyticsItemTypes{"reward", "continuity"};
    // Adjust: the app token and one 6-character token per event key ("Registro", "home_click_level_3",
    // "home_click_level_other", ...). An event without a configured token is recorded with an empty token.
    std::string adjustAppToken;
    std::map<std::string, std::string> adjustTokens;
    // Local record: a JSON Lines file in the data folder; empty: none.
    std::string logFile = "analytics.jsonl";
    // HTTP delivery limits.
    double httpTimeoutSeconds = 10;
    int httpMaxAttempts = 3;
    size_t httpBatchSize = 30;
};

// RudderStack client configuration given at start-up.
struct RudderConfig {
    std::string writeKey;
    std::string dataPlaneUrl;
    double flushIntervalSeconds = 10;
    bool gzip = true;
    size_t dbCountThreshold = 10000;  // events kept locally at most
    bool trackLifecycleEvents = true;
    bool recordScreenViews = true;
    std::string logLevel = "info";
};

// One call as a sink records it.
struct AnalyticsEvent {
    std::string destination;  // "firebase", "adjust", "gameanalytics", "rudderstack"
    std::string kind;         // "event", "user_id", "user_property", "collection", "session_parameter",
                              // "design", "resource", "progression", "init", "identify", "track", "screen"
    std::string name;
    nlohmann::json params = nlohmann::json::object();
    std::string token;                               // Adjust event token
    nlohmann::json user = nlohmann::json::object();  // identity, user properties, session parameters
    nlohmann::json ToJson() const;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Record(const AnalyticsEvent& event) = 0;
    virtual void Update() {}  // once a frame
};

enum class ResourceFlow { Source, Sink };

class AnalyticsServices {
public:
    virtual ~AnalyticsServices() = default;
    virtual const AnalyticsSettings& Settings() const = 0;

    // Firebase Analytics.
    virtual void FirebaseSetCollectionEnabled(bool enabled) = 0;
    virtual void FirebaseLogEvent(const std::string& name, const nlohmann::json& params = {}) = 0;
    virtual void FirebaseSetUserId(const std::string& userId) = 0;
    virtual void FirebaseSetUserProperty(const std::string& name, const std::string& value) = 0;

    // Adjust.
    virtual void AdjustTrackEvent(const std::string& token, const std::string& name,
                                  const std::map<std::string, std::string>& callbackParams = {}) = 0;
    virtual void AdjustAddSessionCallbackParameter(const std::string& key, const std::string& value) = 0;

    // GameAnalytics.
    virtual void GameAnalyticsDesignEvent(const std::string& eventId) = 0;
    virtual void GameAnalyticsDesignEvent(const std::string& eventId, double value) = 0;
    // Amounts of 0 or less are dropped, as the service does.
    virtual void GameAnalyticsResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                            const std::string& itemType, const std::string& itemId) = 0;
    virtual void GameAnalyticsProgressionStart(const std::string& progression01) = 0;

    // RudderStack.
    virtual void RudderInit(const RudderConfig& config) = 0;
    virtual void RudderIdentify(const std::string& userId) = 0;
    virtual void RudderTrack(const std::string& event, const nlohmann::json& properties) = 0;
    virtual void RudderScreen(const std::string& screen) = 0;

    // Once a frame (timed delivery).
    virtual void Update() = 0;

    // The installed services; a local stand-in recording to the trace when none was installed.
    static AnalyticsServices& Get();
    static void Set(AnalyticsServices* services);  // not owned; null reinstalls the default
};

}  // namespace lm
