#pragma once
// Requests per device, as token buckets: a device may burst up to the bucket size and then continue at
// the sustained rate. Thread-safe.
#include <mutex>
#include <string>
#include <unordered_map>

namespace lm::server {

class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
    // True when the device may make one more request at this moment (seconds on any steady scale).
    bool Allow(const std::string& device, double now);
    double PerSecond() const { return perSecond_; }
    double Burst() const { return burst_; }

private:
    struct Bucket {
        double tokens = 0;
        double updated = 0;
    };
    void ForgetIdle(double now);

    double perSecond_;
    double burst_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace lm::server
