// Faults between the game and the server, injected by a proxy on loopback, at start-up, at the match
// request, at the score post and at a casino unlock; and the game killed while it saves its preferences
// or posts a score. Each run must end within its bound, and no preference or balance may be spoiled.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "E2eHarness.h"
#include "FaultProxy.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* FaultName(Fault f) {
    switch (f) {
        case Fault::None:
            return "None";
        case Fault::Reset:
            return "Reset";
        case Fault::Stall:
            return "Stall";
        case Fault::Status500:
            return "Status500";
        case Fault::Truncated:
            return "Truncated";
        case Fault::WrongReply:
            return "WrongReply";
        case Fault::Delay:
            return "Delay";
    }
    return "?";
}

// The client's timeout is short so a stalled reply outlasts it; a delay stays under it.
constexpr double kTimeout = 1.5;
constexpr double kStall = 3;
constexpr double kDelay = 2.5;
constexpr double kDelayTimeout = 5;

FaultRule Rule(const std::string& path, const std::string& method, Fault fault) {
    return {path, method, fault, 1, fault == Fault::Stall ? kStall : kDelay};
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        // The kill runs restart one device dozens of times in a few seconds, far past what the server
        // lets one device send; that limit is not what these runs test, and how soon it trips would
        // depend on the machine's speed.
        // The server tells the game to use the proxy's address, as one behind a real proxy would.
        proxy = std::make_unique<FaultProxy>(0);
        ASSERT_GT(proxy->Port(), 0);
        server = std::make_unique<ServerProcess>(
            scratch.Path(), "", std::vector<std::string>{"--rate-limit", "0", "--public-url", proxy->Url()});
        ASSERT_TRUE(server->Started());
        proxy->SetUpstream(server->Port());
    }

    GameOptions Options(const std::string& script, const std::string& url, double timeout = kTimeout) const {
        GameOptions o;
        o.script = script.empty() ? "" : ScriptPath(script);
        o.server = url;
        o.dataDir = scratch.File("device");
        o.workDir = scratch.Path();
        o.httpTimeoutSeconds = timeout;
        o.boundSeconds = 40;
        o.screenshots = scratch.File("shots");
        fs::create_directories(o.screenshots);
        return o;
    }

    GameRun Play(const std::string& script, const std::string& name, double timeout = kTimeout) {
        GameRun run = RunGame(Options(script, proxy->Url(), timeout), name);
        EXPECT_FALSE(run.child.timedOut) << name << " hung";
        EXPECT_EQ(run.child.signal, 0) << name << " crashed";
        EXPECT_EQ(run.child.status, 0) << name << ": " << run.stderrText;
        return run;
    }

    void ExpectBooksBalance() const {
        Database db(server->DatabasePath());
        EXPECT_LE(db.Scalar("SELECT COUNT(*) FROM accounts"), 1);
        if (db.Scalar("SELECT COUNT(*) FROM accounts") == 1) {
            EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), db.Scalar("SELECT SUM(coins) FROM ledger"));
            EXPECT_EQ(db.Scalar("SELECT gems FROM accounts"), db.Scalar("SELECT SUM(gems) FROM ledger"));
        }
    }

    // The preferences file is whole and reads as a preferences file.
    void ExpectPreferencesWhole() const {
        Json p = ReadPreferences(scratch.File("device"));
        ASSERT_FALSE(p.is_discarded()) << "preferences file spoiled";
        EXPECT_TRUE(p.contains("ints")) << p.dump();
    }

    static bool Logged(const GameRun& run, const std::string& part) {
        for (const Json& e : run.Events("log"))
            if (e.value("line", "").find(part) != std::string::npos) return true;
        return false;
    }

    ScratchDir scratch;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<FaultProxy> proxy;
};

const Fault kFaults[] = {Fault::Reset,     Fault::Stall,      Fault::Status500,
                         Fault::Truncated, Fault::WrongReply, Fault::Delay};

TEST_F(Faults, NoServerAtStartUpLeavesTheLoadingScreenWithItsRetry) {
    GameRun run =
        RunGame(Options("startup_down.script", "http://127.0.0.1:" + std::to_string(ClosedPort())), "down");
    EXPECT_FALSE(run.child.timedOut);
    EXPECT_EQ(run.child.status, 0) << run.stderrText;
    EXPECT_TRUE(Logged(run, "Service unavailable"));
    EXPECT_TRUE(Logged(run, "offering a retry"));
    EXPECT_TRUE(run.TreeActive(0, "Loading/SinConexion"));
    ExpectPreferencesWhole();
}

TEST_F(Faults, TheBotGivesUpWhenNoServerAnswersWithExitStatusFour) {
    GameOptions o = Options("", "http://127.0.0.1:" + std::to_string(ClosedPort()));
    o.bot = true;  // no script: no one can press the notice's retry
    GameRun run = RunGame(o, "bot-down");
    EXPECT_FALSE(run.child.timedOut) << "the run waited for ever on the retry";
    EXPECT_EQ(run.child.status, 4) << run.stderrText;
    EXPECT_NE(run.stderrText.find("does not answer"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("\"no connection\" notice"), std::string::npos) << run.stderrText;
    EXPECT_TRUE(Logged(run, "offering a retry"));
}

// Each fault once on the first start-up request: the loading screen offers its retry, which goes on to
// the card choice; a delay is simply waited for.
class StartUpFaults : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(StartUpFaults, EndInTheRetryOrTheWait) {
    const Fault fault = GetParam();
    proxy->AddRule(Rule("/config/url", "", fault));
    const bool delay = fault == Fault::Delay;
    // Another request's reply parses: its address is refused and the configured one kept.
    const bool goesOn = delay || fault == Fault::WrongReply;
    GameRun run = Play(goesOn ? "startup_slow.script" : "startup_retry.script", "startup",
                       delay ? kDelayTimeout : kTimeout);
    EXPECT_EQ(proxy->Spoiled(), 1);
    EXPECT_EQ(run.Scenes().back(), "Modalidad");
    if (!goesOn) {
        EXPECT_TRUE(Logged(run, "offering a retry"));
        EXPECT_FALSE(run.LogLines("error").empty());
    }
    if (fault == Fault::WrongReply) {
        EXPECT_FALSE(run.LogLines("warning").empty());
    }
    ExpectBooksBalance();
    ExpectPreferencesWhole();
}

INSTANTIATE_TEST_SUITE_P(E2e, StartUpFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(FaultName(info.param)); });

// Each fault on the match request: the card choice waits with its "looking for a rival" until the client
// has given up, then offers the choice again; a delayed reply brings the mode choice. Nothing is charged
// for a match that was not played.
class MatchRequestFaults : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(MatchRequestFaults, LeaveTheCardChoiceWaiting) {
    const Fault fault = GetParam();
    proxy->AddRule(Rule("/match", "GET", fault));
    GameRun run = Play("match_request.script", "match", fault == Fault::Delay ? kDelayTimeout : kTimeout);
    EXPECT_EQ(proxy->Spoiled(), 1);
    EXPECT_EQ(run.Scenes().back(), "Modalidad");
    if (fault == Fault::Delay || fault == Fault::WrongReply) {
        // A reply that parses lets the screen go on to the mode choice; one the handler cannot use leaves
        // the card choice offered again.
        EXPECT_TRUE(run.TreeActive(0, "Modalidad/modalidadObject") ||
                    run.TreeActive(0, "Modalidad/cartonesObject"));
    } else {
        // Once the client has given up, the card choice and its back arrow come back.
        EXPECT_FALSE(run.TreeActive(0, "Modalidad/loadingObject"));
        EXPECT_TRUE(run.TreeActive(0, "Modalidad/cartonesObject"));
        EXPECT_FALSE(run.LogLines("error").empty());
    }
    Database db(server->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_entry'"), 0);
    ExpectBooksBalance();
    ExpectPreferencesWhole();
}

INSTANTIATE_TEST_SUITE_P(E2e, MatchRequestFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(FaultName(info.param)); });

// Each fault on the score post of the guided first match: the results open all the same (they never
// wait for the reply), the failure is logged, and the server's books still balance.
class ScorePostFaults : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(ScorePostFaults, StillOpenTheResults) {
    const Fault fault = GetParam();
    FaultRule scorePost = Rule("/match", "POST", fault);
    scorePost.wholePath = true;  // not the match's inputs, posted just before
    proxy->AddRule(scorePost);
    GameRun run = Play("first_match.script", "score", fault == Fault::Delay ? kDelayTimeout : kTimeout);
    EXPECT_EQ(proxy->Spoiled(), 1);
    EXPECT_EQ(run.Scenes().back(), "ResultadosNew");
    Database db(server->DatabasePath());
    if (fault == Fault::Status500 || fault == Fault::Stall) {
        EXPECT_FALSE(run.LogLines("error").empty());
    }
    if (fault == Fault::Status500) {  // the server never saw the score
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_prize'"), 0);
    }
    if (fault == Fault::Delay) {
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_prize'"), 1);
    }
    ExpectBooksBalance();
    ExpectPreferencesWhole();
}

INSTANTIATE_TEST_SUITE_P(E2e, ScorePostFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(FaultName(info.param)); });

// A fault on the match's inputs, posted just before the score: the score goes all the same and a server
// that takes unverified scores (its default) counts and pays it.
class InputsPostFaults : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(InputsPostFaults, LeaveTheScoreToGoUnverified) {
    proxy->AddRule(Rule("/match/inputs", "POST", GetParam()));
    GameRun run = Play("first_match.script", "inputs", kTimeout);
    EXPECT_EQ(proxy->Spoiled(), 1);
    EXPECT_EQ(run.Scenes().back(), "ResultadosNew");
    Database db(server->DatabasePath());
    if (GetParam() == Fault::Status500)  // the server never saw them
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches WHERE inputs IS NOT NULL"), 0);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_prize'"), 1);
    ExpectBooksBalance();
    ExpectPreferencesWhole();
}

INSTANTIATE_TEST_SUITE_P(E2e, InputsPostFaults, ::testing::Values(Fault::Reset, Fault::Status500),
                         [](const auto& info) { return std::string(FaultName(info.param)); });

// Each fault on the unlock of casino 2: the island stays usable; the price is paid at most once and
// only with the unlock.
class UnlockFaults : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(UnlockFaults, PayOnlyForAnUnlock) {
    const Fault fault = GetParam();
    GameRun first = RunGame(Options("first_match.script", server->Url()), "first");
    ASSERT_EQ(first.child.status, 0) << first.stderrText;
    proxy->AddRule(Rule("/casino/unlock", "POST", fault));
    GameRun run = Play("unlock_casino.script", "unlock", fault == Fault::Delay ? kDelayTimeout : kTimeout);
    EXPECT_EQ(proxy->Spoiled(), 1);
    EXPECT_EQ(run.Scenes().back(), "Isla1_3D");
    Database db(server->DatabasePath());
    const long long unlocked = db.Scalar("SELECT COUNT(*) FROM casinos_unlocked");
    EXPECT_LE(unlocked, 1);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'casino_unlock'"), unlocked);
    if (fault == Fault::Status500) {
        EXPECT_EQ(unlocked, 0);
    }
    if (fault == Fault::Delay) {
        EXPECT_EQ(unlocked, 1);
    }
    ExpectBooksBalance();
    ExpectPreferencesWhole();
}

INSTANTIATE_TEST_SUITE_P(E2e, UnlockFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(FaultName(info.param)); });

// Two sets of values written over and over; a kill at any moment leaves each key at one of them.
struct PrefSet {
    const char* marca;
    double musica;
    int casino;
    const char* language;
};
const PrefSet kSets[2] = {{"A", 0.75, 1, "Spanish"}, {"B", 0.25, 2, "French"}};

std::string ChurnScript(const PrefSet& s) {
    std::string out;
    for (int i = 0; i < 80; ++i)
        out += std::string("set-pref string e2eMarca ") + s.marca + "\nset-pref float volumenMusica " +
               std::to_string(s.musica) + "\nset-pref int casinoElegido " + std::to_string(s.casino) +
               "\nset-pref string language " + s.language + "\nframes 5\n";
    return out;
}

Json Flat(const Json& file) {
    Json flat = Json::object();
    for (const char* kind : {"ints", "floats", "strings"})
        if (file.contains(kind))
            for (auto& [k, v] : file[kind].items())
                flat[k] = v;
    return flat;
}

bool IsSet(const Json& flat, const PrefSet& s) {
    return flat.value("e2eMarca", "") == s.marca &&
           std::abs(flat.value("volumenMusica", -1.0) - s.musica) < 1e-6 &&
           flat.value("casinoElegido", -1) == s.casino && flat.value("language", "") == s.language;
}

bool KeyFrom(const Json& flat, const char* key) {
    for (const PrefSet& s : kSets) {
        const std::string k = key;
        if (k == "e2eMarca" && flat.value(k, "") == s.marca) return true;
        if (k == "volumenMusica" && std::abs(flat.value(k, -1.0) - s.musica) < 1e-6) return true;
        if (k == "casinoElegido" && flat.value(k, -1) == s.casino) return true;
        if (k == "language" && flat.value(k, "") == s.language) return true;
    }
    return false;
}

TEST_F(Faults, KilledDuringPreferenceSavesKeepsOldOrNewValues) {
    for (int k = 0; k < 2; ++k)
        std::ofstream(scratch.File("churn" + std::to_string(k) + ".script")) << ChurnScript(kSets[k]);
    GameOptions o = Options("", server->Url());
    o.script = scratch.File("churn0.script");
    ASSERT_EQ(RunGame(o, "seed").child.status, 0);
    ASSERT_TRUE(IsSet(Flat(ReadPreferences(o.dataDir)), kSets[0]));

    int newValuesSeen = 0;  // kills that came after the run had saved its values
    for (int i = 0; i < 20; ++i) {
        o.script = scratch.File("churn" + std::to_string((i + 1) % 2) + ".script");
        pid_t pid = StartGame(o, "churn");
        // Kills spread over start-up and the writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + (i * 53) % 500));
        kill(pid, SIGKILL);
        WaitChild(pid, 10);
        Json flat = Flat(ReadPreferences(o.dataDir));
        ASSERT_FALSE(flat.empty()) << "kill " << i << " spoiled the preferences";
        if (IsSet(flat, kSets[(i + 1) % 2])) ++newValuesSeen;
        for (const char* key : {"e2eMarca", "volumenMusica", "casinoElegido", "language"})
            EXPECT_TRUE(KeyFrom(flat, key)) << "kill " << i << ": " << key << " = " << flat[key];
    }
    EXPECT_GT(newValuesSeen, 0) << "no kill came after a save: the kills test nothing";
    // The game itself reads what was left.
    o.script = ScriptPath("restart.script");
    GameRun again = RunGame(o, "after");
    EXPECT_EQ(again.child.status, 0) << again.stderrText;
    auto dumps = again.Events("prefs");
    ASSERT_EQ(dumps.size(), 1u);
    const Json& values = dumps[0]["values"];
    EXPECT_TRUE(values.contains("e2eMarca"));
}

TEST_F(Faults, KilledAroundTheScorePostKeepsBooksAndPreferences) {
    GameOptions o = Options("first_match.script", server->Url());
    ASSERT_EQ(RunGame(o, "first").child.status, 0);
    o.script = ScriptPath("quit_match.script");
    for (int i = 0; i < 10; ++i) {
        pid_t pid = StartGame(o, "kill");
        // The quit and its score post come some 0.5–1.5 s into the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + i * 110));
        kill(pid, SIGKILL);
        WaitChild(pid, 10);
        ExpectPreferencesWhole();
        ExpectBooksBalance();
    }
    // The device still signs in and reaches its island.
    o.script = ScriptPath("island.script");
    GameRun again = RunGame(o, "after");
    EXPECT_EQ(again.child.status, 0) << again.stderrText;
    EXPECT_EQ(again.Scenes().back(), "Isla1_3D");
    ExpectBooksBalance();
}

}  // namespace
}  // namespace e2e
