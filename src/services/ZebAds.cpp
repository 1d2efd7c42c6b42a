/*
 * Shows rewarded videos and claims the prize once a source reports the reward. VerRewardedAd
 * records the placement and the gems flag, then asks the source chosen by useTappxDirect; the
 * later report arrives in OnRewardedAdReceivedRewardEvent, which reads those two fields to choose
 * the claim. The direct network gets a listener tied to this object, removed in OnDestroy, while
 * the mediation service gets handlers that look up instance when they run. The static start-up
 * steps work before any object exists.
 */
#include "services/ZebAds.h"

#include "backend/ReplyTargets.h"
#include "backend/Services.h"
#include "common/Placements.h"
#include "platform/AdQualityService.h"
#include "platform/AdsServices.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "services/I18NDictionary.h"
#include "services/ZebAnalytics.h"

ZebAds* ZebAds::instance = nullptr;
// Static because InitMediation may run with no object; it remembers which source already has the
// handlers.
lm::RewardedAdSource* ZebAds::mediationSource = nullptr;

namespace {

// The direct network serves one rewarded format; it needs no ad unit of ours.
const std::string kDirectAdUnit = "rewarded";

}  // namespace

ZebAds::ZebAds() {
    if (!instance) instance = this;
}

ZebAds::~ZebAds() {
    // The direct listener captures this, so it must be gone before the object is. Running
    // OnDestroy twice does no harm: the first pass zeroes directListener.
    OnDestroy();
    if (instance == this) instance = nullptr;
}

void ZebAds::Open() {
    const lm::AdsSettings& settings = lm::AdsPlatform::Settings();
    useTappxDirect = settings.useDirectNetwork;
    IDRewarded = settings.rewardedAdUnit;
    lm::AdsPlatform::SetPanelTexts(
        [](const std::string& key, int seconds) { return I18NDictionary::GetText(key, seconds); });
}

void ZebAds::Start() {
    RegisterWithDirectNetwork();
}

void ZebAds::OnDestroy() {
    // The stored pointer is compared with the current network before it is used: if the manager
    // has been replaced or removed, directSource is not dereferenced, only forgotten.
    if (directListener && directSource && lm::AdsPlatform::DirectNetwork() == directSource)
        directSource->RemoveListener(directListener);
    directListener = 0;
    directSource = nullptr;
}

void ZebAds::RegisterWithDirectNetwork() {
    lm::RewardedAdSource* direct = lm::AdsPlatform::DirectNetwork();
    // Registering twice with the same source would claim each prize twice.
    if (!direct || direct == directSource) return;
    // Drops the listener held on an earlier manager before moving to the new one.
    OnDestroy();
    lm::RewardedAdSource::Listener listener;
    listener.videoCompleted = [this] { OnRewardedAdReceivedRewardEvent(); };
    directListener = direct->AddListener(std::move(listener));
    directSource = direct;
}

bool ZebAds::VerRewardedAd(const std::string& placement, bool freeGems) {
    // Both fields must be set before the video is shown, because the reward report brings no
    // placement with it. They keep their values until the next request.
    sonGemas = freeGems;
    placementAd = placement;
    ZebAnalytics* analytics = ZebAnalytics::instance;
    if (analytics) analytics->RewardSolicitado();

    bool mostrado = false;
    if (!useTappxDirect) {
        lm::RewardedAdSource& mediation = lm::AdsPlatform::Mediation();
        if (mediation.IsRewardedReady(IDRewarded)) {
            if (analytics) analytics->RewardMostrado();
            mediation.ShowRewarded(IDRewarded, placement);
            mostrado = true;
        } else if (analytics) {
            analytics->RewardNoHay();
        }
    } else if (lm::RewardedAdSource* direct = lm::AdsPlatform::DirectNetwork()) {
        // The manager may have been created after this object started.
        RegisterWithDirectNetwork();
        if (direct->IsRewardedReady(kDirectAdUnit)) {
            if (analytics) analytics->RewardMostrado();
            direct->ShowRewarded(kDirectAdUnit, placement);
            mostrado = true;
        } else {
            // Asks for a video so that a later request can find one; this request still returns
            // false.
            direct->LoadRewarded(kDirectAdUnit);
            if (analytics) analytics->RewardNoHay();
        }
    }

    // The request is reported by placement whether or not a video was ready.
    if (analytics) analytics->VideoSolicitado(placement);
    return mostrado;
}

bool ZebAds::HayVideo() const {
    return lm::AdsPlatform::Mediation().IsRewardedReady(IDRewarded);
}

// Chooses one of three claims. The daily placement goes to its open window, or directly to the
// backend when the window has closed. Otherwise sonGemas selects gems or coins. The daily test
// comes first, so for that placement sonGemas has no effect.
void ZebAds::OnRewardedAdReceivedRewardEvent() {
    Services* services = Services::instance;
    if (placementAd == lm::placements::kDailyVideoRewards) {
        if (auto* window = FindReplyTarget<DailyVideoRewardTarget>()) {
            window->RewardedAdCB();
        } else if (services) {
            // The window closed while the video played: the reward is still the player's.
            services->SendChestRewards();
        }
    } else if (sonGemas) {
        if (services) services->GetFreeGems(placementAd);
    } else {
        // The true argument lets this milestone go out on every coin reward, not just the first.
        if (ZebAnalytics::instance) ZebAnalytics::instance->SendMilestone("get_coins_by_rewarded", true);
        if (services) services->GetFreeCoins(placementAd);
    }
    if (!services) lm::Log::Error("Rewarded video paid but no backend client is running: nothing claimed");
    if (ZebAnalytics::instance) ZebAnalytics::instance->VideoCompletado(placementAd);
}

// ---- Start-up ----

void ZebAds::InitMediation() {
    const lm::AdsSettings& settings = lm::AdsPlatform::Settings();
    lm::RewardedAdSource& mediation = lm::AdsPlatform::Mediation();
    // A repeated call with the same source skips registration, since a second set of handlers
    // would claim each reward again. Init itself runs every time.
    if (mediationSource != &mediation) {
        lm::RewardedAdSource::Listener l;
        l.earnedReward = [](const std::string& id) {
            lm::Log::Info(id, " Rewarded ad earned a reward!");
            // Reads instance when the reward arrives, so the handler holds no pointer to a
            // particular object; with none alive the reward is only logged.
            if (instance) instance->OnRewardedAdReceivedRewardEvent();
        };
        l.impression = [](const std::string& id) { lm::Log::Info("Rewarded impression! placementId: ", id); };
        l.clicked = [](const std::string& id) { lm::Log::Info("Rewarded clicked! placementId: ", id); };
        l.loaded = [](const std::string& id) { lm::Log::Info("Rewarded loaded! placementId: ", id); };
        l.showed = [](const std::string& id) { lm::Log::Info("Rewarded is being shown! placementId: ", id); };
        l.failedToShow = [](const std::string& id, const std::string& message) {
            lm::Log::Info("Rewarded failed to show. placementId: ", id, ", Reason: ", message);
        };
        l.dismissed = [](const std::string& id) {
            lm::Log::Info("Rewarded dismissed! placementId: ", id, ", Resume gameplay");
        };
        mediation.AddListener(std::move(l));
        mediationSource = &mediation;
    }
    lm::MediationInitOptions options;
    options.appKey = settings.mediationAppKey;
    options.userId = lm::Device::UniqueIdentifier();
    options.consentAutomation = true;
    options.testMode = false;
    options.verboseLogging = false;
    // Without an object the ad unit comes straight from the settings, the same value that Open
    // copies into IDRewarded.
    std::string adUnit = instance ? instance->IDRewarded : settings.rewardedAdUnit;
    // The ad unit is captured by copy because the callback may run after this function has
    // returned.
    mediation.Init(options, [adUnit] {
        lm::Log::Info("Initialization complete! You can start loading your placements!");
        lm::AdsPlatform::Mediation().LoadRewarded(adUnit);
    });
}

void ZebAds::EnsureDirectNetworkManager() {
    lm::AdsPlatform::EnsureDirectNetwork();
    // Start may have run before the manager existed and found nothing to register with, so it is
    // tried again here.
    if (instance) instance->RegisterWithDirectNetwork();
}

void ZebAds::InitAdQuality() {
    lm::AdQualityService::Get().Init(lm::AdsPlatform::Settings().adQualityAppKey);
}

void ZebAds::SetAdQualityConsent(bool consent) {
    lm::AdQualityService::Get().SetUserConsent(consent);
}
