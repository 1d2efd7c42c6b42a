/*
 * Keeps a token bucket per device under one mutex, refilling it from the elapsed time when the
 * device asks again.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace lm::server {

bool RateLimiter::Allow(const std::string& device, double now) {
    // A rate of zero or less switches limiting off.
    if (perSecond_ <= 0) return true;
    std::lock_guard<std::mutex> guard(lock_);
    if (buckets_.size() > 100000) ForgetIdle(now);
    auto [entry, created] = buckets_.try_emplace(device, Bucket{burst_, now});
    Bucket& bucket = entry->second;
    if (!created) {
        bucket.tokens = std::min(burst_, bucket.tokens + (now - bucket.updated) * perSecond_);
        bucket.updated = now;
    }
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

// Needs lock_ held by the caller. A dropped device later starts with a full bucket, so it loses
// and gains nothing.
void RateLimiter::ForgetIdle(double now) {
    // A bucket that has refilled completely holds nothing worth keeping.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const bool full = it->second.tokens + (now - it->second.updated) * perSecond_ >= burst_;
        it = full ? buckets_.erase(it) : std::next(it);
    }
}

}  // namespace lm::server
