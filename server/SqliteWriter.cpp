#include "server/SqliteWriter.h"

#include <vector>

namespace lm::server {

SqliteWriter::SqliteWriter(SqliteWriteBatch& batch) : batch_(batch) {
    thread_ = std::thread([this] { Loop(); });
    // Set before any job is queued; the queue's lock orders it before the thread reads it.
    batch_.SetWriterThread(thread_.get_id(), [this] {
        std::lock_guard<std::mutex> guard(lock_);
        return !queue_.empty();
    });
}

SqliteWriter::~SqliteWriter() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void SqliteWriter::Run(const std::function<void()>& work) {
    Job job;
    job.work = &work;
    {
        std::unique_lock<std::mutex> guard(lock_);
        queue_.push_back(&job);
        queued_.notify_one();
        job.released.wait(guard, [&job] { return job.ran; });
    }
    if (job.error) std::rethrow_exception(job.error);
    // Normally ended already; still open only when a later request was refused before committing.
    if (job.round) batch_.Await(job.round);
}

void SqliteWriter::Loop() {
    std::vector<Job*> deferred;  // their changes wait in the open round
    bool uncommitted = false;    // a request ran since the round was last committed
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (queue_.empty() && uncommitted) {
                guard.unlock();
                batch_.CommitOpenRound();
                uncommitted = false;
                ReleaseAll(deferred);
                continue;
            }
            queued_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = queue_.front();
            queue_.pop_front();  // so that the batch sees only the requests behind this one
        }
        RunOne(*job);
        uncommitted = true;
        deferred.push_back(job);
        // A request that did not leave its changes in the open round committed them with everything
        // before it (or had none).
        if (!job->round) ReleaseAll(deferred);
    }
}

void SqliteWriter::RunOne(Job& job) {
    try {
        (*job.work)();
    } catch (...) {
        job.error = std::current_exception();
    }
    job.round = batch_.TakeDeferred();
}

void SqliteWriter::ReleaseAll(std::vector<Job*>& jobs) {
    std::lock_guard<std::mutex> guard(lock_);
    for (Job* job : jobs) {
        job->ran = true;
        job->released.notify_one();
    }
    jobs.clear();
}

}  // namespace lm::server
