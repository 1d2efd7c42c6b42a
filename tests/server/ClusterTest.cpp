// Several lumora-server instances on one PostgreSQL database, reached directly and through HAProxy: the
// rules that must hold across instances, and what play survives when an instance or the database fails.
#include <sqlite3.h>

#include <fstream>
#include <latch>
#include <map>
#include <mutex>

#include "PostgresRig.h"
#include "ServerFixture.h"
#include "server/PostgresStorage.h"
#include "server/RankingHandlers.h"

namespace lm::server::test {
namespace {

using Clock = std::chrono::steady_clock;

int64_t UnixNow() {
    return static_cast<int64_t>(time(nullptr));
}

class Cluster : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        cluster_ = PostgresCluster::Shared(&why);
        if (!cluster_) GTEST_SKIP() << "PostgreSQL runs skipped: " << why;
        if (!LoadBalancer::Available()) GTEST_SKIP() << "HAProxy runs skipped: no /usr/sbin/haproxy";
        dir_ = std::filesystem::temp_directory_path() /
               ("lumora-cluster-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        db_ = cluster_->NewDatabase();
        storage_ = std::make_unique<PostgresStorage>(db_, 2);
    }
    void TearDown() override {
        balancer_.reset();
        instances_.clear();
        storage_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Starts count instances, and HAProxy in front of them when asked.
    void StartInstances(int count, bool balanced, std::vector<std::string> args = {}) {
        // The loads here play a match in a few milliseconds: the hourly bound on a player's matches, which
        // its own tests cover, would stop them within seconds.
        json rules = GameRules::Defaults().Document();
        rules["match"]["matches_per_hour"] = 0;
        const std::string rulesPath = (dir_ / "rules.json").string();
        std::ofstream(rulesPath) << rules.dump();
        args.insert(args.end(), {"--config", rulesPath});
        std::vector<int> ports;
        for (int i = 0; i < count; ++i) {
            instances_.push_back(LaunchServerProgram(
                {LUMORA_SERVER_BINARY}, db_, kSecret, kDeviceKey,
                (dir_ / ("server" + std::to_string(instances_.size()) + ".log")).string(), args));
            ASSERT_GT(instances_.back().port, 0) << "an instance did not start";
            ports.push_back(instances_.back().port);
        }
        if (!balanced) return;
        balancer_ = std::make_unique<LoadBalancer>(dir_, ports);
        // Ready once every server has passed a health check: a round of requests all answered.
        ASSERT_TRUE(WaitFor(
            [&] {
                httplib::Client client("127.0.0.1", balancer_->Port());
                for (int i = 0; i < 2 * count; ++i) {
                    auto r = client.Get("/healthz");
                    if (!r || r->status != 200) return false;
                }
                return true;
            },
            std::chrono::seconds(10)));
    }
    int Port(size_t instance) const { return instances_.at(instance).port; }

    static Reply Send(int port, const Player& p, const std::string& method, const std::string& path,
                      const httplib::Params& form = {}) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5);
        httplib::Headers headers{{"x-uuid", p.device}, {"User-Agent", "Android"}};
        if (!p.session.empty()) headers.emplace("x-session", p.session);
        auto result = method == "GET"
                          ? client.Get(path, headers)
                          : client.Post(path, headers, FormBody(form), "application/x-www-form-urlencoded");
        if (!result) return Reply{-1, nullptr};
        return Reply{result->status, json::parse(result->body, nullptr, false)};
    }
    static Player Register(int port, const std::string& device) {
        Player p{device, "", ""};
        const Reply r = Send(port, p, "POST", "/user/register", {{"uuid", device}});
        EXPECT_EQ(r.status, 200) << r.body.dump();
        if (r.status == 200) {
            p.session = r.body["session"];
            p.id = r.body["user"]["id"];
        }
        return p;
    }
    // Runs both at the same moment, each on its own thread; returns their statuses in order.
    template <typename A, typename B>
    static std::pair<int, int> AtOnce(A&& a, B&& b) {
        std::latch start(2);
        int first = 0;
        int second = 0;
        std::thread one([&] {
            start.arrive_and_wait();
            first = a();
        });
        std::thread two([&] {
            start.arrive_and_wait();
            second = b();
        });
        one.join();
        two.join();
        return {first, second};
    }
    int64_t Count(StorageTransaction& tx, const Player& p, const std::string& kind,
                  const std::string& reference) {
        return tx.CountLedger(std::stoll(p.id), kind, reference, 0);
    }

    PostgresCluster* cluster_ = nullptr;
    std::filesystem::path dir_;
    std::string db_;
    std::unique_ptr<PostgresStorage> storage_;
    std::vector<ServerProcess> instances_;
    std::unique_ptr<LoadBalancer> balancer_;
    static inline int counter_ = 0;
};

TEST_F(Cluster, ASessionMadeOnOneInstanceServesOnEveryOtherAndThroughTheBalancer) {
    StartInstances(2, true);
    const Player p = Register(Port(0), "c-session");
    EXPECT_EQ(Send(Port(1), p, "GET", "/island?cards=1&casino_id=1").status, 200);
    const Reply ranking = Send(Port(1), p, "GET", "/ranking?cards=1&casino_id=1");
    ASSERT_EQ(ranking.status, 200);
    EXPECT_EQ(ranking.body["user"]["id"], p.id);
    // Through HAProxy every request lands somewhere and each instance gets its share.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Send(balancer_->Port(), p, "GET", "/island?cards=1&casino_id=1").status, 200);
    EXPECT_EQ(Send(Port(1), Player{"c-stranger", "0123456789abcdef", ""}, "GET", "/island").status, 418);
}

TEST_F(Cluster, TheSameSignedScoreSentToTwoInstancesAtOnceCountsOnce) {
    StartInstances(2, false);
    const Player p = Register(Port(0), "c-score");
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const Reply match = Send(Port(round % 2), p, "GET", "/match?cards=1&casino_id=1");
        ASSERT_EQ(match.status, 200);
        const httplib::Params form =
            SignedScoreForm(p, 100, match.body["seed"], "0", 1, 1, UnixNow() + round);
        auto post = [&](size_t instance) {
            return [&, instance] { return Send(Port(instance), p, "POST", "/match", form).status; };
        };
        auto [a, b] = AtOnce(post(0), post(1));
        EXPECT_EQ((a == 200) + (b == 200), 1) << "round " << round << ": " << a << " and " << b;
        EXPECT_TRUE(a == 403 || a == 409 || b == 403 || b == 409) << a << " and " << b;
    }
    auto tx = storage_->Begin();
    EXPECT_EQ(tx->PlayedMatches(std::stoll(p.id)), kRounds);
    const auto account = tx->AccountById(std::stoll(p.id));
    EXPECT_EQ(account->coins, tx->LedgerTotalsOf(account->id).coins);
}

TEST_F(Cluster, RateLimitsCountAPlayersRequestsOnEveryInstanceTogether) {
    StartInstances(2, false, {"--rate-limit", "0.01", "--rate-burst", "4"});
    const Player p = Register(Port(0), "c-rate");
    int accepted = 0;
    for (int i = 0; i < 10; ++i)
        accepted += Send(Port(i % 2), p, "GET", "/island?cards=1&casino_id=1").status == 200;
    EXPECT_EQ(accepted, 4);  // the burst, whichever instance took each request
    EXPECT_EQ(Send(Port(1), p, "GET", "/island?cards=1&casino_id=1").status, 429);
}

TEST_F(Cluster, TwoRequestsLockingEachOthersPlayersArePartedWithOneToRunAgain) {
    const auto account = [this](const std::string& device) {
        return InTransaction(*storage_, [&](StorageTransaction& tx) {
            Account a;
            a.device = device;
            a.name = device;
            a.friendCode = "code-" + device;
            a.country = "ES";
            const int64_t id = tx.CreateAccount(a);
            tx.SaveSession("session-" + device, id, UnixNow() + 3600);
            return id;
        });
    };
    const int64_t a = account("lock-a");
    const int64_t b = account("lock-b");
    std::latch bothLocked(2);
    // Each holds its own player (as a signed-in request does) and then pays the other.
    auto pay = [&](const std::string& own, int64_t other) {
        try {
            auto tx = storage_->Begin();
            tx->SessionAccount(own, UnixNow());
            bothLocked.arrive_and_wait();
            tx->ApplyLedger(other, LedgerEntry{"test", 1, 0, 0, "lock", 0});
            tx->Commit();
            return 200;
        } catch (const TransactionAborted&) {
            return 409;
        }
    };
    auto [first, second] =
        AtOnce([&] { return pay("session-lock-a", b); }, [&] { return pay("session-lock-b", a); });
    EXPECT_EQ(first + second, 200 + 409);
    auto tx = storage_->Begin();
    EXPECT_EQ(tx->LedgerTotalsOf(a).coins + tx->LedgerTotalsOf(b).coins, 1);
}

Account TestAccount(const std::string& device) {
    Account a;
    a.device = device;
    a.name = device;
    a.friendCode = "code-" + device;
    a.country = "ES";
    return a;
}

TEST_F(Cluster, WritesQueuedForTheNextExchangeAreSeenByItAndFailTheCommitWhenTheyFail) {
    // One connection, so every transaction here follows the last one on it.
    PostgresStorage storage(db_, 1);
    const int64_t id = InTransaction(storage, [](StorageTransaction& tx) {
        const int64_t id = tx.CreateAccount(TestAccount("queued"));
        tx.ApplyLedger(id, LedgerEntry{"test", 5, 0, 0, "first", 0});
        EXPECT_EQ(tx.LedgerTotalsOf(id).coins, 5);
        EXPECT_EQ(tx.AccountById(id)->coins, 5);
        return id;
    });
    // A snapshot's end is not waited for; its connection serves the next transaction all the same.
    for (int i = 0; i < 3; ++i) {
        auto reading = storage.BeginReading();
        EXPECT_EQ(reading->AccountById(id)->coins, 5);
        reading->Commit();
    }
    // The ledger of an account that does not exist fails only once sent, with the COMMIT: the commit
    // fails, and the transaction's other writes go with it.
    {
        auto tx = storage.Begin();
        tx->ApplyLedger(id, LedgerEntry{"test", 7, 0, 0, "second", 0});
        tx->ApplyLedger(id + 1000, LedgerEntry{"test", 1, 0, 0, "nobody", 0});
        EXPECT_THROW(tx->Commit(), PostgresError);
    }
    InTransaction(storage, [&](StorageTransaction& tx) {
        EXPECT_EQ(tx.AccountById(id)->coins, 5);
        EXPECT_EQ(tx.LedgerTotalsOf(id).entries, 1);
    });
}

TEST_F(Cluster, WritesQueuedOnAConnectionTheDatabaseDroppedRunOnANewOne) {
    PostgresStorage storage(db_, 1);
    Account account = TestAccount("dropped");
    // The same statements as below, so that they are prepared on the connection already and only the
    // exchange that sends them finds it cut.
    account.id = InTransaction(storage, [&](StorageTransaction& tx) {
        const int64_t id = tx.CreateAccount(account);
        tx.ApplyLedger(id, LedgerEntry{"test", 2, 0, 0, "before restart", 0});
        account.id = id;
        tx.SaveAccountState(account);
        return id;
    });
    // The pool's idle connection is cut by the restart; the next transaction's only writes are queued on
    // it, and go out first with the COMMIT.
    cluster_->Stop();
    cluster_->Start();
    account.name = "renamed";
    InTransaction(storage, [&](StorageTransaction& tx) {
        tx.ApplyLedger(account.id, LedgerEntry{"test", 3, 0, 0, "after restart", 0});
        tx.SaveAccountState(account);
    });
    InTransaction(storage, [&](StorageTransaction& tx) {
        EXPECT_EQ(tx.AccountById(account.id)->coins, 5);
        EXPECT_EQ(tx.AccountById(account.id)->name, "renamed");
    });
}

TEST_F(Cluster, ADailyBonusCollectedThroughTwoInstancesAtOncePaysOnce) {
    StartInstances(2, false);
    constexpr int kPlayers = 6;
    for (int i = 0; i < kPlayers; ++i) {
        const Player p = Register(Port(0), "c-bonus-" + std::to_string(i));
        auto collect = [&](size_t instance) {
            return [&, instance] {
                return Send(Port(instance), p, "POST", "/daily-bonus/collect", {{"uuid", p.device}}).status;
            };
        };
        auto [a, b] = AtOnce(collect(0), collect(1));
        EXPECT_EQ((a == 200) + (b == 200), 1) << a << " and " << b;
        EXPECT_TRUE(a == 409 || b == 409) << a << " and " << b;
        auto tx = storage_->Begin();
        EXPECT_EQ(tx->CountLedger(std::stoll(p.id), "daily_bonus", "1", 0), 1);
    }
}

TEST_F(Cluster, ARankingPeriodClosedByTwoInstancesAtOncePaysItsPrizesOnce) {
    // Points in three past weeks; each round two fresh instances (which settle once per start) race to
    // close one of them.
    std::vector<Player> players;
    StartInstances(1, false);
    for (int i = 0; i < 4; ++i)
        players.push_back(Register(Port(0), "c-rank-" + std::to_string(i)));
    instances_.clear();
    const int64_t thisWeek = RankingHandlers::PeriodStart(1, UnixNow());
    for (int round = 1; round <= 3; ++round) {
        const int64_t week = thisWeek - round * 7 * 86400;
        {
            auto tx = storage_->Begin();
            for (size_t i = 0; i < players.size(); ++i)
                tx->AddRankingPoints(std::stoll(players[i].id), 1, week, "WW",
                                     100 * static_cast<int64_t>(i + 1));
            tx->Commit();
        }
        StartInstances(2, false);
        auto ranking = [&](size_t instance) {
            return [&, instance] {
                return Send(Port(instance), players[instance], "GET", "/ranking?cards=1&casino_id=1").status;
            };
        };
        auto [a, b] = AtOnce(ranking(0), ranking(1));
        EXPECT_EQ(a, 200);
        EXPECT_EQ(b, 200);
        instances_.clear();
        auto tx = storage_->Begin();
        const std::string reference = "1:" + std::to_string(week);
        for (const Player& p : players)
            EXPECT_LE(Count(*tx, p, "ranking_prize", reference), 1) << "player " << p.id;
        EXPECT_EQ(Count(*tx, players[3], "ranking_prize", reference), 1);  // the week's winner
        EXPECT_TRUE(tx->UnsettledPeriods(1, week + 1).empty());
    }
}

// Players who sign in and then play match after match through the balancer, counting what was answered.
class Load {
public:
    Load(int port, int players, const std::string& prefix) {
        for (int i = 0; i < players; ++i) {
            threads_.emplace_back([this, port, i, prefix] { Play(port, prefix + std::to_string(i)); });
        }
    }
    ~Load() { Stop(); }
    void Stop() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    int64_t Acknowledged() {
        std::lock_guard<std::mutex> guard(lock_);
        int64_t total = 0;
        for (auto& [id, count] : acknowledged_)
            total += count;
        return total;
    }
    // Failed requests at or after the moment.
    int64_t FailuresSince(Clock::time_point since) {
        std::lock_guard<std::mutex> guard(lock_);
        return std::count_if(failures_.begin(), failures_.end(),
                             [since](Clock::time_point t) { return t >= since; });
    }
    int64_t SuccessesSince(Clock::time_point since) {
        std::lock_guard<std::mutex> guard(lock_);
        return std::count_if(successes_.begin(), successes_.end(),
                             [since](Clock::time_point t) { return t >= since; });
    }
    std::map<std::string, int64_t> AcknowledgedScores() {
        std::lock_guard<std::mutex> guard(lock_);
        return acknowledged_;
    }
    std::string FailureKinds() {
        std::lock_guard<std::mutex> guard(lock_);
        std::string text;
        for (const auto& [kind, count] : failureKinds_)
            text += std::to_string(count) + " x " + kind + "\n";
        return text;
    }
    std::map<std::string, int64_t> AttemptedScores() {
        std::lock_guard<std::mutex> guard(lock_);
        return attempted_;
    }

private:
    void Record(const httplib::Result& result) {
        const bool ok = result && result->status == 200;
        std::lock_guard<std::mutex> guard(lock_);
        (ok ? successes_ : failures_).push_back(Clock::now());
        if (!ok) {
            const std::string kind = result ? std::to_string(result->status) + " " + result->body
                                            : httplib::to_string(result.error());
            ++failureKinds_[kind];
        }
    }
    void Play(int port, const std::string& device) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5);
        client.set_connection_timeout(1);
        Player p{device, "", ""};
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        for (int attempt = 0; !stop_ && Clock::now() < deadline && attempt < 100000; ++attempt) {
            httplib::Headers headers{{"x-uuid", device}};
            if (p.session.empty()) {
                auto r = client.Post("/user/register", headers, "uuid=" + device,
                                     "application/x-www-form-urlencoded");
                Record(r);
                if (r && r->status == 200) {
                    const json body = json::parse(r->body);
                    p.session = body["session"];
                    p.id = body["user"]["id"];
                }
                continue;
            }
            headers.emplace("x-session", p.session);
            auto match = client.Get("/match?cards=1&casino_id=1", headers);
            Record(match);
            if (!match || match->status != 200) continue;
            const int64_t seed = json::parse(match->body)["seed"];
            // Wins and losses by turns, so a player's coins never run out.
            const bool win = attempt % 2 == 0;
            const std::string form =
                FormBody(SignedScoreForm(p, win ? 12000 : 0, seed, win ? "1" : "0", 1, 1, UnixNow()));
            {
                std::lock_guard<std::mutex> guard(lock_);
                ++attempted_[p.id];
            }
            auto score = client.Post("/match", headers, form, "application/x-www-form-urlencoded");
            const bool ok = score && score->status == 200;
            Record(score);
            if (ok) {
                std::lock_guard<std::mutex> guard(lock_);
                ++acknowledged_[p.id];
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::map<std::string, int64_t> acknowledged_;  // account id -> score posts answered 200
    std::map<std::string, int64_t> attempted_;
    std::vector<Clock::time_point> failures_;
    std::map<std::string, int64_t> failureKinds_;  // status and body, or the transport error
    std::vector<Clock::time_point> successes_;
    std::vector<std::thread> threads_;
};

// Every score answered 200 is stored, and nothing beyond what was sent; balances equal their ledgers.
void ExpectEveryAcknowledgedScoreStored(PostgresStorage& storage, Load& load) {
    auto tx = storage.Begin();
    const auto attempted = load.AttemptedScores();
    for (const auto& [id, acknowledged] : load.AcknowledgedScores()) {
        const int64_t stored = tx->PlayedMatches(std::stoll(id));
        EXPECT_GE(stored, acknowledged) << "account " << id;
        EXPECT_LE(stored, attempted.at(id)) << "account " << id;
        const auto account = tx->AccountById(std::stoll(id));
        EXPECT_EQ(account->coins, tx->LedgerTotalsOf(account->id).coins) << "account " << id;
    }
}

bool Reaches(Load& load, int64_t acknowledged, std::chrono::seconds timeout) {
    return WaitFor([&] { return load.Acknowledged() >= acknowledged; }, timeout);
}

TEST_F(Cluster, AnInstanceKilledDuringPlayIsLeftOutAndLosesNoAcknowledgedScore) {
    StartInstances(3, true);
    Load load(balancer_->Port(), 10, "c-kill-");
    ASSERT_TRUE(Reaches(load, 60, std::chrono::seconds(20)));
    instances_[1].process.Stop(SIGKILL);
    const auto killed = Clock::now();
    const int64_t before = load.Acknowledged();
    ASSERT_TRUE(Reaches(load, before + 120, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    load.Stop();
    // Two checks 200 ms apart take it out; a request in flight at the kill may fail, none after that.
    EXPECT_EQ(load.FailuresSince(killed + std::chrono::milliseconds(700)), 0) << load.FailureKinds();
    ExpectEveryAcknowledgedScoreStored(*storage_, load);
}

TEST_F(Cluster, APostgresRestartDuringPlayIsRiddenOutAndNothingUncommittedIsAcknowledged) {
    StartInstances(2, true);
    Load load(balancer_->Port(), 10, "c-restart-");
    ASSERT_TRUE(Reaches(load, 60, std::chrono::seconds(20)));
    cluster_->Stop();
    // Meanwhile each instance's health check fails, naming the database (the balancer's checks see it).
    Reply health;
    ASSERT_TRUE(WaitFor(
        [&] {
            health = Send(Port(0), Player{}, "GET", "/healthz");
            return health.status == 503;
        },
        std::chrono::seconds(5)))
        << health.body.dump();
    EXPECT_EQ(health.body["status"], "failing");
    EXPECT_NE(health.body.value("problem", "").find(db_), std::string::npos) << health.body.dump();
    cluster_->Start();
    const auto restarted = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return Send(Port(0), Player{}, "GET", "/healthz").status == 200; },
                        std::chrono::seconds(5)));
    // The instances reconnect by themselves: play goes on, and soon without a single failure.
    const int64_t before = load.Acknowledged();
    ASSERT_TRUE(Reaches(load, before + 120, std::chrono::seconds(20))) << load.FailureKinds();
    const auto settled = Clock::now();
    const int64_t after = load.Acknowledged();
    ASSERT_TRUE(Reaches(load, after + 60, std::chrono::seconds(20)));
    load.Stop();
    EXPECT_GT(load.SuccessesSince(restarted), 0);
    EXPECT_EQ(load.FailuresSince(settled), 0) << load.FailureKinds();
    ExpectEveryAcknowledgedScoreStored(*storage_, load);
}

// The output of a run of lumora-server that is expected to end by itself, and its exit status.
struct Finished {
    int status = 0;
    std::string output;
};

// Waits for the child up to the bound, then stops it; its exit status (128 and more when it was killed).
int WaitBounded(ChildProcess& child, std::chrono::seconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        int raw = 0;
        if (waitpid(child.Pid(), &raw, WNOHANG) == child.Pid()) {
            child = ChildProcess();
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        if (Clock::now() > deadline) return 128 + child.Stop(SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Finished RunServer(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const auto log = dir / "run.log";
    std::filesystem::remove(log);
    std::vector<std::string> argv{LUMORA_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env{"LUMORA_SIGNING_SECRET=" + kSecret, "LUMORA_DEVICE_KEY=" + kDeviceKey};
    if (const char* passFile = std::getenv("PGPASSFILE"))
        env.push_back(std::string("PGPASSFILE=") + passFile);
    ChildProcess child = ChildProcess::Start(argv, env, log.string());
    // A run that unexpectedly serves is stopped after a while rather than waited for forever.
    const int status = WaitBounded(child, std::chrono::seconds(20));
    return Finished{status, ReadText(log)};
}

// The game itself, headless, playing one of the journeys' scripts against a server with the device's data
// folder; its exit status (0: the script held) and its trace.
struct GameRun {
    int status = -1;
    std::vector<json> trace;
    int Status(const std::string& path) const {  // of the first reply to that path, -1 when none
        for (const json& e : trace) {
            if (e.value("ev", "") == "http" && e.value("dir", "") != "request" &&
                e.value("url", "").find(path) != std::string::npos)
                return e.value("status", -1);
        }
        return -1;
    }
};

GameRun PlayGame(const std::filesystem::path& work, const std::string& data, int port,
                 const std::string& script, const std::string& name) {
    std::filesystem::create_directories(work / "config");
    std::ofstream(work / "config" / "none.json") << "{}\n";
    const auto trace = work / (name + ".jsonl");
    ChildProcess game =
        ChildProcess::Start({LUMORA_BINARY, "--headless", "--trace", trace.string(), "--data", data,
                             "--server", "http://127.0.0.1:" + std::to_string(port), "--dt", "0.1",
                             "--screenshots", (work / "screenshots").string(), "--screenshot-size", "270x480",
                             "--script", std::string(LUMORA_JOURNEYS) + "/" + script},
                            {"LUMORA_SIGNING_SECRET=" + kSecret, "LUMORA_HTTP_TIMEOUT=5",
                             "HOME=" + work.string(), "XDG_CONFIG_HOME=" + (work / "config").string(),
                             "LUMORA_CONFIG=" + (work / "config" / "none.json").string()},
                            (work / (name + ".log")).string());
    GameRun run;
    run.status = WaitBounded(game, std::chrono::seconds(120));
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        json event = json::parse(line, nullptr, false);
        if (!event.is_discarded()) run.trace.push_back(std::move(event));
    }
    return run;
}

TEST_F(Cluster, BadDatabaseAddressesAndUnusableDatabasesStopTheServerWithOneLine) {
    const std::string down = "postgres://lumora@127.0.0.1:" + std::to_string(FreePort()) + "/lumora";
    PostgresConnection(db_).Execute("UPDATE schema_version SET version = 99");
    const struct {
        std::string db;
        int status;
        std::string says;
    } cases[] = {
        {"postgres://lumora:hunter2@127.0.0.1:5432/lumora", 2, "PGPASSWORD"},
        {"postgres://127.0.0.1:5432", 2, "names no database"},
        {"postgres://[::1/lumora", 2, "not a valid PostgreSQL address"},
        {"postgres:lumora", 2, "postgres://"},
        {"mysql://127.0.0.1/lumora", 2, "unknown kind"},
        {"sqlite:", 2, "names no file"},
        {down, 1, "cannot connect to the database"},
        {db_, 1, "newer server"},
    };
    for (const auto& c : cases) {
        const Finished run = RunServer(dir_, {"--listen", "127.0.0.1:0", "--db", c.db, "--quiet"});
        EXPECT_EQ(run.status, c.status) << c.db << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.db << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.db << ": " << run.output;
        EXPECT_EQ(run.output.find("hunter2"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("listening"), std::string::npos) << run.output;
    }
    // The newer database is left as it was.
    PostgresConnection check(db_);
    EXPECT_EQ(check.Execute("SELECT version FROM schema_version").Text(0, 0), "99");
    EXPECT_EQ(check.Execute("SELECT COUNT(*) FROM accounts").Text(0, 0), "0");
}

TEST_F(Cluster, CopyMovesASqliteDatabaseWhosePlayersSignInWithTheSameBalances) {
    // A SQLite server played by many players: matches, daily bonuses, friends and presents.
    const std::string sqlite = (dir_ / "journey.db").string();
    constexpr int kPlayers = 40;
    std::vector<Player> players;
    std::vector<json> before;
    {
        ServerProcess single = LaunchServer(sqlite, (dir_ / "sqlite.log").string());
        ASSERT_GT(single.port, 0);
        for (int i = 0; i < kPlayers; ++i)
            players.push_back(Register(single.port, "c-copy-" + std::to_string(i)));
        for (int i = 0; i < kPlayers; ++i) {
            const Player& p = players[static_cast<size_t>(i)];
            for (int m = 0; m < 1 + i % 3; ++m) {
                const Reply match = Send(single.port, p, "GET", "/match?cards=1&casino_id=1");
                ASSERT_EQ(match.status, 200);
                const int64_t points = m % 2 == 0 ? 12000 : 0;
                ASSERT_EQ(Send(single.port, p, "POST", "/match",
                               SignedScoreForm(p, points, match.body["seed"], m % 2 == 0 ? "1" : "0", 1, 1,
                                               UnixNow() + m))
                              .status,
                          200);
            }
            if (i % 2 == 0) {
                ASSERT_EQ(Send(single.port, p, "POST", "/daily-bonus/collect", {{"uuid", p.device}}).status,
                          200);
            }
            if (i > 0) {
                const Player& friendOf = players[static_cast<size_t>(i - 1)];
                ASSERT_EQ(
                    Send(single.port, p, "POST", "/social/friends", {{"friend_user_id", friendOf.id}}).status,
                    200);
                ASSERT_EQ(Send(single.port, p, "POST", "/social/presents",
                               {{"receiving_user_id", friendOf.id}, {"present_config_id", "1"}})
                              .status,
                          200);
            }
        }
        for (const Player& p : players)
            before.push_back(Send(single.port, p, "GET", "/ranking?cards=1&casino_id=1").body["user"]);
        // And one player of the game itself, through its guided first match.
        const GameRun first =
            PlayGame(dir_, (dir_ / "device").string(), single.port, "first_match.script", "first");
        ASSERT_EQ(first.status, 0) << ReadText(dir_ / "first.log");
        single.process.Stop(SIGTERM);
    }
    {
        // As a file upgraded a moment ago: one signature still kept where signatures were kept before.
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(sqlite.c_str(), &file), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(file,
                         "CREATE TABLE signatures_before (signature TEXT PRIMARY KEY, account_id INTEGER "
                         "NOT NULL, used_at INTEGER NOT NULL); INSERT INTO signatures_before VALUES "
                         "('used-before-the-upgrade', 1, strftime('%s', 'now'))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(file);
    }

    const Finished copied = RunServer(dir_, {"copy", "--from", sqlite, "--to", db_});
    ASSERT_EQ(copied.status, 0) << copied.output;
    EXPECT_NE(copied.output.find("accounts: 41 rows"), std::string::npos) << copied.output;
    EXPECT_NE(copied.output.find("balances match their ledgers"), std::string::npos) << copied.output;
    EXPECT_EQ(PostgresConnection(db_)
                  .Execute("SELECT COUNT(*) FROM signatures WHERE signature = 'used-before-the-upgrade'")
                  .Int(0, 0),
              1);

    // The same players, signing in on instances of the new database, find what they had; new rows follow.
    StartInstances(2, true);
    for (size_t i = 0; i < players.size(); ++i) {
        const Reply signIn = Send(balancer_->Port(), Player{players[i].device, "", ""}, "POST", "/user/login",
                                  {{"uuid", players[i].device}});
        ASSERT_EQ(signIn.status, 200) << signIn.body.dump();
        EXPECT_EQ(signIn.body["user"], before[i]) << "player " << i;
        // The session issued before the move still serves.
        EXPECT_EQ(Send(Port(i % 2), players[i], "GET", "/island?cards=1&casino_id=1").status, 200);
    }
    // The game, pointed at the balancer, signs its player in (a device the servers did not know would be
    // answered 400 and registered anew) and lands on the island of its last unlocked casino.
    const GameRun returning =
        PlayGame(dir_, (dir_ / "device").string(), balancer_->Port(), "island.script", "again");
    EXPECT_EQ(returning.status, 0) << ReadText(dir_ / "again.log");
    EXPECT_EQ(returning.Status("/user/login"), 200);
    EXPECT_EQ(returning.Status("/user/register"), -1);
    {
        // Every balance as it was in the SQLite file.
        sqlite3* source = nullptr;
        ASSERT_EQ(sqlite3_open_v2(sqlite.c_str(), &source, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(source, "SELECT id, coins, gems, booster_uses FROM accounts ORDER BY id", -1,
                           &stmt, nullptr);
        PostgresConnection target(db_);
        int compared = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const PostgresResult row =
                target.Execute("SELECT coins, gems, booster_uses FROM accounts WHERE id = " +
                               std::to_string(sqlite3_column_int64(stmt, 0)));
            ASSERT_EQ(row.Rows(), 1);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(row.Int(0, c), sqlite3_column_int64(stmt, c + 1));
            ++compared;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(source);
        EXPECT_EQ(compared, kPlayers + 1);
    }
    const Player newcomer = Register(balancer_->Port(), "c-copy-new");
    EXPECT_GT(std::stoll(newcomer.id), std::stoll(players.back().id));
    const Reply presents = Send(Port(0), players[0], "GET", "/social/presents?cards=1&casino_id=1");
    EXPECT_EQ(presents.body["received_presents"].size(), 1u);

    // A second copy finds the database in use and writes nothing.
    const Finished again = RunServer(dir_, {"copy", "--from", sqlite, "--to", db_});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("not empty"), std::string::npos) << again.output;
    EXPECT_EQ(std::count(again.output.begin(), again.output.end(), '\n'), 1) << again.output;
    PostgresConnection check(db_);
    EXPECT_EQ(check.Execute("SELECT COUNT(*) FROM accounts").Int(0, 0), kPlayers + 2);
}

}  // namespace
}  // namespace lm::server::test
