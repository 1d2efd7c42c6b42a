// What a start does with the database it is given: a new one made private, a damaged, newer or
// unwritable one refused by name and left untouched, devices of an older one rehashed so their players
// stay signed in; and the salvage of a damaged one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "server/EmbeddedServer.h"
#include "server/SqliteSalvage.h"
#include "server/SqliteStorage.h"

namespace lm::server::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary so that contents before and after a start can be compared byte
// for byte. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Damages a stretch of an existing file in place with a fixed pattern, so each run spoils it in
// the same way: the first bytes are 7, 138 and 13 (269 cut to eight bits).
void Overwrite(const fs::path& path, size_t offset, size_t count) {
    // Opening for both reading and writing keeps the existing contents; output alone would
    // truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    for (size_t i = 0; i < count; ++i)
        file.put(static_cast<char>((i * 131 + 7) & 0xFF));
}

// The fatal assertions need a function returning void, and they leave only this helper: a caller
// carries on after a failed statement, with the failure recorded.
void Sql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The number of a leaf page of the table's own tree, some way into it.
int64_t LeafPageOf(const fs::path& path, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // dbstat is SQLite's virtual table with a row per page. The offset skips ten leaves, so the
    // table needs at least eleven; with fewer, or in a SQLite built without dbstat, the result
    // stays -1.
    const std::string sql =
        "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 10";
    int64_t page = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) page = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return page;
}

// Opening the storage is the start being tested. Returns the text of the exception it throws, or
// an empty string when the database was accepted.
std::string StartError(const fs::path& path) {
    try {
        SqliteStorage storage(path.string());
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Gives each test a directory of its own, named after the process and the test, so that parallel
// runs do not meet. Tests fill the database with Populate, which closes it again, and then spoil
// or alter the file before opening it themselves.
class StartupChecks : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lumora-startup-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = dir / "game.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    // A database with `count` accounts and their ledgers, closed cleanly (its log copied back).
    void Populate(int count) {
        SqliteStorage storage(db.string());
        auto tx = storage.Begin();
        for (int i = 0; i < count; ++i) {
            Account a;
            a.device = "device-" + std::to_string(i);
            // The padding makes the rows wide, so the accounts spread over more pages and there is
            // more to damage.
            a.name = "player " + std::to_string(i) + std::string(60, 'x');
            a.friendCode = "CODE" + std::to_string(i);
            a.country = "WW";
            const int64_t id = tx->CreateAccount(a);
            tx->ApplyLedger(id, LedgerEntry{"welcome", 1500, 30, 5, "", 0});
        }
        tx->Commit();
    }

    fs::path dir, db;
};

TEST_F(StartupChecks, ANewDatabaseIsReadableByItsOwnerOnly) {
    { SqliteStorage storage(db.string()); }
    struct stat info {};
    ASSERT_EQ(stat(db.c_str(), &info), 0);
    // The mode also carries the file type bits, so only the permission bits are compared: read and
    // write for the owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StartupChecks, DatabasesThatCannotWorkAreRefusedByNameAndLeftAsTheyAre) {
    // The first 100 bytes are the SQLite header. The second case leaves it intact and spoils bytes
    // 24576 to 36863, pages 7 to 9 at 4096 bytes each, so it can only be noticed by looking beyond
    // the header.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* says;
    } cases[] = {
        {"header destroyed", [this] { Overwrite(db, 0, 100); }, "is damaged"},
        {"pages destroyed", [this] { Overwrite(db, 4096 * 6, 4096 * 3); }, "is damaged"},
        {"newer schema", [this] { Sql(db, "PRAGMA user_version = 99"); }, "newer server"},
    };
    for (const Case& c : cases) {
        // Every case starts from a new directory and database, since the previous one was left
        // spoiled.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Populate(400);
        c.spoil();
        // Taken after the damage, so the comparison at the end shows that the refused start itself
        // wrote nothing to the file.
        const std::string before = Bytes(db);
        const std::string error = StartError(db);
        EXPECT_NE(error.find(db.string()), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        // The salvage command is required only for damage; a newer schema is a sound database that
        // needs a newer server.
        if (std::string(c.says) == "is damaged") {
            EXPECT_NE(error.find("lumora-server salvage --db " + db.string()), std::string::npos) << error;
        }
        EXPECT_EQ(Bytes(db), before) << c.name;
    }
}

TEST_F(StartupChecks, TheGamesOwnServerNamesADamagedDatabaseAndTheCommandThatSalvagesIt) {
    Populate(50);
    Overwrite(db, 0, 100);
    // Built outside the try, so construction has to succeed even with a damaged file, and the
    // error has to come from Start.
    EmbeddedServer server(EmbeddedServer::Defaults(db.string(), kSecret));
    try {
        server.Start();
        FAIL() << "a damaged database started";
    } catch (const std::runtime_error& error) {
        // The game shows this text as it stands when it cannot start its server.
        const std::string text = error.what();
        EXPECT_NE(text.find(db.string()), std::string::npos) << text;
        EXPECT_NE(text.find("lumora-server salvage --db " + db.string() + " --to"), std::string::npos)
            << text;
    }
    EXPECT_FALSE(server.Running());
}

TEST_F(StartupChecks, AnUnwritableDatabaseIsRefusedByName) {
    Populate(1);
    fs::permissions(db, fs::perms::owner_read);
    // Checked after the mode change, because root may write in spite of it and the refusal
    // expected below would then not happen.
    if (access(db.c_str(), W_OK) == 0) GTEST_SKIP() << "running as root: file modes do not stop writes";
    const std::string error = StartError(db);
    EXPECT_NE(error.find("cannot write the database " + db.string()), std::string::npos) << error;
}

TEST_F(StartupChecks, DevicesKeptInTheClearByAnOlderServerAreHashedAndTheirPlayersStaySignedIn) {
    Populate(3);
    Sql(db, "UPDATE accounts SET device_hashed = 0");  // as every row of a database from before
    SqliteStorage storage(db.string());
    ServerSettings settings;
    settings.port = 0;
    settings.databasePath = db.string();
    settings.signingSecrets = {kSecret};
    settings.deviceKey = "DeviceKey0123456789";
    // Constructing the server is enough to rehash the rows, as it is never started here. The
    // device key comes from its settings, which is why opening the storage alone does not do it.
    GameServer server(settings, GameRules::Defaults(), storage);
    const std::string hashed = server.Context().DeviceHash("device-1");
    auto tx = storage.Begin();
    const auto account = tx->AccountByDevice(hashed);
    ASSERT_TRUE(account.has_value());
    // Names end in padding, so only the first eight characters are compared. With three accounts,
    // 0 to 2, no "player 10" can match by mistake.
    EXPECT_EQ(account->name.substr(0, 8), "player 1");
    EXPECT_FALSE(tx->AccountByDevice("device-1").has_value());
}

TEST_F(StartupChecks, SalvageCopiesWhatCanBeReadAndSaysWhatWasLost) {
    Populate(2000);
    const int64_t page = LeafPageOf(db, "accounts");
    // Rules out both the -1 of a failed lookup and page 1, which holds the file header.
    ASSERT_GT(page, 1);
    // Pages are numbered from 1, so page 20 would start at byte 77824. Two pages are overwritten:
    // the chosen leaf and whichever page follows it.
    Overwrite(db, 4096 * static_cast<size_t>(page - 1), 4096 * 2);
    std::ofstream(db.string() + ".device-key") << "DeviceKey0123456789\n";
    const std::string before = Bytes(db);
    const fs::path salvaged = dir / "salvaged.db";
    const SalvageReport report = SalvageDatabase(db.string(), salvaged.string());
    EXPECT_EQ(Bytes(db), before);
    EXPECT_TRUE(report.AnythingLost()) << report.Text();
    int64_t accounts = 0;
    for (const auto& table : report.tables)
        if (table.name == "accounts") accounts = table.copied;
    // The bounds ask for a partial rescue: some accounts must be missing, yet one bad leaf must
    // not cost those on the pages after it.
    EXPECT_GT(accounts, 1500) << report.Text();
    EXPECT_LT(accounts, 2000) << report.Text();
    EXPECT_NE(report.Text().find("damaged pages"), std::string::npos) << report.Text();
    EXPECT_TRUE(fs::exists(salvaged.string() + ".device-key"));
    // The new database starts and passes its checks.
    SqliteStorage storage(salvaged.string());
    EXPECT_TRUE(storage.CheckIntegrity());
    // The target exists by now, so a second salvage must throw instead of writing over it.
    EXPECT_THROW(SalvageDatabase(db.string(), salvaged.string()), std::runtime_error);
}

}  // namespace
}  // namespace lm::server::test
