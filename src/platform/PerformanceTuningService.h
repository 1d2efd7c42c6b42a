#pragma once
// The performance-tuning service that records screen-loading times. The local stand-in records the
// calls (log and trace) and changes nothing.
#include <string>
#include <vector>

namespace lm {

class PerformanceTuningService {
public:
    virtual ~PerformanceTuningService() = default;
    virtual void Start(int targetFrameRate);
    virtual void StartRecordingLoadingTime(const std::string& scene);
    virtual void StopRecordingLoadingTime(const std::string& scene);

    bool Started() const { return started; }
    struct Loading {
        std::string scene;
        double seconds;
    };
    const std::vector<Loading>& Loadings() const { return loadings; }

    static PerformanceTuningService& Get();
    static void Set(PerformanceTuningService* service);  // not owned; null reinstalls the local one

private:
    bool started = false;
    std::string recording;
    double recordingSince = 0;
    std::vector<Loading> loadings;
};

}  // namespace lm
