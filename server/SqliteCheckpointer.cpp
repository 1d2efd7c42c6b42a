#include "server/SqliteCheckpointer.h"

namespace lm::server {

SqliteCheckpointer::SqliteCheckpointer(const std::string& path, SqliteConnection& writer,
                                       std::function<void()> longLog)
    : connection_(path, false), writer_(writer), longLog_(std::move(longLog)) {
    sqlite3_wal_hook(writer_.Handle(), &SqliteCheckpointer::OnCommit, this);
    thread_ = std::thread([this] { Work(); });
}

SqliteCheckpointer::~SqliteCheckpointer() {
    sqlite3_wal_hook(writer_.Handle(), nullptr, nullptr);
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int SqliteCheckpointer::OnCommit(void* self, sqlite3*, const char*, int logPages) {
    auto* checkpointer = static_cast<SqliteCheckpointer*>(self);
    // The log only starts again from its beginning once a checkpoint has copied all of it and no reader
    // still uses it; until then another checkpoint is worth it only when the log has grown again.
    if (logPages < checkpointer->lastLogPages_) checkpointer->nextAt_ = kLogPages;
    checkpointer->lastLogPages_ = logPages;
    if (logPages >= checkpointer->nextAt_) {
        checkpointer->nextAt_ = logPages + kLogPages;
        {
            std::lock_guard<std::mutex> guard(checkpointer->lock_);
            checkpointer->due_ = true;
        }
        if (logPages >= kRestartPages) checkpointer->longLog_();
        checkpointer->wake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteCheckpointer::Work() {
    std::unique_lock<std::mutex> guard(lock_);
    while (true) {
        wake_.wait(guard, [this] { return due_ || stopping_; });
        if (stopping_) return;
        due_ = false;
        guard.unlock();
        // Passive: copies what no reader still needs and waits for nobody. A busy or failed attempt is
        // simply tried again after a later commit; the log stays whole meanwhile.
        sqlite3_wal_checkpoint_v2(connection_.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        guard.lock();
    }
}

}  // namespace lm::server
