#pragma once
// Analytics events into the machine-readable trace ("ev":"analytics").
#include "platform/AnalyticsServices.h"

namespace lm {

class AnalyticsTraceSink : public AnalyticsSink {
public:
    void Record(const AnalyticsEvent& event) override;
};

}  // namespace lm
