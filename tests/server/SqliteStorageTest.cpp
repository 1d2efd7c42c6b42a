// The storage under concurrent requests: grouped commits keep exactly the changes that were committed,
// and a reading transaction never writes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/ServerContext.h"
#include "server/SqliteStorage.h"

namespace lm::server::test {
namespace {

class SqliteStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("lumora-storage-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "game.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static int64_t CreateAccount(Storage& storage, const std::string& device) {
        return InTransaction(storage, [&](StorageTransaction& tx) {
            Account account;
            account.device = device;
            account.name = "user " + device;
            account.friendCode = "code-" + device;
            account.country = "ES";
            return tx.CreateAccount(account);
        });
    }

    // The value of one SQL query on the database file, through a connection of its own.
    int64_t Count(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        int64_t value = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }
    void Execute(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    static bool Record(Storage& storage, const std::string& signature, int64_t at) {
        return InTransaction(storage,
                             [&](StorageTransaction& tx) { return tx.RecordSignature(signature, 1, at); });
    }

    std::filesystem::path dir_;
    std::string path_;
};

// Requests reach the single writer either by taking its lock on their own threads or by being run on the
// writer's thread (RunWrite); both ways must keep exactly the committed changes, and a request that has
// returned must already be committed: its change is seen from another connection at once.
TEST_F(SqliteStorageTest, ConcurrentWritersKeepEveryCommittedChangeAndNoDroppedOne) {
    constexpr int kThreads = 12;
    constexpr int kRequests = 60;
    for (const bool onWriterThread : {false, true}) {
        SCOPED_TRACE(onWriterThread ? "run on the writer thread" : "lock taken by each thread");
        const std::string path = (dir_ / (onWriterThread ? "writer.db" : "locked.db")).string();
        int64_t accountId = 0;
        std::atomic<int> unseen{0};
        {
            SqliteStorage storage(path);
            accountId = CreateAccount(storage, "d-1");
            std::vector<std::thread> writers;
            for (int t = 0; t < kThreads; ++t) {
                writers.emplace_back([&storage, &unseen, accountId, t, onWriterThread] {
                    const std::string mine = std::to_string(t);
                    for (int r = 0; r < kRequests; ++r) {
                        // Every third request fails after writing and must leave no trace, whoever commits
                        // the round it was part of.
                        const bool fails = r % 3 == 2;
                        auto request = [&] {
                            auto tx = storage.Begin();
                            tx->ApplyLedger(accountId, LedgerEntry{"test", 1, 0, 0, mine, 0});
                            if (fails) throw std::runtime_error("refused");
                            tx->Commit();
                        };
                        try {
                            if (onWriterThread) {
                                storage.RunWrite(request);
                            } else {
                                request();
                            }
                        } catch (const std::runtime_error&) {
                            EXPECT_TRUE(fails);
                            continue;
                        }
                        const int64_t kept = r + 1 - (r + 1) / 3;
                        if (storage.BeginReading()->CountLedger(accountId, "test", mine, 0) != kept) ++unseen;
                    }
                });
            }
            for (auto& writer : writers)
                writer.join();
            EXPECT_TRUE(storage.CheckIntegrity());
        }
        EXPECT_EQ(unseen, 0);
        SqliteStorage reopened(path);
        auto tx = reopened.BeginReading();
        const int64_t kept = kThreads * (kRequests - kRequests / 3);
        EXPECT_EQ(tx->AccountById(accountId)->coins, kept);
        const LedgerTotals totals = tx->LedgerTotalsOf(accountId);
        EXPECT_EQ(totals.coins, kept);
        EXPECT_EQ(totals.entries, kept);
    }
}

// Writes handed to the writer by one thread that waits for none of them, as the connections' thread
// does: each completion comes only once its change is committed (another connection sees it), and one
// that failed, after writing or before opening its transaction, is told so and leaves nothing.
TEST_F(SqliteStorageTest, PostedWritesCompleteOnlyOnceCommitted) {
    constexpr int kRequests = 600;
    SqliteStorage storage(path_);
    const int64_t accountId = CreateAccount(storage, "d-1");
    std::mutex lock;
    std::condition_variable finished;
    int completed = 0, unseen = 0, wrong = 0;
    for (int r = 0; r < kRequests; ++r) {
        const bool failsAfterWriting = r % 3 == 2;
        const bool failsBeforeOpening = r % 5 == 4;
        const std::string reference = std::to_string(r);
        storage.PostWrite(
            [&storage, accountId, reference, failsAfterWriting, failsBeforeOpening] {
                if (failsBeforeOpening) throw std::runtime_error("refused early");
                auto tx = storage.Begin();
                tx->ApplyLedger(accountId, LedgerEntry{"test", 1, 0, 0, reference, 0});
                if (failsAfterWriting) throw std::runtime_error("refused");
                tx->Commit();
            },
            [&, reference, fails = failsAfterWriting || failsBeforeOpening](std::exception_ptr error) {
                const int64_t seen = storage.BeginReading()->CountLedger(accountId, "test", reference, 0);
                std::lock_guard<std::mutex> guard(lock);
                if (static_cast<bool>(error) != fails) ++wrong;
                if (seen != (fails ? 0 : 1)) ++unseen;
                if (++completed == kRequests) finished.notify_one();
            });
    }
    std::unique_lock<std::mutex> guard(lock);
    finished.wait(guard, [&] { return completed == kRequests; });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(unseen, 0);
}

TEST_F(SqliteStorageTest, ReadingTransactionSeesCommittedStateAndRefusesToWrite) {
    SqliteStorage storage(path_);
    storage.OpenReaders(2);
    const int64_t id = CreateAccount(storage, "d-2");
    auto reading = storage.BeginReading();
    ASSERT_TRUE(reading->AccountById(id).has_value());
    EXPECT_THROW(reading->SaveMetric(id, "d-2", "opened", 0), WriteNeeded);
    // Writers go on beside the open snapshot, which keeps its own view.
    InTransaction(storage, [&](StorageTransaction& tx) {
        tx.ApplyLedger(id, LedgerEntry{"test", 5, 0, 0, "", 0});
    });
    EXPECT_EQ(reading->AccountById(id)->coins, 0);
    reading.reset();
    EXPECT_EQ(storage.BeginReading()->AccountById(id)->coins, 5);
}

// Used signatures are kept by the time they were signed at; the ones signed before the bound leave a few
// with each new one, and a database from before keeps refusing the signatures it had already taken.
TEST_F(SqliteStorageTest, UsedSignaturesStayRefusedAcrossTheUpgradeAndLeaveByAge) {
    {
        SqliteStorage storage(path_);
        CreateAccount(storage, "d-1");
    }
    // The table as it was before: keyed by the signature alone, with the time it was used.
    Execute(
        "DROP TABLE signatures; DROP TABLE IF EXISTS signatures_before; CREATE TABLE signatures (signature "
        "TEXT "
        "PRIMARY KEY, account_id INTEGER NOT NULL, used_at INTEGER NOT NULL) WITHOUT ROWID; CREATE INDEX "
        "signatures_age ON signatures(used_at); INSERT INTO signatures VALUES ('taken-before', 1, 1000); "
        "PRAGMA user_version = 3");
    {
        SqliteStorage storage(path_);
        EXPECT_FALSE(Record(storage, "taken-before", 1003));  // signed a little before it was used
        EXPECT_TRUE(Record(storage, "new", 1003));
        EXPECT_FALSE(Record(storage, "new", 1003));
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(Record(storage, "old-" + std::to_string(i), 1500 + i / 10));
        InTransaction(storage, [](StorageTransaction& tx) { tx.ForgetSignaturesBefore(1503); });
        EXPECT_EQ(Count("SELECT COUNT(*) FROM signatures_before"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM signatures"), 41);
        ASSERT_TRUE(Record(storage, "fresh-1", 2000));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM signatures"), 42 - 16);
        ASSERT_TRUE(Record(storage, "fresh-2", 2000));
        ASSERT_TRUE(Record(storage, "fresh-3", 2000));
        // Only those signed before the bound went, oldest first.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM signatures WHERE used_at < 1503"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM signatures"), 10 + 3);
    }
    // Emptied, the table of before is gone at the next start.
    SqliteStorage storage(path_);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'signatures_before'"), 0);
    EXPECT_FALSE(Record(storage, "fresh-3", 2000));
}

// New sessions are stored under their issue stamp and hash, so they sort in the order issued; a token
// from before the stamp, stored under its hash alone, still finds its session; expired ones leave a few
// with each new sign-in.
TEST_F(SqliteStorageTest, SessionsOfBothKindsAreFoundAndExpiredOnesLeaveInSteps) {
    SqliteStorage storage(path_);
    const int64_t id = CreateAccount(storage, "d-1");
    const std::string before = "0123456789abcdef0123456789abcdef";
    InTransaction(storage, [&](StorageTransaction& tx) {
        tx.SaveSession(ServerContext::Sha256Hex(before), id, 5000);
        for (int i = 0; i < 20; ++i)
            tx.SaveSession("expired-" + std::to_string(i), id, 100);
    });
    auto found = [&](const std::string& key, int64_t now) {
        return InTransaction(storage, [&](StorageTransaction& tx) { return tx.SessionAccount(key, now); });
    };
    EXPECT_TRUE(found(ServerContext::SessionKey(before), 200).has_value());
    EXPECT_FALSE(found(ServerContext::SessionKey(before), 5000).has_value());
    const std::string first = "00000000000000010123456789abcdef0123456789abcdef";
    const std::string second = "00000000000000020123456789abcdef0123456789abcdef";
    EXPECT_LT(ServerContext::SessionKey(first), ServerContext::SessionKey(second));
    EXPECT_NE(ServerContext::SessionKey(first).substr(16), ServerContext::SessionKey(second).substr(16));
    InTransaction(storage, [&](StorageTransaction& tx) {
        tx.DeleteExpiredSessions(200);
        tx.SaveSession(ServerContext::SessionKey(first), id, 5000);
    });
    EXPECT_TRUE(found(ServerContext::SessionKey(first), 200).has_value());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE expires_at <= 200"), 4);
    InTransaction(storage, [&](StorageTransaction& tx) {
        tx.SaveSession(ServerContext::SessionKey(second), id, 5000);
    });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 3);
}

}  // namespace
}  // namespace lm::server::test
