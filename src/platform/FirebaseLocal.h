#pragma once
// Local stand-in for Firebase: a configurable dependency check, a remote-configuration fetch that
// succeeds, fails or is throttled, a messaging token delivered after a delay, and messages injected by
// tests or tools. Every answer arrives later on the main thread, in real time.
#include <map>
#include <string>

#include "platform/FirebaseServices.h"
#include "platform/Routine.h"

namespace lm {

class FirebaseLocal : public FirebaseServices, public RoutineOwner {
public:
    enum class FetchResult { Success, Failure, Throttled, Canceled };
    struct Options {
        FirebaseDependencyStatus dependencies = FirebaseDependencyStatus::Available;
        FetchResult fetch = FetchResult::Success;
        std::map<std::string, nlohmann::json> remoteValues;  // what a successful fetch brings
        float answerSeconds = 0.2f;                          // delay of the dependency check and the fetch
        float tokenSeconds = 2;        // delay of the messaging token after the first listener
        float throttleSeconds = 3600;  // how long a throttled fetch is blocked
        std::string token;             // empty: one made from the device identifier
    };

    FirebaseLocal();
    explicit FirebaseLocal(Options options);
    ~FirebaseLocal() override;
    Options options;

    void CheckAndFixDependencies(std::function<void(FirebaseDependencyStatus)> done) override;
    void RemoteConfigSetDefaults(const std::map<std::string, nlohmann::json>& defaults,
                                 std::function<void()> done) override;
    void RemoteConfigFetch(double cacheExpirationSeconds,
                           std::function<void(FetchTaskOutcome)> done) override;
    RemoteConfigInfo RemoteConfigInfoNow() const override { return info; }
    void RemoteConfigActivate(std::function<void(bool)> done) override;
    nlohmann::json RemoteConfigValue(const std::string& key) const override;
    int MessagingAddTokenListener(std::function<void(const std::string&)> listener) override;
    int MessagingAddMessageListener(std::function<void(const FirebaseMessage&)> listener) override;
    void MessagingRemoveListener(int id) override;

    // Delivers a message to every message listener now.
    void InjectMessage(const FirebaseMessage& message);
    const std::string& Token() const { return token; }

private:
    Routine After(float seconds, std::function<void()> fn);
    void DeliverToken();
    RemoteConfigInfo info;
    std::map<std::string, nlohmann::json> defaults, fetched, active;
    std::map<int, std::function<void(const std::string&)>> tokenListeners;
    std::map<int, std::function<void(const FirebaseMessage&)>> messageListeners;
    int nextListener = 1;
    std::string token;
    bool tokenRequested = false, tokenDelivered = false;
};

}  // namespace lm
