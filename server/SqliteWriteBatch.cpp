#include "server/SqliteWriteBatch.h"

#include <stdexcept>
#include <utility>

namespace lm::server {

void SqliteWriteBatch::Acquire() {
    ++waiting_;
    lock_.lock();
    --waiting_;
}

void SqliteWriteBatch::SetWriterThread(std::thread::id thread, std::function<bool()> moreQueued) {
    moreQueued_ = std::move(moreQueued);
    writerThread_ = thread;
}

bool SqliteWriteBatch::OnWriterThread() const {
    return moreQueued_ && std::this_thread::get_id() == writerThread_;
}

bool SqliteWriteBatch::MoreComing() const {
    return waiting_ > 0 || (OnWriterThread() && moreQueued_());
}

std::shared_ptr<const void> SqliteWriteBatch::TakeDeferred() {
    return std::exchange(deferred_, nullptr);
}

void SqliteWriteBatch::CommitOpenRound() noexcept {
    Acquire();
    if (round_) CommitRound();
    lock_.unlock();
}

void SqliteWriteBatch::Await(const std::shared_ptr<const void>& handle) {
    const auto round = std::static_pointer_cast<const Round>(handle);
    std::unique_lock<std::mutex> guard(doneLock_);
    done_.wait(guard, [&round] { return round->done; });
    if (!round->committed) throw std::runtime_error("database: " + round->error);
}

bool SqliteWriteBatch::Ended(const std::shared_ptr<const void>& handle) {
    const auto round = std::static_pointer_cast<const Round>(handle);
    std::lock_guard<std::mutex> guard(doneLock_);
    return round->done;
}

void SqliteWriteBatch::Enter() {
    Acquire();
    try {
        // An error inside an earlier request can make SQLite roll the whole transaction back; the requests
        // that kept their changes in it must then hear that they were not saved.
        if (round_ && sqlite3_get_autocommit(writer_.Handle())) FailRound("the transaction was rolled back");
        if (!round_) {
            writer_.Run("BEGIN IMMEDIATE");
            round_ = std::make_shared<Round>();
            kept_ = 0;
            roundChangesRankings_ = false;
        }
        writer_.Run("SAVEPOINT request");
    } catch (...) {
        if (round_ && !MoreComing()) CommitRound();
        lock_.unlock();
        throw;
    }
}

void SqliteWriteBatch::Keep() {
    try {
        writer_.Run("RELEASE request");
    } catch (...) {
        Drop();
        throw;
    }
    std::shared_ptr<Round> round = round_;
    ++kept_;
    if (MoreComing() && kept_ < kMostPerRound) {
        // A waiting request is bound to take the lock after this one, and it or a later one commits.
        lock_.unlock();
        if (OnWriterThread()) {
            deferred_ = std::move(round);  // the writer thread must not wait for itself
            return;
        }
        std::unique_lock<std::mutex> guard(doneLock_);
        done_.wait(guard, [&round] { return round->done; });
    } else {
        CommitRound();
        lock_.unlock();
    }
    if (!round->committed) throw std::runtime_error("database: " + round->error);
}

void SqliteWriteBatch::Drop() noexcept {
    try {
        writer_.Run("ROLLBACK TO request");
        writer_.Run("RELEASE request");
    } catch (...) {
        // Checked below: the transaction may be gone altogether.
    }
    if (round_ && sqlite3_get_autocommit(writer_.Handle())) FailRound("the transaction was rolled back");
    if (round_ && !MoreComing()) CommitRound();
    lock_.unlock();
}

void SqliteWriteBatch::CommitRound() noexcept {
    std::shared_ptr<Round> round = std::move(round_);
    round_.reset();
    try {
        writer_.Run("COMMIT");
        // Counted before anyone of the round is answered, so a player's next read sees the change.
        if (roundChangesRankings_) ++rankingsVersion_;
        {
            std::lock_guard<std::mutex> guard(errorLock_);
            lastError_.reset();
        }
        Finish(round, true, std::string());
        // The round's requests are answered; the next ones wait while the rest of the log is copied back
        // and the readers of the moment finish, so that the next commit writes the log from its start.
        // The file is not cut (its size stays bounded by the journal size limit): cutting it and growing
        // it again cost the writer twice as long.
        if (restartDue_.exchange(false) &&
            sqlite3_wal_checkpoint_v2(writer_.Handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                      nullptr) != SQLITE_OK) {
            restartDue_ = true;  // tried again after a later commit
        }
    } catch (const std::exception& error) {
        try {
            writer_.Run("ROLLBACK");
        } catch (...) {
            // Already rolled back by SQLite.
        }
        {
            std::lock_guard<std::mutex> guard(errorLock_);
            lastError_ = error.what();
        }
        Finish(round, false, error.what());
    }
}

void SqliteWriteBatch::FailRound(const std::string& error) noexcept {
    std::shared_ptr<Round> round = std::move(round_);
    round_.reset();
    Finish(round, false, error);
}

void SqliteWriteBatch::Finish(const std::shared_ptr<Round>& round, bool committed,
                              const std::string& error) noexcept {
    {
        std::lock_guard<std::mutex> guard(doneLock_);
        round->committed = committed;
        round->error = error;
        round->done = true;
    }
    done_.notify_all();
}

}  // namespace lm::server
