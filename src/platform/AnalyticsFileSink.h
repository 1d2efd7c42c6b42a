#pragma once
// Analytics events appended as JSON Lines to a file, so an operator can read what the game reported.
// A file that cannot be opened is reported once and the events are skipped. When the file passes
// maxBytes it is moved to path + ".1" (replacing the older one) and a new one is started, so the log
// never takes more than about twice that.
#include <cstdio>
#include <string>

#include "platform/AnalyticsServices.h"

namespace lm {

class AnalyticsFileSink : public AnalyticsSink {
public:
    explicit AnalyticsFileSink(std::string path, long maxBytes = 8L * 1024 * 1024);
    ~AnalyticsFileSink() override;
    void Record(const AnalyticsEvent& event) override;
    const std::string& Path() const { return path; }

private:
    bool Open();
    std::string path;
    long maxBytes;
    long bytes = 0;
    std::FILE* file = nullptr;
    bool failed = false;
};

}  // namespace lm
