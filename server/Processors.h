#pragma once
// How many threads the server runs when its settings leave the counts open: fitted to the processors
// this process may run on (its affinity mask, as taskset or a container sets it), not to the machine's.
namespace lm::server {

// Processors the calling process may run on; at least 1.
int UsableProcessors();
// Workers running handlers: enough that requests waiting on the database leave others running, few
// enough that the one holding the write lock is seldom preempted by another.
int DefaultWorkerThreads(int processors);
// Threads carrying the connections.
int DefaultIoThreads(int processors);

}  // namespace lm::server
