#pragma once
// PostgreSQL storage, for any number of server instances on one database. The schema has the same
// versions as the SQLite one. Every request runs in one transaction on a pooled connection, with only
// prepared statements; writes whose results nobody reads go out with the transaction's next statement or
// with its COMMIT, so that a failed one still fails the transaction, and a transaction that only read is
// ended without waiting. Writing transactions run at READ COMMITTED and lock what their rules need: the
// caller's account row for the whole transaction (so the once-a-day and once-only rules of one player run
// one at a time, whichever instance takes them), the device while it signs in or registers, and the
// ranking period while it is closed; replayed signatures and double prizes are stopped by unique keys.
// Reading transactions read one snapshot (REPEATABLE READ, READ ONLY); a write in one throws WriteNeeded.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/PostgresConnection.h"
#include "server/Storage.h"

namespace lm::server {

class PostgresStorage : public Storage {
public:
    // Connects and migrates; throws std::runtime_error with a one-line reason on failure (nothing is
    // written when the database is unreachable or was written by a newer server).
    PostgresStorage(std::string address, int poolSize);

    std::unique_ptr<StorageTransaction> Begin() override;
    std::unique_ptr<StorageTransaction> BeginReading() override;
    void OpenReaders(int count) override;
    bool CheckIntegrity() override;
    // The database out of reach, named (its address holds no password).
    std::optional<std::string> Problem() override;
    std::optional<bool> TakeRateToken(const std::string& key, double perSecond, double burst) override;
    int64_t HashClearDevices(const std::function<std::string(const std::string&)>& hash) override;

    static int SchemaVersion();
    // Tables in the order of the schema (each one's references come before it).
    static std::vector<std::string> Tables();

    // For transactions: a connection from the pool (connecting anew when none is idle; *fresh tells which),
    // and back. Throws std::runtime_error when none frees up in time or the database cannot be reached.
    std::unique_ptr<PostgresConnection> Acquire(bool* fresh);
    void Release(std::unique_ptr<PostgresConnection> connection);

private:
    void Migrate();

    PostgresPool pool_;      // the requests' transactions
    PostgresPool sidePool_;  // rate counts, beside a request's transaction
    std::atomic<uint64_t> rateCounts_{0};
};

}  // namespace lm::server
