#include "server/SqliteConnection.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace lm::server {

namespace {

constexpr auto kBusyStep = std::chrono::microseconds(100);  // between two tries of a held lock
constexpr auto kBusyLongest = std::chrono::seconds(5);      // then SQLITE_BUSY

// SQLite's own busy wait sleeps 1, 2, 5, 10, 15 ms and so on between tries: a lock held for a moment
// (a checkpoint ending, a reader finishing) would cost every request queued behind it tens of
// milliseconds. Short, even steps give the lock back within a fraction of a millisecond.
int RetrySoon(void*, int tries) {
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) since = now;
    if (now - since >= kBusyLongest) return 0;
    std::this_thread::sleep_for(kBusyStep);
    return 1;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool reading) : reading_(reading) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_handler(db_, &RetrySoon, nullptr);
    try {
        Execute("PRAGMA journal_mode = WAL");
        // In WAL mode NORMAL keeps every committed transaction through a crash of the process; only a
        // power loss may take back the last ones.
        Execute("PRAGMA synchronous = NORMAL");
        Execute("PRAGMA foreign_keys = ON");
        // Savepoints keep their undo records in memory rather than in a temporary file.
        Execute("PRAGMA temp_store = MEMORY");
        // After the log starts again from its beginning, its file is cut back to this size.
        Execute("PRAGMA journal_size_limit = 16777216");
        // The writer walks the growing indexes of sessions and signatures, whose keys are random: with
        // the default 2 MB of cache it soon reads most of their pages from the file again.
        if (!reading_) Execute("PRAGMA cache_size = -65536");
        if (reading_) Execute("PRAGMA query_only = ON");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::Statement(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

void SqliteConnection::Run(const char* sql) {
    sqlite3_stmt* stmt = Statement(sql);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
}

void SqliteConnection::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("database: " + message);
    }
}

}  // namespace lm::server
