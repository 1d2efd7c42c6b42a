#include <gtest/gtest.h>
#include <sched.h>

#include "server/Processors.h"

namespace lm::server {
namespace {

// The thread counts follow the processors the process was given (taskset, a container), which on a shared
// machine are far fewer than the machine has.
TEST(Processors, CountsTheAffinityMaskNotTheMachine) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(UsableProcessors(), CPU_COUNT(&original));

    int first = 0;
    while (!CPU_ISSET(first, &original))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = UsableProcessors();
    sched_setaffinity(0, sizeof original, &original);
    EXPECT_EQ(pinned, 1);
}

}  // namespace
}  // namespace lm::server
