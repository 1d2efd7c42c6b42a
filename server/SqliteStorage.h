#pragma once
// SQLite storage in write-ahead-log mode: foreign keys on, schema migrations by user_version, and only
// prepared statements. Writing transactions share one connection and are serialised by a lock, which
// matches SQLite's single writer and keeps every balance update atomic (requests given to RunWrite run on
// one writer thread, SqliteWriter, and their commits are grouped, see SqliteWriteBatch); reading transactions
// take a connection of their own from a pool and read a consistent snapshot beside the writer.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqliteCheckpointer.h"
#include "server/SqliteConnection.h"
#include "server/SqliteWriteBatch.h"
#include "server/SqliteWriter.h"
#include "server/Storage.h"

namespace lm::server {

class SqliteStorage : public Storage {
public:
    // Opens (creating when absent) and migrates the database; throws std::runtime_error on failure.
    // A database that cannot be written, has damaged pages or a schema from a newer server is refused,
    // with a message naming the file (and, when damaged, the salvage command); it is never changed then.
    // A new database file is created with mode 0600.
    explicit SqliteStorage(const std::string& path);

    static int SchemaVersion();
    // What a look at an existing database finds wrong (damaged pages, a schema newer than this server's),
    // as a message naming the file, or nothing. Reads only; thorough checks every page and index.
    static std::optional<std::string> Examine(const std::string& path, bool thorough);
    static std::string DamagedMessage(const std::string& path, const std::string& detail);

    std::unique_ptr<StorageTransaction> Begin() override;
    std::unique_ptr<StorageTransaction> BeginReading() override;
    bool CheckIntegrity() override;
    void OpenReaders(int count) override;
    std::optional<std::string> Problem() override;
    int64_t HashClearDevices(const std::function<std::string(const std::string&)>& hash) override;
    void RunWrite(const std::function<void()>& work) override;
    bool HasWriterThread() const override { return true; }
    void PostWrite(std::function<void()> work, std::function<void(std::exception_ptr)> done) override;

    uint64_t RankingsVersion() const { return batch_.RankingsVersion(); }
    // For the transaction class: a reading connection back to the pool.
    void ReturnReader(std::unique_ptr<SqliteConnection> reader);

    // Touched by writing transactions only, so under the write lock. Sessions that expired at or before
    // this time and used signatures signed before that one are forgotten a few at a time (0: none yet).
    int64_t sessionsExpiredAt_ = 0;
    int64_t signaturesForgottenBefore_ = 0;
    // Used signatures kept before they were ordered by time are still in their own table.
    bool signaturesBefore_ = false;

private:
    static constexpr uint64_t kLeastFreeBytes = 1 << 20;  // below this the disk counts as full

    // Creates a missing database file (0600), or checks an existing one; returns the path.
    static std::string CheckedPath(const std::string& path);
    void Migrate();
    void MigrateNow();
    // Whether used signatures of before their ordering are left (an emptied table of them goes).
    void FindSignaturesBefore();

    std::string path_;
    bool shareable_ = false;  // false for a private in-memory database, which other connections cannot see
    SqliteConnection writer_;
    SqliteWriteBatch batch_{writer_};
    std::mutex poolLock_;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
    std::unique_ptr<SqliteWriter> writerThread_;        // after the batch it runs requests in
    std::unique_ptr<SqliteCheckpointer> checkpointer_;  // last, so that it stops first
};

}  // namespace lm::server
