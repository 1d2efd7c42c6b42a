#include "platform/AnalyticsFileSink.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Log.h"

namespace lm {

AnalyticsFileSink::AnalyticsFileSink(std::string path_) : path(std::move(path_)) {}

AnalyticsFileSink::~AnalyticsFileSink() {
    if (file) std::fclose(file);
}

void AnalyticsFileSink::Record(const AnalyticsEvent& event) {
    if (failed) return;
    if (!file) {
        file = std::fopen(path.c_str(), "a");
        if (!file) {
            failed = true;
            Log::Warning("Analytics log ", path, " cannot be opened: ", std::strerror(errno));
            return;
        }
    }
    nlohmann::json line = event.ToJson();
    line["time"] = static_cast<int64_t>(std::time(nullptr));
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    // One line per event, flushed at once, so a crash loses nothing already reported.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        failed = true;
        Log::Warning("Analytics log ", path, " cannot be written: ", std::strerror(errno));
    }
}

}  // namespace lm
