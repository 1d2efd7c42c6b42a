#pragma once
// Group commit for the single SQLite writer. Each writing request runs under the write lock inside a
// savepoint of a shared transaction; when other requests are already waiting for the lock, the request
// hands the open transaction on instead of committing it, and the last one of the round commits for all.
// A request is answered only after the commit that holds its changes, so nothing acknowledged can be lost,
// while the cost of a commit is shared by every request of the round. Requests run by the writer thread
// (SqliteWriter) take the lock without contention; one that leaves the round open for requests queued
// behind it returns at once and is answered when its round commits (Deferred, Await).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/SqliteConnection.h"

namespace lm::server {

class SqliteWriteBatch {
public:
    explicit SqliteWriteBatch(SqliteConnection& writer) : writer_(writer) {}

    // Takes the write lock and starts this request's part of the round; throws when the database refuses.
    void Enter();
    // Keeps this request's changes and returns once they are committed; throws std::runtime_error (and
    // releases the lock) when the round could not be committed.
    void Keep();
    // Undoes this request's changes and releases the lock; never throws.
    void Drop() noexcept;
    // Names the writer thread and what tells it that requests are queued behind the running one (which
    // keep the round open); before any request runs.
    void SetWriterThread(std::thread::id thread, std::function<bool()> moreQueued);
    // On the writer thread after a request's Keep(): the round that holds its changes when it is still open
    // (cleared by the call); null when the changes are already committed.
    std::shared_ptr<const void> TakeDeferred();
    // Commits the open round, if any, so that its deferred requests can be answered; never throws.
    void CommitOpenRound() noexcept;
    // Blocks until the round given by TakeDeferred() has ended; throws std::runtime_error when its
    // commit failed.
    void Await(const std::shared_ptr<const void>& round);
    // True when the round given by TakeDeferred() has ended, committed or not; never blocks for long.
    bool Ended(const std::shared_ptr<const void>& round);
    // Called under the lock: the open round changes the rankings. Counted once the round commits.
    void MarkRankingsChanged() { roundChangesRankings_ = true; }
    uint64_t RankingsVersion() const { return rankingsVersion_.load(); }
    // Asks for the write-ahead log to be copied back whole and started again from its beginning after the
    // next commit, under the write lock; safe from inside a commit.
    void RestartLogSoon() { restartDue_ = true; }
    // Why the last commit failed; nothing once a later one succeeded.
    std::optional<std::string> LastError() const {
        std::lock_guard<std::mutex> guard(errorLock_);
        return lastError_;
    }

    // Runs work under the write lock with no round open (migrations, integrity checks).
    template <typename Work>
    auto Exclusive(Work&& work) {
        Acquire();
        std::unique_lock<std::mutex> held(lock_, std::adopt_lock);
        if (round_) CommitRound();
        return work();
    }

private:
    struct Round {
        bool done = false;
        bool committed = false;
        std::string error;
    };
    static constexpr int kMostPerRound = 64;  // bounds how long the first request of a round waits

    void Acquire();
    bool OnWriterThread() const;
    // Other requests will take the lock after this one, so the round may stay open for them.
    bool MoreComing() const;
    void CommitRound() noexcept;
    void FailRound(const std::string& error) noexcept;
    void Finish(const std::shared_ptr<Round>& round, bool committed, const std::string& error) noexcept;

    SqliteConnection& writer_;
    std::mutex lock_;               // the write lock, held from Enter() to Keep() or Drop()
    std::atomic<int> waiting_{0};   // requests blocked on the write lock
    std::shared_ptr<Round> round_;  // the round whose transaction is open
    int kept_ = 0;                  // requests of the open round that kept their changes
    bool roundChangesRankings_ = false;
    std::atomic<uint64_t> rankingsVersion_{0};  // rounds committed with ranking changes
    std::atomic<bool> restartDue_{false};
    mutable std::mutex errorLock_;
    std::optional<std::string> lastError_;
    std::mutex doneLock_;
    std::condition_variable done_;
    std::function<bool()> moreQueued_;
    std::thread::id writerThread_;
    std::shared_ptr<Round> deferred_;  // writer thread only
};

}  // namespace lm::server
