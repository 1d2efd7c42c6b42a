// Kills the real server program in the middle of play and checks that what it acknowledged survived.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "ServerFixture.h"

namespace lm::server::test {

// Each player thread registers, then fetches a match and posts its score in a loop, counting a
// score only after a 200. The counts are therefore a lower bound on what the database must hold
// after the kill.
TEST(CrashRecovery, SigkillDuringPlayLosesNoAcknowledgedScore) {
    const auto dir = std::filesystem::temp_directory_path() / ("lumora-crash-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "game.db").string();
    ServerProcess child = LaunchServer(db, (dir / "server.log").string());
    ASSERT_GT(child.port, 0);

    constexpr int kPlayers = 6;
    // Guarded by lock while the players run; read without it once they are joined.
    std::map<std::string, int> acknowledged;  // account id -> score posts answered 200
    std::mutex lock;
    std::atomic<bool> stop{false};
    std::vector<std::thread> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", child.port);
            // Bounds the wait for a reply to two seconds, so a player caught by the kill still
            // reaches its end and can be joined.
            client.set_read_timeout(2);
            const std::string device = "crash-" + std::to_string(i);
            auto reg = client.Post("/user/register", {{"x-uuid", device}}, "uuid=" + device,
                                   "application/x-www-form-urlencoded");
            if (!reg || reg->status != 200) return;
            const json profile = json::parse(reg->body);
            Player p{device, profile["session"], profile["user"]["id"]};
            httplib::Headers headers{{"x-uuid", device}, {"x-session", p.session}};
            for (int m = 0; !stop && m < 10000; ++m) {
                auto match = client.Get("/match?cards=1&casino_id=1", headers);
                if (!match || match->status != 200) return;
                const json body = json::parse(match->body);
                // The signature is computed from these fields, so they must carry the same values
                // as the form below.
                ScoreSignatureFields f;
                f.accountId = p.id;
                f.timestamp = static_cast<int32_t>(time(nullptr));
                f.points = 100;
                f.seed = body["seed"];
                f.result = "0";
                f.casino = 1;
                f.cards = 1;
                const std::string form =
                    "points=100&seed=" + std::to_string(f.seed) +
                    "&result=0&casino_id=1&timestamp=" + std::to_string(f.timestamp) +
                    "&cards=1&signature=" + SignatureOf(ScoreSignatureInput(f, kSecret)) +
                    "&videos_watched=0&number_boosters_not_used=0";
                auto score = client.Post("/match", headers, form, "application/x-www-form-urlencoded");
                // After the kill this is the normal way out. A score may have been stored although
                // its reply was lost, and it stays uncounted here.
                if (!score || score->status != 200) return;
                std::lock_guard<std::mutex> guard(lock);
                ++acknowledged[p.id];
            }
        });
    }
    // Kill once play is well under way.
    for (;;) {
        // The guard is released at the end of each pass, which lets the players take the lock and
        // raise their counts between polls.
        std::lock_guard<std::mutex> guard(lock);
        int total = 0;
        for (auto& [id, count] : acknowledged)
            total += count;
        if (total >= 60) break;
    }
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. It comes
    // before stop is set so that players are still posting when the process dies.
    child.process.Stop(SIGKILL);
    stop = true;
    for (auto& t : players)
        t.join();

    // The restarted server opens the same file, and every acknowledged score is in it.
    ServerProcess again = LaunchServer(db, (dir / "server.log").string());
    ASSERT_GT(again.port, 0);
    httplib::Client client("127.0.0.1", again.port);
    EXPECT_EQ(json::parse(client.Get("/healthz")->body)["status"], "ok");
    again.process.Stop(SIGTERM);

    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Returns the first column of the first row as text, or "" without a row. The text is copied
    // before the finalize, which invalidates SQLite's pointer.
    auto scalar = [&](const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr);
        std::string value = sqlite3_step(stmt) == SQLITE_ROW
                                ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                : "";
        sqlite3_finalize(stmt);
        return value;
    };
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    for (auto& [id, count] : acknowledged) {
        const int stored =
            std::stoi(scalar("SELECT COUNT(*) FROM matches WHERE points IS NOT NULL AND account_id = " + id));
        // A player has one request open at a time, so with 10 acknowledged scores only 10 or 11
        // stored ones pass.
        EXPECT_GE(stored, count) << "account " << id;
        EXPECT_LE(stored, count + 1) << "account " << id;  // at most the one in flight at the kill
        // The balance must equal the sum of its ledger entries, which would not hold if the kill
        // had left only one of the two written.
        EXPECT_EQ(scalar("SELECT coins FROM accounts WHERE id = " + id),
                  scalar("SELECT SUM(coins) FROM ledger WHERE account_id = " + id));
    }
    sqlite3_close(handle);
    std::filesystem::remove_all(dir);
}

}  // namespace lm::server::test
