/*
 * Holds the installed services pointer, falls back to a local default built on first use, and
 * gives events their JSON form.
 */
#include "platform/AnalyticsServices.h"

#include "platform/AnalyticsLocalServices.h"

namespace lm {

namespace {

AnalyticsServices*& Installed() {
    static AnalyticsServices* installed = nullptr;
    return installed;
}

AnalyticsServices& Default() {
    static AnalyticsLocalServices* local = [] {
        auto* services = new AnalyticsLocalServices();
        services->AddStandardSinks();
        return services;
    }();
    return *local;
}

}  // namespace

nlohmann::json AnalyticsEvent::ToJson() const {
    nlohmann::json out = {{"destination", destination}, {"kind", kind}, {"name", name}};
    if (!params.is_null() && !params.empty()) out["params"] = params;
    // Written even when empty, so an Adjust event without a configured token stays visible in the
    // record.
    if (destination == "adjust" && kind == "event") out["token"] = token;
    if (!user.is_null() && !user.empty()) out["user"] = user;
    return out;
}

AnalyticsServices& AnalyticsServices::Get() {
    // Looked up on each call, so a later Set takes effect at once.
    AnalyticsServices* installed = Installed();
    return installed ? *installed : Default();
}

void AnalyticsServices::Set(AnalyticsServices* services) {
    Installed() = services;
}

}  // namespace lm
