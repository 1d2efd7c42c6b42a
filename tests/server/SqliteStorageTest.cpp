// The storage under concurrent requests: grouped commits keep exactly the changes that were committed,
// and a reading transaction never writes.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace lm::server::test
