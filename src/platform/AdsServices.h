#pragma once
// The two outside sources of rewarded videos as the game sees them: an ad mediation service and a
// direct ad network, with the same operations and notifications. The app installs the sources and the
// settings; the direct network's manager is created on demand (EnsureDirectNetwork) as the game
// expects of it.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lm {

// Deployment settings, filled by the app from its configuration. Keys are never built in.
struct AdsSettings {
    std::string mediationAppKey;
    std::string rewardedAdUnit;    // the mediation service's rewarded ad unit (ZebAds::IDRewarded)
    bool useDirectNetwork = true;  // ZebAds::useTappxDirect
    std::string directNetworkAppKey;
    std::string adQualityAppKey;
};

struct MediationInitOptions {
    std::string appKey;
    std::string userId;
    std::optional<bool> userConsent, doNotSell, childDirected;  // left unset by the game
    bool consentAutomation = true;
    bool testMode = false;
    bool verboseLogging = false;
};

class RewardedAdSource {
public:
    struct Listener {
        std::function<void(const std::string&placement)> earnedReward, impression, clicked, loaded, showed,
            dismissed;
        std::function<void(const std::string& placement, const std::string& message)> failedToShow;
        std::function<void()> videoCompleted;  // the direct network's reward report
    };

    virtual ~RewardedAdSource() = default;
    virtual void Init(const MediationInitOptions& options, std::function<void()> done) = 0;
    virtual void LoadRewarded(const std::string& adUnit) = 0;
    virtual bool IsRewardedReady(const std::string& adUnit) = 0;
    virtual void ShowRewarded(const std::string& adUnit, const std::string& placement) = 0;

    int AddListener(Listener listener);
    void RemoveListener(int id);

protected:
    template <typename F>
    void Notify(F each) {
        auto copy = listeners;  // a listener may remove itself
        for (auto& [id, l] : copy)
            each(l);
    }
    std::map<int, Listener> listeners;
    int nextListener = 1;
};

class AdsPlatform {
public:
    static const AdsSettings& Settings();
    static void SetSettings(AdsSettings settings);

    // The mediation service; a local stand-in when none was installed.
    static RewardedAdSource& Mediation();
    static void SetMediation(RewardedAdSource* source);  // not owned
    // The direct network's manager: null until created or installed.
    static RewardedAdSource* DirectNetwork();
    static void SetDirectNetwork(RewardedAdSource* source);  // not owned; null removes it
    static RewardedAdSource& EnsureDirectNetwork();          // creates the local stand-in when absent
    static void Reset();                                     // tests: back to nothing installed

    // Texts of the stand-in's video panel by key ("anuncioTitulo", "anuncioCuentaAtras" with the seconds
    // left); the game installs its translations. Without a provider the panel shows plain defaults.
    using PanelTexts = std::function<std::string(const std::string& key, int seconds)>;
    static void SetPanelTexts(PanelTexts texts);
    static std::string PanelText(const std::string& key, int seconds);
};

}  // namespace lm
