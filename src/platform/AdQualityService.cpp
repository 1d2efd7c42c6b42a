/*
 * Remembers initialisation and consent, and gives callers the installed service or else a local
 * default.
 */
#include "platform/AdQualityService.h"

#include "platform/Log.h"
#include "platform/Trace.h"

namespace lm {

namespace {
// Returned by reference so that `Set` can write the pointer `Get` reads.
AdQualityService*& Installed() {
    static AdQualityService* installed = nullptr;
    return installed;
}
}  // namespace

void AdQualityService::Init(const std::string& appKey) {
    initialised = true;
    Log::Info("Ad quality service initialised", appKey.empty() ? " (no application key configured)" : "");
    // Traces only whether a key is present, not its text.
    Trace::Emit("adquality", {{"op", "init"}, {"appKeySet", !appKey.empty()}});
}

void AdQualityService::SetUserConsent(bool value) {
    consent = value;
    Trace::Emit("adquality", {{"op", "consent"}, {"consent", value}});
}

AdQualityService& AdQualityService::Get() {
    // Never deleted, so references to it stay valid during shutdown.
    static AdQualityService* local = new AdQualityService();
    return Installed() ? *Installed() : *local;
}

void AdQualityService::Set(AdQualityService* service) {
    Installed() = service;
}

}  // namespace lm
