#pragma once
// Copies the write-ahead log back into the database file on a thread of its own. Left to the writer,
// that copy and its flushes to disk would run inside a commit, under the write lock, and stall every
// writing request for as long as the disk takes; here it runs beside them and never blocks a writer.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "server/SqliteConnection.h"

namespace lm::server {

class SqliteCheckpointer {
public:
    // Watches commits on the writer connection; the writer no longer checkpoints by itself, except that
    // longLog is called (inside a commit) once the log passes kRestartPages: the writer must then restart it
    // between two of its transactions, since readers that always overlap keep passive checkpoints from
    // ever starting it again, and a checkpointer beside a busy writer would wait for its lock for ever.
    SqliteCheckpointer(const std::string& path, SqliteConnection& writer, std::function<void()> longLog);
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

private:
    static constexpr int kLogPages = 1000;      // a checkpoint is started once the log is this long
    static constexpr int kRestartPages = 4096;  // 16 MB of 4 kB pages

    static int OnCommit(void* self, sqlite3* db, const char* database, int logPages);
    void Work();

    SqliteConnection connection_;
    SqliteConnection& writer_;
    std::mutex lock_;
    std::condition_variable wake_;
    int lastLogPages_ = 0;  // both only touched by the writer, inside its commits
    int nextAt_ = kLogPages;
    bool due_ = false;
    std::function<void()> longLog_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lm::server
