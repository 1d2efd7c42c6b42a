#pragma once
// The single SQLite writer as a thread of its own. Writing requests are queued to it and run one after
// another inside the open round of the write batch, so the write lock never changes hands between
// threads (each hand-over costs a wake-up on the critical path); the round commits when the queue runs
// dry or is full, and each request's caller is released once the commit holding its changes is done.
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
    explicit SqliteWriter(SqliteWriteBatch& batch);
    ~SqliteWriter();  // runs what is queued, then stops
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs work on the writer thread and returns once its changes are committed; rethrows what work
    // threw, or std::runtime_error when the commit failed.
    void Run(const std::function<void()>& work);

private:
    struct Job {
        const std::function<void()>* work = nullptr;
        std::exception_ptr error;
        std::shared_ptr<const void> round;  // the open round holding its changes
        bool ran = false;
        std::condition_variable released;  // its caller waits on it alone
    };

    void Loop();
    void RunOne(Job& job);
    void ReleaseAll(std::vector<Job*>& jobs);

    SqliteWriteBatch& batch_;
    std::mutex lock_;
    std::condition_variable queued_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lm::server
