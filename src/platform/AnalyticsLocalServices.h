#pragma once
// Local stand-in for the analytics services: every call becomes an AnalyticsEvent handed to the sinks
// (trace, JSON Lines file, RudderStack over HTTP). Identity and user properties are kept and attached to
// later events, as the real services do.
#include <memory>
#include <vector>

#include "platform/AnalyticsServices.h"

namespace lm {

class AnalyticsLocalServices : public AnalyticsServices {
public:
    explicit AnalyticsLocalServices(AnalyticsSettings settings = {});
    ~AnalyticsLocalServices() override;

    // The standard sinks: the trace, the JSON Lines file in the data folder (when settings.logFile is
    // set), and the HTTP sink once RudderInit names a data plane.
    void AddStandardSinks();
    AnalyticsSink* AddSink(std::unique_ptr<AnalyticsSink> sink);
    const std::vector<std::unique_ptr<AnalyticsSink>>& Sinks() const { return sinks; }

    const AnalyticsSettings& Settings() const override { return settings; }

    void FirebaseSetCollectionEnabled(bool enabled) override;
    void FirebaseLogEvent(const std::string& name, const nlohmann::json& params = {}) override;
    void FirebaseSetUserId(const std::string& userId) override;
    void FirebaseSetUserProperty(const std::string& name, const std::string& value) override;
    void AdjustTrackEvent(const std::string& token, const std::string& name,
                          const std::map<std::string, std::string>& callbackParams = {}) override;
    void AdjustAddSessionCallbackParameter(const std::string& key, const std::string& value) override;
    void GameAnalyticsDesignEvent(const std::string& eventId) override;
    void GameAnalyticsDesignEvent(const std::string& eventId, double value) override;
    void GameAnalyticsResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                    const std::string& itemType, const std::string& itemId) override;
    void GameAnalyticsProgressionStart(const std::string& progression01) override;
    void RudderInit(const RudderConfig& config) override;
    void RudderIdentify(const std::string& userId) override;
    void RudderTrack(const std::string& event, const nlohmann::json& properties) override;
    void RudderScreen(const std::string& screen) override;
    void Update() override;

    bool FirebaseCollectionEnabled() const { return firebaseCollection; }
    const std::string& RudderUserId() const { return rudderUserId; }

private:
    void Emit(AnalyticsEvent event);
    AnalyticsSettings settings;
    std::vector<std::unique_ptr<AnalyticsSink>> sinks;
    bool standardSinks = false, httpSinkAdded = false;
    bool firebaseCollection = false;
    RudderConfig rudder;
    bool rudderReady = false;
    std::string lastScreen;
    std::string firebaseUserId, rudderUserId;
    std::map<std::string, std::string> firebaseUserProperties, adjustSessionParams;
};

}  // namespace lm
