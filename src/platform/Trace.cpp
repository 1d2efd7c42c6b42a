/*
 * Passes each event as one JSON object to the single installed sink, or drops it when there is
 * none.
 */
#include "platform/Trace.h"

#include <string>
#include <utility>

namespace lm {

namespace {
Trace::Sink& CurrentSink() {
    static Trace::Sink* sink = new Trace::Sink();
    return *sink;
}
}  // namespace

bool Trace::Enabled() {
    return static_cast<bool>(CurrentSink());
}

void Trace::Emit(std::string_view ev, nlohmann::json fields) {
    Sink& sink = CurrentSink();
    if (!sink) return;
    nlohmann::json event = nlohmann::json::object();
    event["ev"] = std::string(ev);
    if (fields.is_object()) {
        // Copied after "ev", so a field of that name replaces it.
        for (auto& [key, value] : fields.items())
            event[key] = std::move(value);
    } else if (!fields.is_null()) {
        // A bare 5 becomes "value": 5; null adds nothing.
        event["value"] = std::move(fields);
    }
    sink(event);
}

void Trace::SetSink(Sink sink) {
    CurrentSink() = std::move(sink);
}

void Trace::ClearSink() {
    CurrentSink() = nullptr;
}

}  // namespace lm
