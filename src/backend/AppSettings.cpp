/*
 * Starts the performance service at the target frame rate unless already started.
 */
#include "backend/AppSettings.h"

#include "platform/PerformanceTuningService.h"

void AppSettings::Apply() {
    lm::PerformanceTuningService& service = lm::PerformanceTuningService::Get();
    if (!service.Started()) service.Start(kFrameRateTarget);
}
