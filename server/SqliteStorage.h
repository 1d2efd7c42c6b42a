#pragma once
// SQLite storage in write-ahead-log mode: foreign keys on, schema migrations by user_version, and only
// prepared statements. Writing transactions share one connection and are serialised by a lock, which
// matches SQLite's single writer and keeps every balance update atomic (their commits are grouped, see
// SqliteWriteBatch); reading transactions take a connection of their own from a pool and read a
// consistent snapshot beside the writer.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqliteCheckpointer.h"
#include "server/SqliteConnection.h"
#include "server/SqliteWriteBatch.h"
#include "server/Storage.h"

namespace lm::server {

class SqliteStorage : public Storage {
public:
    // Opens (creating when absent) and migrates the database; throws std::runtime_error on failure.
    explicit SqliteStorage(const std::string& path);

    std::unique_ptr<StorageTransaction> Begin() override;
    std::unique_ptr<StorageTransaction> BeginReading() override;
    bool CheckIntegrity() override;
    void OpenReaders(int count) override;

    // The schema version this server writes (PRAGMA user_version of an up-to-date database).
    static int LatestSchemaVersion();

    uint64_t RankingsVersion() const { return batch_.RankingsVersion(); }
    // For the transaction class: a reading connection back to the pool.
    void ReturnReader(std::unique_ptr<SqliteConnection> reader);

private:
    void Migrate();
    void MigrateNow();

    std::string path_;
    bool shareable_ = false;  // false for a private in-memory database, which other connections cannot see
    SqliteConnection writer_;
    SqliteWriteBatch batch_{writer_};
    std::mutex poolLock_;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
    std::unique_ptr<SqliteCheckpointer> checkpointer_;  // last, so that it stops first
};

}  // namespace lm::server
