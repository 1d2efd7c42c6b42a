/*
 * Appends each event as one JSON line stamped with Unix seconds, opening the file at the first
 * event. Record keeps a running size and closes the file once it exceeds the limit; the next
 * Record calls Open, which measures the file again and rotates it. The first open or write failure
 * sets failed, and later events are then ignored.
 */
#include "platform/AnalyticsFileSink.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Log.h"

namespace lm {

AnalyticsFileSink::AnalyticsFileSink(std::string path_, long maxBytes_)
    : path(std::move(path_)), maxBytes(maxBytes_) {}

bool AnalyticsFileSink::Open() {
    file = std::fopen(path.c_str(), "a");
    if (!file) return false;
    // An append stream need not start positioned at its end, so seek before ftell measures what
    // earlier runs left.
    std::fseek(file, 0, SEEK_END);
    bytes = std::ftell(file);
    if (bytes > maxBytes) {
        std::fclose(file);
        std::rename(path.c_str(), (path + ".1").c_str());
        file = std::fopen(path.c_str(), "a");
        bytes = 0;
    }
    return file != nullptr;
}

AnalyticsFileSink::~AnalyticsFileSink() {
    if (file) std::fclose(file);
}

void AnalyticsFileSink::Record(const AnalyticsEvent& event) {
    if (failed) return;
    if (!file) {
        if (!Open()) {
            failed = true;
            Log::Warning("Analytics log ", path, " cannot be opened: ", std::strerror(errno));
            return;
        }
    }
    nlohmann::json line = event.ToJson();
    line["time"] = static_cast<int64_t>(std::time(nullptr));
    // Invalid UTF-8 is replaced; the default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    // One line per event, flushed at once, so a crash loses nothing already reported.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        failed = true;
        Log::Warning("Analytics log ", path, " cannot be written: ", std::strerror(errno));
        return;
    }
    bytes += static_cast<long>(text.size());
    if (bytes > maxBytes) {
        std::fclose(file);
        file = nullptr;  // the next event rotates and reopens
    }
}

}  // namespace lm
