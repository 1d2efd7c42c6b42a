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

}  // namespace
}  // namespace lm::server::test
