#pragma once
// Analytics events appended as JSON Lines to a file, so an operator can read what the game reported.
// A file that cannot be opened is reported once and the events are skipped.
#include <cstdio>
#include <string>

#include "platform/AnalyticsServices.h"

namespace lm {

class AnalyticsFileSink : public AnalyticsSink {
public:
    explicit AnalyticsFileSink(std::string path);
    ~AnalyticsFileSink() override;
    void Record(const AnalyticsEvent& event) override;
    const std::string& Path() const { return path; }

private:
    std::string path;
    std::FILE* file = nullptr;
    bool failed = false;
};

}  // namespace lm
