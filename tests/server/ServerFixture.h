/*
 * Runs a game server inside the test process and talks to it over real HTTP. SetUp chooses a
 * database and calls StartServer, which builds the settings, lets Configure and ChangeRules alter
 * them, opens the storage and serves on a background thread; TearDown undoes this in reverse.
 * Requests pass through Identity for the headers and FormBody for the encoding, and Read turns the
 * result into a Reply. The server reads its time from now_, so a test moves time by changing that
 * value. Tests may also use storage_ directly, beside the server that works on it.
 */
#pragma once
// A game server on a loopback port with a hand-moved clock, and a client that speaks to it the way the
// game does. The server keeps its data in SQLite, or, when the suite runs with
// LUMORA_TEST_STORAGE=postgres, in a database of its own on the program's PostgreSQL cluster.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "PostgresRig.h"
#include "ServerProcess.h"
#include "common/Signatures.h"
#include "server/DatabaseAddress.h"
#include "server/GameRules.h"
#include "server/GameServer.h"

namespace lm::server::test {

using nlohmann::json;

inline const std::string kSecret = "TestSecret0123456789abcdefABCDEF";
inline const std::string kDeviceKey = "TestDeviceKey0123456789abcdef";

// The status is -1 with a null body when no response came at all, so a failed connection shows up
// as a wrong status in the test.
struct Reply {
    int status = 0;
    json body;
};

// The device goes out as x-uuid. An empty session means not signed in, and no session header is
// sent. The id is the text the server returned; tests convert it with stoll when they use the
// storage.
struct Player {
    std::string device;
    std::string session;
    std::string id;
};

// A signed score post for the given values, as the client builds it.
inline httplib::Params SignedScoreForm(const Player& p, int64_t points, int64_t seed,
                                       const std::string& result, int casino, int cards, int64_t timestamp,
                                       const std::string& challengeId = "",
                                       const std::string& secret = kSecret) {
    ScoreSignatureFields f;
    f.accountId = p.id;
    // The signature uses the time as 32 bits while the form sends the full value, so the two agree
    // only up to 2147483647; the fixture's 1798000000 fits.
    f.timestamp = static_cast<int32_t>(timestamp);
    f.points = points;
    f.seed = seed;
    f.result = result;
    f.casino = casino;
    f.cards = cards;
    f.challengeId = challengeId;
    httplib::Params form{{"points", std::to_string(points)},
                         {"seed", std::to_string(seed)},
                         {"result", result},
                         {"casino_id", std::to_string(casino)},
                         {"timestamp", std::to_string(timestamp)},
                         {"cards", std::to_string(cards)},
                         {"signature", SignatureOf(ScoreSignatureInput(f, secret))},
                         {"videos_watched", "0"},
                         {"number_boosters_not_used", "0"}};
    // Left out when empty, so an ordinary score has no such field, not a blank one.
    if (!challengeId.empty()) form.emplace("challenge_id", challengeId);
    return form;
}

// A form as the game sends it, URL-encoded.
inline std::string FormBody(const httplib::Params& form) {
    // Params is a multimap, so fields go out sorted by name, and a repeated name stays repeated.
    // Only values are encoded; names must be plain. For example, name "a b" and uuid "x" give
    // name=a%20b&uuid=x.
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) body += '&';
        body += name + "=" + httplib::detail::encode_query_param(value);
    }
    return body;
}

#ifdef LUMORA_SERVER_BINARY
// The lumora-server program built with the tests, signing with the tests' secret.
inline ServerProcess LaunchServer(const std::string& db, const std::string& logPath) {
    return LaunchServerProgram({LUMORA_SERVER_BINARY}, db, kSecret, kDeviceKey, logPath);
}
#endif

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter separates
        // the tests within one program.
        dir_ = std::filesystem::temp_directory_path() /
               ("lumora-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        database_ = (dir_ / "game.db").string();
        if (TestsUsePostgres()) {
            std::string why;
            PostgresCluster* cluster = PostgresCluster::Shared(&why);
            // Returns from SetUp before a server exists; TearDown still runs, and StopServer copes
            // with that.
            if (!cluster) GTEST_SKIP() << "PostgreSQL runs skipped: " << why;
            database_ = cluster->NewDatabase();
        }
        StartServer();
    }
    void TearDown() override {
        // The server has to let go of its database file before the folder is removed.
        StopServer();
        std::filesystem::remove_all(dir_);
    }

    // Called after the fixture's own settings are filled in, so an override has the last word, and
    // before the storage is opened, so a changed database path or pool size takes effect.
    virtual void Configure(ServerSettings&) {}
    // The rules the server starts with: the built-in ones, changed by `ChangeRules`.
    virtual void ChangeRules(json&) {}

    // Can be called again after StopServer: database_ stays the same, so the new server finds the
    // data of the one before.
    void StartServer() {
        ServerSettings settings;
        settings.port = 0;
        settings.databasePath = database_;
        settings.signingSecrets = {kSecret};
        // On PostgreSQL the key is given, as every instance of one database needs the same.
        if (TestsUsePostgres()) settings.deviceKey = kDeviceKey;
        settings.clock = [this] { return now_.load(); };
        settings.requestsPerSecondPerDevice = 0;
        settings.threads = 8;
        settings.randomSeed = 7;
        Configure(settings);
        // Opened before the server, which receives it by reference and does not own it.
        storage_ = OpenStorage(DatabaseAddress::Parse(settings.databasePath), settings.databasePoolSize);
        json rules = GameRules::Defaults().Document();
        ChangeRules(rules);
        server_ = std::make_unique<GameServer>(settings, GameRules(rules), *storage_);
        // Port 0 lets the system choose a free port. Binding before the thread starts means the
        // real port is known when the client is created.
        port_ = server_->Bind();
        thread_ = std::thread([this] { server_->Serve(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    }
    void StopServer() {
        // Makes a second call, or a call after a skipped SetUp, do nothing.
        if (!server_) return;
        // Waits until the serving thread is really running; a Stop that came before Serve had
        // begun could be lost and leave the join below waiting.
        while (!server_->IsRunning())
            std::this_thread::yield();
        server_->Stop();
        // The thread uses server_, so it must end before the server is destroyed, and the storage
        // goes last because the server refers to it.
        thread_.join();
        client_.reset();
        server_.reset();
        storage_.reset();
    }

    static httplib::Headers Identity(const Player& p) {
        httplib::Headers headers{{"x-uuid", p.device}, {"x-version", "1.0.0"}, {"User-Agent", "Android"}};
        if (!p.session.empty()) headers.emplace("x-session", p.session);
        return headers;
    }
    static Reply Read(const httplib::Result& result) {
        if (!result) return Reply{-1, nullptr};
        // Parsing without exceptions: a body that is not JSON becomes a discarded value, and the
        // test fails on its checks instead of ending in a parse error.
        return Reply{result->status, json::parse(result->body, nullptr, false)};
    }
    Reply Get(const Player& p, const std::string& path) { return Read(client_->Get(path, Identity(p))); }
    Reply Post(const Player& p, const std::string& path, const httplib::Params& form) {
        return Read(client_->Post(path, Identity(p), FormBody(form), "application/x-www-form-urlencoded"));
    }

    Player SignUp(const std::string& device, const std::string& name = "") {
        Player p{device, "", ""};
        httplib::Params form;
        if (!name.empty()) form.emplace("name", name);
        form.emplace("uuid", device);
        const Reply r = Post(p, "/user/register", form);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void;
        // SignIn below can use it.
        EXPECT_EQ(r.status, 200) << r.body.dump();
        p.session = r.body["session"];
        p.id = r.body["user"]["id"];
        return p;
    }
    // Sends no old session with the login and then replaces the one in p; the id stays as it was.
    void SignIn(Player& p) {
        const Reply r = Post(Player{p.device, "", ""}, "/user/login", {{"uuid", p.device}});
        ASSERT_EQ(r.status, 200);
        p.session = r.body["session"];
    }
    // Reads the account from the user object in a ranking reply. This is a real request, so it
    // appears in the request log and counts towards any rate limit.
    json User(const Player& p) {
        const Reply r = Get(p, "/ranking?cards=0&casino_id=0");
        EXPECT_EQ(r.status, 200);
        return r.body["user"];
    }
    int64_t Coins(const Player& p) { return User(p)["coins"].get<int64_t>(); }

    // A signed score post for the given values, as the client builds it.
    httplib::Params ScoreForm(const Player& p, int64_t points, int64_t seed, const std::string& result,
                              int casino, int cards, int64_t timestamp, const std::string& challengeId = "",
                              const std::string& secret = kSecret) {
        return SignedScoreForm(p, points, seed, result, casino, cards, timestamp, challengeId, secret);
    }

    std::filesystem::path dir_;
    std::string database_;                  // the --db address of this test's database
    // Atomic because tests change it while server threads read it. It is 04:26:40 UTC, so the few
    // seconds that tests add do not cross midnight.
    std::atomic<int64_t> now_{1798000000};  // a Wednesday
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<GameServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
    int port_ = 0;
    static inline int counter_ = 0;
};

}  // namespace lm::server::test
