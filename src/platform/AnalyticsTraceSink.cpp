/*
 * Forwards analytics events to the trace, building their JSON only while tracing is enabled.
 */
#include "platform/AnalyticsTraceSink.h"

#include "platform/Trace.h"

namespace lm {

void AnalyticsTraceSink::Record(const AnalyticsEvent& event) {
    if (Trace::Enabled()) Trace::Emit("analytics", event.ToJson());
}

}  // namespace lm
