/*
 * Checks Firebase's dependencies at Start and, only when they are available, notifies analytics,
 * fetches the remote configuration and registers the messaging handlers, in that order. The
 * dependency and fetch answers look up the static instance when they arrive, so an answer that
 * finds none is dropped. The end of the fetch, good or bad, marks the remote configuration as
 * ready in Services.
 */
#include "services/FirebaseInit.h"

#include <ctime>
#include <string>

#include "backend/Services.h"
#include "platform/FirebaseServices.h"
#include "platform/Log.h"
#include "services/ZebAnalytics.h"

FirebaseInit* FirebaseInit::instance = nullptr;
bool FirebaseInit::firebaseReady = false;

namespace {

// Formats in UTC and drops the fraction of a second: 0 gives "1970-01-01 00:00:00". Those 19
// characters and the terminator fit the 32-byte buffer.
std::string FormatTime(double secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

}  // namespace

FirebaseInit::FirebaseInit() {
    // The first object stays the instance. The destructor clears the pointer only for the object
    // that holds it, so destroying a second one leaves it alone.
    if (!instance) instance = this;
}

FirebaseInit::~FirebaseInit() {
    auto& firebase = lm::FirebaseServices::Get();
    if (tokenListener) firebase.MessagingRemoveListener(tokenListener);
    if (messageListener) firebase.MessagingRemoveListener(messageListener);
    if (instance == this) instance = nullptr;
}

void FirebaseInit::Start() {
    // Answers come later: they go to whichever object is the instance then, if any.
    lm::FirebaseServices::Get().CheckAndFixDependencies([](lm::FirebaseDependencyStatus status) {
        if (instance)
            instance->DependenciasResueltas(status == lm::FirebaseDependencyStatus::Available,
                                            lm::FirebaseDependencyStatusName(status));
    });
}

void FirebaseInit::DependenciasResueltas(bool available, const std::string& status) {
    if (!available) {
        firebaseReady = false;
        lm::Log::Error("Could not resolve all Firebase dependencies: ", status);
        return;
    }
    // Set before the analytics call below, so code reached from there already sees Firebase as
    // ready.
    firebaseReady = true;
    lm::Log::Info("Firebase is ready for use.");
    lm::Log::Info("Enabling data collection.");
    lm::Log::Info("Set user properties.");
    if (ZebAnalytics::instance) ZebAnalytics::instance->OnFirebaseReady();
    InicializaRemoteConfig();
    RegistraMensajeria();
}

void FirebaseInit::InicializaRemoteConfig() {
    auto& firebase = lm::FirebaseServices::Get();
    firebase.RemoteConfigSetDefaults({{"prueba", 1}},
                                     [] { lm::Log::Info("RemoteConfig configured and ready!"); });
    lm::Log::Info("Antes de FetchDataAsync");
    lm::Log::Info("Fetching data...");
    firebase.RemoteConfigFetch(0, [](lm::FetchTaskOutcome outcome) {
        if (instance) instance->FetchTerminado(static_cast<int>(outcome));
    });
}

// The outcome arrives as an int and is cast back to its enum. It is only logged; what happens next
// depends on the fetch status read from Firebase afterwards.
void FirebaseInit::FetchTerminado(int outcome) {
    auto& firebase = lm::FirebaseServices::Get();
    switch (static_cast<lm::FetchTaskOutcome>(outcome)) {
        case lm::FetchTaskOutcome::Canceled:
            lm::Log::Info("Fetch canceled.");
            break;
        case lm::FetchTaskOutcome::Faulted:
            lm::Log::Info("Fetch encountered an error.");
            break;
        case lm::FetchTaskOutcome::Completed:
            lm::Log::Info("Fetch completed successfully!");
            break;
    }
    lm::RemoteConfigInfo info = firebase.RemoteConfigInfoNow();
    switch (info.lastFetchStatus) {
        case lm::LastFetchStatus::Pending:
            lm::Log::Info("Latest Fetch call still pending.");
            break;
        case lm::LastFetchStatus::Failure:
            // Throttling is the failure that comes with an end time, so its log line says when
            // that is.
            if (info.lastFetchFailureReason == lm::FetchFailureReason::Throttled)
                lm::Log::Info("Fetch throttled until ", FormatTime(info.throttledEndTime));
            else
                lm::Log::Info("Fetch failed for unknown reason");
            break;
        case lm::LastFetchStatus::Success:
            // Fetched values are activated only after a successful fetch. The time is copied into
            // the callback because info is a local that may be gone when it runs.
            firebase.RemoteConfigActivate([fetchTime = info.fetchTime](bool) {
                lm::Log::Info("Remote data loaded and ready (last fetch time ", FormatTime(fetchTime), ").");
            });
            break;
    }
    // The island home waits for this whatever the outcome.
    if (Services::instance) Services::instance->MarcaRemotoListo();
}

void FirebaseInit::RegistraMensajeria() {
    auto& firebase = lm::FirebaseServices::Get();
    // A nonzero id means the handler is already registered, so running this again adds no
    // duplicate.
    if (!tokenListener) tokenListener = firebase.MessagingAddTokenListener(&FirebaseInit::OnTokenReceived);
    if (!messageListener)
        messageListener = firebase.MessagingAddMessageListener(
            [](const lm::FirebaseMessage& message) { OnMessageReceived(message.from); });
}

// Static, so it serves as the callback of both messaging components without needing an object.
void FirebaseInit::OnTokenReceived(const std::string& token) {
    // The token identifies the device to the push service: log that one arrived, not its value.
    lm::Log::Info("Received Registration Token: ", token.size() > 8 ? token.substr(0, 8) + "..." : token);
    if (Services::instance) Services::instance->SetTokenFCM(token);
}

void FirebaseInit::OnMessageReceived(const std::string& sender) {
    lm::Log::Info("Received a new message from: ", sender);
}
