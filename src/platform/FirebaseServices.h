#pragma once
// Firebase as the game sees it: the dependency check, Remote Config and Cloud Messaging (analytics go
// through AnalyticsServices). Results arrive later, on the main thread.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace lm {

enum class FirebaseDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther
};
const char* FirebaseDependencyStatusName(FirebaseDependencyStatus status);

enum class FetchTaskOutcome { Completed, Faulted, Canceled };
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };

struct RemoteConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    double fetchTime = 0;         // seconds since the epoch of the last successful fetch
    double throttledEndTime = 0;  // seconds since the epoch
};

struct FirebaseMessage {
    std::string from;
    std::map<std::string, std::string> data;
};

class FirebaseServices {
public:
    virtual ~FirebaseServices() = default;

    virtual void CheckAndFixDependencies(std::function<void(FirebaseDependencyStatus)> done) = 0;

    virtual void RemoteConfigSetDefaults(const std::map<std::string, nlohmann::json>& defaults,
                                         std::function<void()> done) = 0;
    virtual void RemoteConfigFetch(double cacheExpirationSeconds,
                                   std::function<void(FetchTaskOutcome)> done) = 0;
    virtual RemoteConfigInfo RemoteConfigInfoNow() const = 0;
    virtual void RemoteConfigActivate(std::function<void(bool)> done) = 0;
    virtual nlohmann::json RemoteConfigValue(const std::string& key) const = 0;

    virtual int MessagingAddTokenListener(std::function<void(const std::string&)> listener) = 0;
    virtual int MessagingAddMessageListener(std::function<void(const FirebaseMessage&)> listener) = 0;
    virtual void MessagingRemoveListener(int id) = 0;

    // The installed services; the local stand-in when none was installed.
    static FirebaseServices& Get();
    static void Set(FirebaseServices* services);  // not owned; null reinstalls the default
};

}  // namespace lm
