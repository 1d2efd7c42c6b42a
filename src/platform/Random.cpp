/*
 * Builds one process-wide generator on first use, seeded from the steady and system clocks, and
 * never destroys it.
 */
#include "platform/Random.h"

#include <chrono>

namespace lm {

Random& Random::Shared() {
    static Random* shared = [] {
        auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
        // Folds the high half of the ticks into the low half, so both halves affect the 32-bit
        // seed.
        return new Random(static_cast<int32_t>(static_cast<uint32_t>(ticks ^ (ticks >> 32))));
    }();
    return *shared;
}

}  // namespace lm
