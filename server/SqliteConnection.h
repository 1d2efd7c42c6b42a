#pragma once
// One open SQLite handle with the statements prepared on it (cached per text). A connection serves one
// transaction at a time; a reading connection refuses statements that would write.
#include <sqlite3.h>

#include <map>
#include <string>

namespace lm::server {

class SqliteConnection {
public:
    // Opens (creating when absent) the database in write-ahead-log mode; throws std::runtime_error.
    SqliteConnection(const std::string& path, bool reading);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Statement of this text, prepared once.
    sqlite3_stmt* Statement(const char* sql);
    // Any SQL text, one or more statements, prepared anew.
    void Execute(const char* sql);
    // One statement without results (transaction control), prepared once.
    void Run(const char* sql);
    sqlite3* Handle() { return db_; }
    bool Reading() const { return reading_; }

private:
    sqlite3* db_ = nullptr;
    bool reading_ = false;
    std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace lm::server
