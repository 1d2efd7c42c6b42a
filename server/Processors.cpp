/*
 * Sizes the thread pools from the process's affinity mask, or the hardware count if that can't be
 * read; 8 processors give 32 workers and 4 connection threads.
 */
#include "server/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace lm::server {

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int DefaultWorkerThreads(int processors) {
    return std::clamp(4 * processors, 4, 64);
}

int DefaultIoThreads(int processors) {
    return std::clamp(processors / 2, 1, 4);
}

}  // namespace lm::server
