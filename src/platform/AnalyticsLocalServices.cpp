/*
 * Translates each service call into an AnalyticsEvent and passes it through Emit to the sinks in
 * the order they were added. Identity and properties set by earlier calls are remembered here and
 * copied into the user part of later events for the same service. RudderInit may add the HTTP
 * sink, which sees only events emitted after that. Update polls the active scene for screen views
 * and then gives the sinks their turn.
 */
#include "platform/AnalyticsLocalServices.h"

#include <algorithm>

#include "platform/AnalyticsFileSink.h"
#include "platform/AnalyticsHttpSink.h"
#include "platform/AnalyticsTraceSink.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scene.h"

namespace lm {

namespace {

nlohmann::json ToJson(const std::map<std::string, std::string>& values) {
    // Starting from an object makes an empty map come out as {} rather than null.
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, v] : values)
        out[k] = v;
    return out;
}

}  // namespace

AnalyticsLocalServices::AnalyticsLocalServices(AnalyticsSettings settings_)
    : settings(std::move(settings_)) {}

AnalyticsLocalServices::~AnalyticsLocalServices() = default;

void AnalyticsLocalServices::AddStandardSinks() {
    // A second call would add the sinks again and record each event twice.
    if (standardSinks) return;
    standardSinks = true;
    AddSink(std::make_unique<AnalyticsTraceSink>());
    if (!settings.logFile.empty())
        AddSink(std::make_unique<AnalyticsFileSink>(Paths::DataFile(settings.logFile)));
}

// Takes ownership. The returned pointer stays valid as long as these services live: sinks are not
// removed, and growth of the vector moves the owning pointers, not the sinks.
AnalyticsSink* AnalyticsLocalServices::AddSink(std::unique_ptr<AnalyticsSink> sink) {
    sinks.push_back(std::move(sink));
    return sinks.back().get();
}

// Sinks run synchronously on the caller's thread, so a slow Record delays the game call that
// caused it.
void AnalyticsLocalServices::Emit(AnalyticsEvent event) {
    for (auto& sink : sinks)
        sink->Record(event);
}

// ---- Firebase ----

void AnalyticsLocalServices::FirebaseSetCollectionEnabled(bool enabled) {
    firebaseCollection = enabled;
    Emit({"firebase", "collection", enabled ? "enabled" : "disabled"});
}

void AnalyticsLocalServices::FirebaseLogEvent(const std::string& name, const nlohmann::json& params) {
    AnalyticsEvent event{"firebase", "event", name};
    // The default argument is a null json, which fails this test and leaves params as the empty
    // object.
    if (params.is_object()) event.params = params;
    if (!firebaseUserId.empty()) event.user["user_id"] = firebaseUserId;
    if (!firebaseUserProperties.empty()) event.user["properties"] = ToJson(firebaseUserProperties);
    Emit(std::move(event));
}

void AnalyticsLocalServices::FirebaseSetUserId(const std::string& userId) {
    firebaseUserId = userId;
    Emit({"firebase", "user_id", userId});
}

void AnalyticsLocalServices::FirebaseSetUserProperty(const std::string& name, const std::string& value) {
    // A repeated name overwrites the earlier value, so later Firebase events carry only the latest
    // one.
    firebaseUserProperties[name] = value;
    AnalyticsEvent event{"firebase", "user_property", name};
    event.params = {{"value", value}};
    Emit(std::move(event));
}

// ---- Adjust ----

void AnalyticsLocalServices::AdjustTrackEvent(const std::string& token, const std::string& name,
                                              const std::map<std::string, std::string>& callbackParams) {
    AnalyticsEvent event{"adjust", "event", name};
    event.token = token;
    event.params = ToJson(callbackParams);
    // Session parameters go into user, apart from the callback parameters in params, so equal keys
    // do not overwrite each other.
    if (!adjustSessionParams.empty()) event.user["session"] = ToJson(adjustSessionParams);
    // An event without a token is only noted in the debug log and still goes to the sinks.
    if (token.empty()) Log::Debug("Adjust event ", name, " has no token configured");
    Emit(std::move(event));
}

void AnalyticsLocalServices::AdjustAddSessionCallbackParameter(const std::string& key,
                                                               const std::string& value) {
    adjustSessionParams[key] = value;
    AnalyticsEvent event{"adjust", "session_parameter", key};
    event.params = {{"value", value}};
    Emit(std::move(event));
}

// ---- GameAnalytics ----

void AnalyticsLocalServices::GameAnalyticsDesignEvent(const std::string& eventId) {
    Emit({"gameanalytics", "design", eventId});
}

void AnalyticsLocalServices::GameAnalyticsDesignEvent(const std::string& eventId, double value) {
    AnalyticsEvent event{"gameanalytics", "design", eventId};
    event.params = {{"value", value}};
    Emit(std::move(event));
}

void AnalyticsLocalServices::GameAnalyticsResourceEvent(ResourceFlow flow, const std::string& currency,
                                                        float amount, const std::string& itemType,
                                                        const std::string& itemId) {
    // The direction is given by flow, so an amount spent is passed as a positive number with
    // ResourceFlow::Sink.
    if (amount <= 0) {
        Log::Debug("GameAnalytics drops the resource event ", itemType, ":", itemId, " of amount ", amount);
        return;
    }
    // The match is exact and case-sensitive: with the default settings "coins" passes and "Coins"
    // is refused.
    auto declared = [](const std::vector<std::string>& list, const std::string& value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    // Like the service, refuse what the settings do not declare, and say so: it is a fault of ours.
    if (!declared(settings.gameAnalyticsCurrencies, currency) ||
        !declared(settings.gameAnalyticsItemTypes, itemType)) {
        Log::Warning("GameAnalytics drops the resource event ", itemType, ":", itemId, ": currency \"",
                     currency, "\" or item type \"", itemType, "\" is not declared");
        return;
    }
    // The name joins type and item, so "reward" and "daily" give "reward:daily"; params repeats
    // both parts so readers need not split it.
    AnalyticsEvent event{"gameanalytics", "resource", itemType + ":" + itemId};
    event.params = {{"flow", flow == ResourceFlow::Source ? "source" : "sink"},
                    {"currency", currency},
                    {"amount", amount},
                    {"itemType", itemType},
                    {"itemId", itemId}};
    Emit(std::move(event));
}

void AnalyticsLocalServices::GameAnalyticsProgressionStart(const std::string& progression01) {
    AnalyticsEvent event{"gameanalytics", "progression", progression01};
    event.params = {{"status", "start"}};
    Emit(std::move(event));
}

// ---- RudderStack ----

void AnalyticsLocalServices::RudderInit(const RudderConfig& config) {
    rudder = config;
    rudderReady = true;
    AnalyticsEvent event{"rudderstack", "init", "init"};
    // The write key is a secret: only whether one is set is recorded.
    event.params = {{"dataPlaneUrl", config.dataPlaneUrl},
                    {"writeKeySet", !config.writeKey.empty()},
                    {"flushInterval", config.flushIntervalSeconds},
                    {"gzip", config.gzip},
                    {"dbCountThreshold", config.dbCountThreshold},
                    {"trackLifecycleEvents", config.trackLifecycleEvents},
                    {"recordScreenViews", config.recordScreenViews},
                    {"logLevel", config.logLevel}};
    Emit(std::move(event));
    // Delivery needs both an address and a key. The flag keeps a repeated RudderInit from adding a
    // second HTTP sink, which would post each event twice; the first sink also keeps the options
    // it was built with, whatever a later config says.
    if (!httpSinkAdded && !config.dataPlaneUrl.empty() && !config.writeKey.empty()) {
        httpSinkAdded = true;
        AnalyticsHttpSink::Options options;
        options.dataPlaneUrl = config.dataPlaneUrl;
        options.writeKey = config.writeKey;
        options.flushIntervalSeconds = config.flushIntervalSeconds;
        // The limit on locally kept events becomes the queue bound; beyond it the sink gives up
        // its oldest events.
        options.queueLimit = config.dbCountThreshold;
        options.batchSize = settings.httpBatchSize;
        options.maxAttempts = settings.httpMaxAttempts;
        options.timeoutSeconds = settings.httpTimeoutSeconds;
        options.gzip = config.gzip;
        options.queueFile = Paths::DataFile("analytics-queue.jsonl");
        AddSink(std::make_unique<AnalyticsHttpSink>(options));
    }
    // Must come after the HTTP sink is added, or this event would reach only the sinks that were
    // there before.
    if (config.trackLifecycleEvents) RudderTrack("Application Opened", nlohmann::json::object());
}

// The HTTP sink learns the user from this event and not from the user field of later ones, so
// identify after RudderInit if posted messages are to carry the id.
void AnalyticsLocalServices::RudderIdentify(const std::string& userId) {
    rudderUserId = userId;
    AnalyticsEvent event{"rudderstack", "identify", userId};
    event.user["userId"] = userId;
    Emit(std::move(event));
}

void AnalyticsLocalServices::RudderTrack(const std::string& name, const nlohmann::json& properties) {
    AnalyticsEvent event{"rudderstack", "track", name};
    // Anything but an object is ignored and the event goes out with empty properties.
    if (properties.is_object()) event.params = properties;
    if (!rudderUserId.empty()) event.user["userId"] = rudderUserId;
    Emit(std::move(event));
}

void AnalyticsLocalServices::RudderScreen(const std::string& screen) {
    AnalyticsEvent event{"rudderstack", "screen", screen};
    if (!rudderUserId.empty()) event.user["userId"] = rudderUserId;
    Emit(std::move(event));
}

void AnalyticsLocalServices::Update() {
    // Nothing is noted before RudderInit, so the scene already active then is reported by the
    // first Update after it.
    if (rudderReady && rudder.recordScreenViews) {
        std::string screen = SceneManager::Get().ActiveName();
        // Only a change of name counts: "Menu", "Menu", "Level" over three frames gives two screen
        // events. An empty name leaves lastScreen alone, so "Menu", "", "Menu" gives one.
        if (!screen.empty() && screen != lastScreen) {
            lastScreen = screen;
            RudderScreen(screen);
        }
    }
    // Runs after the screen check, so a new screen event is already queued when the HTTP sink
    // decides whether to send.
    for (auto& sink : sinks)
        sink->Update();
}

}  // namespace lm
