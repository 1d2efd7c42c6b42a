/*
 * Turns a request record into one line of JSON, with secret fields and the session replaced by a
 * marker.
 */
#include "server/RequestLog.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace lm::server {

// A new field that carries a secret must be added here, or Format logs its first 64 bytes.
bool RequestLog::IsSecretField(const std::string& name) {
    // "key" is the image-search service's key.
    return name == "signature" || name == "token" || name == "session" || name == "x-session" ||
           name == "key";
}

std::string RequestLog::Format(const RequestRecord& r) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [name, value] : r.fields) {
        // The cut counts bytes and may split a UTF-8 character, which the replacing error handler
        // below then absorbs instead of throwing.
        fields[name] = IsSecretField(name) ? std::string("[redacted]") : value.substr(0, 64);
    }
    // Milliseconds keep two decimals: 12.3456 becomes 12.35.
    nlohmann::json line = {{"t", r.time},
                           {"method", r.method},
                           {"path", r.path},
                           {"fields", fields},
                           {"session", r.hadSession ? "[redacted]" : ""},
                           {"device", r.device.substr(0, 64)},
                           {"account", r.accountId},
                           {"status", r.status},
                           {"ms", std::round(r.milliseconds * 100) / 100}};
    if (!r.error.empty()) line["error"] = r.error;
    // Replacement keeps the log line valid JSON whatever bytes a client sent.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace lm::server
