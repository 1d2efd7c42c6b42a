#pragma once
// SQLite storage: one connection in write-ahead-log mode, foreign keys on, schema migrations by
// user_version, and only prepared statements (cached per text). Transactions are serialised by a lock,
// which matches SQLite's single writer and keeps every balance update atomic.
#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>

#include "server/Storage.h"

namespace lm::server {

class SqliteStorage : public Storage {
public:
    // Opens (creating when absent) and migrates the database; throws std::runtime_error on failure.
    explicit SqliteStorage(const std::string& path);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    std::unique_ptr<StorageTransaction> Begin() override;
    bool CheckIntegrity() override;

    // Statement of this text, prepared once; only for the transaction class.
    sqlite3_stmt* Statement(const char* sql);
    void Execute(const char* sql);
    sqlite3* Handle() { return db_; }
    std::mutex& Lock() { return lock_; }

private:
    void Migrate();

    sqlite3* db_ = nullptr;
    std::mutex lock_;
    std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace lm::server
