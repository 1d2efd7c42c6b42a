#include "server/SqliteWriter.h"

#include <future>
#include <stdexcept>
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
    std::promise<void> finished;
    Post([&work] { work(); },
         [&finished](std::exception_ptr error) {
             if (error) {
                 finished.set_exception(error);
             } else {
                 finished.set_value();
             }
         });
    finished.get_future().get();
}

void SqliteWriter::Post(std::function<void()> work, Done done) {
    auto job = std::make_unique<Job>();
    job->work = std::move(work);
    job->done = std::move(done);
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(std::move(job));
    }
    queued_.notify_one();
}

void SqliteWriter::Loop() {
    std::vector<std::unique_ptr<Job>> deferred;  // their changes wait in the open round
    bool uncommitted = false;                    // a request ran since the round was last committed
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (queue_.empty() && uncommitted) {
                guard.unlock();
                batch_.CommitOpenRound();
                uncommitted = false;
                FinishEnded(deferred);
                continue;
            }
            queued_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();  // so that the batch sees only the requests behind this one
        }
        RunOne(*job);
        uncommitted = true;
        if (job->round) {
            deferred.push_back(std::move(job));
        } else {
            // Committed with everything before it, or refused with nothing kept: the rounds of the
            // requests before it may have ended with it.
            Finish(*job);
            FinishEnded(deferred);
        }
    }
}

void SqliteWriter::RunOne(Job& job) {
    try {
        job.work();
    } catch (...) {
        job.error = std::current_exception();
    }
    job.round = batch_.TakeDeferred();
}

void SqliteWriter::FinishEnded(std::vector<std::unique_ptr<Job>>& jobs) {
    size_t kept = 0;
    for (auto& job : jobs) {
        if (batch_.Ended(job->round)) {
            Finish(*job);
        } else {
            jobs[kept++] = std::move(job);
        }
    }
    jobs.resize(kept);
}

void SqliteWriter::Finish(Job& job) {
    std::exception_ptr error = job.error;
    if (!error && job.round) {
        try {
            batch_.Await(job.round);  // ended already: only tells whether it committed
        } catch (...) {
            error = std::current_exception();
        }
    }
    job.round.reset();
    try {
        job.done(error);
    } catch (...) {
        // A completion that fails must not stop the writer; it answers its own caller.
    }
}

}  // namespace lm::server
