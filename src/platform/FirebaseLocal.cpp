/*
 * Plays the part of Firebase inside the process, with answers taken from the options and delivered
 * through routines after a set delay. Remote config values pass through stages: a successful fetch
 * fills the fetched set, activation copies that to the active set, and lookups read the active set
 * before the defaults. The first token listener starts the token delivery, and later ones join it
 * or receive the token already held. Messages arrive when InjectMessage is called.
 */
#include "platform/FirebaseLocal.h"

#include <ctime>

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace lm {

FirebaseLocal::FirebaseLocal() : FirebaseLocal(Options{}) {}

FirebaseLocal::FirebaseLocal(Options options_) : options(std::move(options_)) {}

// Fetch and token routines hold `this`, so they are stopped before the members they use are
// destroyed.
FirebaseLocal::~FirebaseLocal() {
    StopAllRoutines();
}

// Both parameters are taken by value so that they live in the coroutine while it waits; a
// reference could outlast the caller's object. `fn` must be callable, so callers wrap optional
// callbacks in a null check.
Routine FirebaseLocal::After(float seconds, std::function<void()> fn) {
    co_await WaitRealtime(seconds);
    fn();
}

void FirebaseLocal::CheckAndFixDependencies(std::function<void(FirebaseDependencyStatus)> done) {
    // The status is fixed at the time of the call, so changing the options during the delay does
    // not alter this answer.
    FirebaseDependencyStatus status = options.dependencies;
    Trace::Emit("firebase", {{"op", "dependencies"}, {"status", FirebaseDependencyStatusName(status)}});
    StartRoutine(After(options.answerSeconds,
                       [done = std::move(done), status] {
                           if (done) done(status);
                       }),
                 "FirebaseDependencies");
}

void FirebaseLocal::RemoteConfigSetDefaults(const std::map<std::string, nlohmann::json>& values,
                                            std::function<void()> done) {
    // Replaces the earlier defaults rather than merging, and takes effect before `done` is called.
    defaults = values;
    StartRoutine(After(0,
                       [done = std::move(done)] {
                           if (done) done();
                       }),
                 "FirebaseDefaults");
}

// The first argument is ignored, so every call goes through the full delay. The outcome is chosen
// from the options when the delay ends, not when the fetch is requested.
void FirebaseLocal::RemoteConfigFetch(double, std::function<void(FetchTaskOutcome)> done) {
    info.lastFetchStatus = LastFetchStatus::Pending;
    StartRoutine(After(options.answerSeconds,
                       [this, done = std::move(done)] {
                           double now = static_cast<double>(std::time(nullptr));
                           FetchTaskOutcome outcome = FetchTaskOutcome::Completed;
                           switch (options.fetch) {
                               case FetchResult::Success:
                                   info.lastFetchStatus = LastFetchStatus::Success;
                                   info.lastFetchFailureReason = FetchFailureReason::None;
                                   info.fetchTime = now;
                                   fetched = options.remoteValues;
                                   break;
                               case FetchResult::Failure:
                                   // A failed fetch leaves the fetched values and the fetch time
                                   // as they were, so the last good set can still be activated.
                                   info.lastFetchStatus = LastFetchStatus::Failure;
                                   info.lastFetchFailureReason = FetchFailureReason::Error;
                                   outcome = FetchTaskOutcome::Faulted;
                                   break;
                               case FetchResult::Throttled:
                                   info.lastFetchStatus = LastFetchStatus::Failure;
                                   info.lastFetchFailureReason = FetchFailureReason::Throttled;
                                   // With a current time of 1000 and 60 throttle seconds, the
                                   // throttle ends at 1060. The outcome is Faulted as for a plain
                                   // failure; the recorded reason tells them apart.
                                   info.throttledEndTime = now + options.throttleSeconds;
                                   outcome = FetchTaskOutcome::Faulted;
                                   break;
                               case FetchResult::Canceled:
                                   outcome = FetchTaskOutcome::Canceled;
                                   break;
                           }
                           Trace::Emit("firebase", {{"op", "fetch"}, {"outcome", static_cast<int>(outcome)}});
                           // Called last, so the callback already sees the new status and can
                           // activate the fetched values at once.
                           if (done) done(outcome);
                       }),
                 "FirebaseFetch");
}

void FirebaseLocal::RemoteConfigActivate(std::function<void(bool)> done) {
    // Compared before the copy, which would make the two equal. Activating twice without a fetch
    // between reports false the second time. The values apply immediately; only the callback
    // waits.
    bool changed = fetched != active;
    active = fetched;
    StartRoutine(After(0,
                       [done = std::move(done), changed] {
                           if (done) done(changed);
                       }),
                 "FirebaseActivate");
}

// A key found in neither set gives a JSON null, which callers must be ready for.
nlohmann::json FirebaseLocal::RemoteConfigValue(const std::string& key) const {
    if (auto it = active.find(key); it != active.end()) return it->second;
    if (auto it = defaults.find(key); it != defaults.end()) return it->second;
    return nullptr;
}

// A listener added while the token is on its way needs no routine of its own, because DeliverToken
// will find it in the map.
int FirebaseLocal::MessagingAddTokenListener(std::function<void(const std::string&)> listener) {
    int id = nextListener++;
    tokenListeners.emplace(id, std::move(listener));
    if (tokenDelivered) {
        // A late listener learns the token the service already holds.
        StartRoutine(After(0,
                           [this, id] {
                               // Looked up again by id, since the listener may have been removed
                               // before the routine runs.
                               if (auto it = tokenListeners.find(id); it != tokenListeners.end())
                                   it->second(token);
                           }),
                     "FirebaseToken");
    } else if (!tokenRequested) {
        tokenRequested = true;
        StartRoutine(After(options.tokenSeconds, [this] { DeliverToken(); }), "FirebaseToken");
    }
    return id;
}

void FirebaseLocal::DeliverToken() {
    token = options.token.empty() ? "local-fcm-" + Device::UniqueIdentifier() : options.token;
    // Set before the listeners are called, so one that registers another listener during delivery
    // sends it down the late path.
    tokenDelivered = true;
    Trace::Emit("firebase", {{"op", "token"}});
    // Iterating over a copy lets listeners add or remove entries. One removed during the loop is
    // still called this time.
    auto copy = tokenListeners;
    for (auto& [id, listener] : copy)
        listener(token);
}

int FirebaseLocal::MessagingAddMessageListener(std::function<void(const FirebaseMessage&)> listener) {
    int id = nextListener++;
    messageListeners.emplace(id, std::move(listener));
    return id;
}

void FirebaseLocal::MessagingRemoveListener(int id) {
    // Both kinds of listener draw ids from one counter, so an id is in at most one map and erasing
    // from both is harmless. Unknown ids do nothing.
    tokenListeners.erase(id);
    messageListeners.erase(id);
}

// Listeners run before this returns, without a routine. A message arriving when there are none is
// not kept for later.
void FirebaseLocal::InjectMessage(const FirebaseMessage& message) {
    Trace::Emit("firebase", {{"op", "message"}, {"from", message.from}});
    auto copy = messageListeners;
    for (auto& [id, listener] : copy)
        listener(message);
}

}  // namespace lm
