#pragma once
// Rewarded videos: shows a video for a placement through one of the two ad sources and turns the
// source's reward report into the matching prize claim on the game server. Created by the loading
// screen, kept for the whole run.
#include <string>

#include "platform/Scene.h"

namespace lm {
class RewardedAdSource;
}

// The daily video rewards window: told when a video of the placement "daily_video_rewards" paid, so
// it claims the reward for the current nextRewardID.
struct DailyVideoRewardTarget {
    virtual ~DailyVideoRewardTarget() = default;
    virtual void RewardedAdCB() = 0;
};

class ZebAds : public lm::Controller {
public:
    static ZebAds* instance;

    ZebAds();
    ~ZebAds() override;

    std::string placementAd;     // placement of the video being shown; decides the prize claim
    bool sonGemas = false;       // the video being shown pays gems
    bool useTappxDirect = true;  // show through the direct ad network (true) or the mediation service
    std::string IDRewarded;      // the mediation service's rewarded ad unit

    void Open() override;   // reads useTappxDirect and IDRewarded from the ads settings
    void Start() override;  // registers the reward entry point with the direct network
    void OnDestroy() override;

    // True when a video is being shown; false when none was ready (the caller may tell the player).
    bool VerRewardedAd(const std::string& placement, bool freeGems);
    // Whether the mediation service has a rewarded video ready.
    bool HayVideo() const;
    // Called by either ad source when the player earned the reward.
    void OnRewardedAdReceivedRewardEvent();

    // Start-up steps run by Services and the loading screen; they need no ZebAds object.
    static void InitMediation();               // consent, user id, start, then load IDRewarded
    static void EnsureDirectNetworkManager();  // creates the direct network's manager if none exists
    static void InitAdQuality();               // the ad-quality service with its application key
    static void SetAdQualityConsent(bool consent);

private:
    void RegisterWithDirectNetwork();
    int directListener = 0;
    lm::RewardedAdSource* directSource = nullptr;
    static lm::RewardedAdSource* mediationSource;  // where the handlers are registered
};
