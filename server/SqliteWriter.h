#pragma once
// The single SQLite writer as a thread of its own. Writing requests are queued to it and run one after
// another inside the open round of the write batch, so the write lock never changes hands between
// threads (each hand-over costs a wake-up on the critical path); the round commits when the queue runs
// dry or is full, and each request is finished once the commit holding its changes is done. A request
// may be handed over without a thread waiting for it (Post): its completion then runs on the writer.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/SqliteWriteBatch.h"

namespace lm::server {

class SqliteWriter {
public:
    // Called on the writer thread once the work's changes are committed, with what the work threw (or
    // a std::runtime_error when the commit failed), else null. Must be quick and must not block: every
    // request behind it waits.
    using Done = std::function<void(std::exception_ptr)>;

    explicit SqliteWriter(SqliteWriteBatch& batch);
    ~SqliteWriter();  // runs what is queued, then stops
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs work on the writer thread and returns once its changes are committed; rethrows what work
    // threw, or std::runtime_error when the commit failed.
    void Run(const std::function<void()>& work);
    // Queues work and returns at once; done follows as above.
    void Post(std::function<void()> work, Done done);

private:
    struct Job {
        std::function<void()> work;
        Done done;
        std::exception_ptr error;
        std::shared_ptr<const void> round;  // the open round holding its changes
    };

    void Loop();
    void RunOne(Job& job);
    // Finishes the deferred jobs whose round has ended (all of them once the open round is committed).
    void FinishEnded(std::vector<std::unique_ptr<Job>>& jobs);
    void Finish(Job& job);

    SqliteWriteBatch& batch_;
    std::mutex lock_;
    std::condition_variable queued_;
    std::deque<std::unique_ptr<Job>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lm::server
