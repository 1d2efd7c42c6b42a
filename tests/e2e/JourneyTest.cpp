// A player's first hour, one journey a test: each starts the reference server with a fresh database,
// plays `lumora --headless` against it and checks the trace against the server's database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sqlite3.h>

#include "E2eHarness.h"

namespace e2e {
namespace {

// True when `wanted` appears in `seen` in this order (other screens may come between).
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    size_t k = 0;
    for (const std::string& s : seen)
        if (k < wanted.size() && s == wanted[k]) ++k;
    return k == wanted.size();
}

std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v)
        out += (out.empty() ? "" : " > ") + s;
    return out;
}

// The form field `name` of a request body ("a=1&b=2").
std::string Field(const std::string& body, const std::string& name) {
    size_t at = ("&" + body).find("&" + name + "=");
    if (at == std::string::npos) return "";
    size_t start = at + name.size() + 1;
    return body.substr(start, body.find('&', start) - start);
}

// A preference value as one comparable JSON value, from the file's {"ints","floats","strings"} maps.
Json FlatPreferences(const Json& file) {
    Json flat = Json::object();
    for (const char* kind : {"ints", "floats", "strings"})
        if (file.contains(kind))
            for (auto& [k, v] : file[kind].items())
                flat[k] = v;
    return flat;
}

bool SameValue(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number())
        return std::fabs(a.get<double>() - b.get<double>()) <=
               1e-4 * std::max(1.0, std::fabs(a.get<double>()));
    return a == b;
}

class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        serverProcess = std::make_unique<ServerProcess>(scratch.Path(), RulesFile());
        ASSERT_TRUE(serverProcess->Started()) << "lumora-server did not start";
        std::filesystem::create_directories(scratch.File("config"));
        std::filesystem::create_directories(Shots());
    }

    std::string Shots() const {
        const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS");
        return keep && *keep ? keep : scratch.File("shots");
    }

    GameOptions Options(const std::string& script) const {
        GameOptions o;
        o.script = script.empty() ? "" : ScriptPath(script);
        o.server = serverProcess->Url();
        o.dataDir = scratch.File("device");
        o.workDir = scratch.Path();
        o.screenshots = Shots();
        // Pictures kept for the documentation are made small.
        if (const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS"); keep && *keep)
            o.screenshotSize = "540x960";
        return o;
    }

    // Runs a journey script; the run must finish in its bound with status 0.
    GameRun Play(const std::string& script, const std::string& name) {
        GameRun run = RunGame(Options(script), name);
        EXPECT_FALSE(run.child.timedOut) << name << " hung";
        EXPECT_EQ(run.child.status, 0) << name << ": " << run.stderrText;
        return run;
    }

    // Every request got an answer, every answer was 2xx (a new device's first sign-in may be 400).
    static void ExpectAnswered(const GameRun& run) {
        for (const auto& x : run.Exchanges()) {
            bool newDeviceLogin = PathOf(x.url) == "/user/login" && x.status == 400;
            EXPECT_TRUE((x.status >= 200 && x.status < 300) || newDeviceLogin)
                << x.method << " " << x.url << " -> " << x.status << " " << x.error;
        }
    }

    // The bot's summary of the run says it daubed and pressed boosters (on the panel or in a use window).
    static void ExpectBotDaubedAndUsedBoosters(const GameRun& run) {
        auto done = run.Events("bot");
        ASSERT_FALSE(done.empty());
        EXPECT_GT(done.back().value("daubTaps", 0), 0);
        EXPECT_GT(done.back().value("boosterTaps", 0) + done.back().value("windowTaps", 0), 0);
    }

    // The signed score posts of the run, in order.
    static std::vector<GameRun::Exchange> ScorePosts(const GameRun& run) {
        std::vector<GameRun::Exchange> out;
        for (const auto& x : run.Exchanges())
            if (x.method == "POST" && PathOf(x.url) == "/match") out.push_back(x);
        return out;
    }

    // The server's books balance: the account's coins, gems and booster uses are the sums of its ledger.
    void ExpectBooksBalance() const {
        Database db(serverProcess->DatabasePath());
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM accounts"), 1);
        EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), db.Scalar("SELECT SUM(coins) FROM ledger"));
        EXPECT_EQ(db.Scalar("SELECT gems FROM accounts"), db.Scalar("SELECT SUM(gems) FROM ledger"));
        EXPECT_EQ(db.Scalar("SELECT booster_uses FROM accounts"),
                  db.Scalar("SELECT SUM(booster_uses) FROM ledger"));
        EXPECT_GE(db.Scalar("SELECT coins FROM accounts"), 0);
    }

    // The coins the island's top bar shows in the run's last tree dump.
    static std::string IslandCoins(const GameRun& run) {
        return run.TreeText(run.Events("tree").size() - 1,
                            "Isla1_3D/HomeIsland/barraSuperior/coinsUsuarioPill/coinsUsuario");
    }

    // For each match of the run, the result the results screen showed is the one the server recorded
    // and paid by; returns the results in order.
    std::vector<std::string> ExpectShownResultsRecorded(const GameRun& run) const {
        std::vector<std::string> shown;
        for (const Json& e : run.Events("summary"))
            shown.push_back(e.value("result", ""));
        Database db(serverProcess->DatabasePath());
        const long long closed = db.Scalar("SELECT COUNT(*) FROM matches WHERE result IS NOT NULL");
        for (size_t k = 0; k < shown.size(); ++k) {
            const std::string nth = std::to_string(closed - static_cast<long long>(shown.size() - k));
            EXPECT_EQ(db.Scalar("SELECT CAST(result AS INTEGER) FROM matches WHERE result IS NOT NULL "
                                "ORDER BY id LIMIT 1 OFFSET " +
                                nth),
                      std::stoll(shown[k]))
                << "match " << k + 1 << " of the run";
        }
        return shown;
    }

    void PlayFirstMatch() {
        GameRun first = Play("first_match.script", "first");
        ASSERT_EQ(ScorePosts(first).size(), 1u);
    }

    // The server's game rules; empty for its built-in ones.
    virtual std::string RulesFile() { return ""; }
    // The built-in rules with `change` made to them, as a file in the scratch folder.
    std::string ChangedRules(const std::function<void(Json&)>& change) {
        std::ifstream in(LUMORA_SERVER_RULES);
        Json rules = Json::parse(in);
        change(rules);
        const std::string path = scratch.File("rules.json");
        std::ofstream(path) << rules.dump(2);
        return path;
    }

    ScratchDir scratch;
    std::unique_ptr<ServerProcess> serverProcess;
};

// A server whose players are past their first matches, which new players never lose.
class SeasonedJourney : public Journey {
protected:
    std::string RulesFile() override {
        return ChangedRules([](Json& rules) { rules["match"]["new_player_matches"] = 0; });
    }
};

// Past the first matches, on a server whose one-card rival in casino 1 is named a target of 125: its
// simulated score never takes a step (a point a second never reaches 150), so it ends the match at 0.
class LowRivalJourney : public Journey {
protected:
    std::string RulesFile() override {
        return ChangedRules([](Json& rules) {
            rules["match"]["new_player_matches"] = 0;
            Json& oneCard = rules["islands"][0]["casinos"][0]["match_config_items"][0];
            oneCard["rival_median"] = 125;
            oneCard["rival_spread"] = 0;
        });
    }
};

// A server that counts no score without the match's inputs.
class InputsRequiredJourney : public Journey {
protected:
    std::string RulesFile() override {
        return ChangedRules([](Json& rules) { rules["match"]["accept_unverified_scores"] = false; });
    }
};

// A server whose new accounts start rich enough to buy their way along the islands.
class RichJourney : public Journey {
protected:
    std::string RulesFile() override {
        return ChangedRules([](Json& rules) { rules["account"]["start_coins"] = 60000; });
    }

    // Records casinos `first..last` as unlocked for the only account, as earlier sessions would have.
    void UnlockCasinosInDatabase(int first, int last) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(serverProcess->DatabasePath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const std::string sql = "WITH RECURSIVE c(n) AS (SELECT " + std::to_string(first) +
                                " UNION ALL SELECT n + 1 FROM c WHERE n < " + std::to_string(last) +
                                ") INSERT INTO casinos_unlocked (account_id, casino, unlocked_at) "
                                "SELECT (SELECT id FROM accounts), n, strftime('%s', 'now') FROM c";
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

// Casinos 2 to 5 recorded as unlocked, on a server whose new accounts hold ten common booster uses: two
// matches with three paid boosters each (the welcome five would run out in the second).
class BoosterJourney : public RichJourney {
protected:
    std::string RulesFile() override {
        return ChangedRules([](Json& rules) { rules["account"]["start_booster_uses"] = 10; });
    }

    // One match of the journey and what its trace must show.
    struct BoosterMatch {
        const char* script;
        const char* name;
        int cards;
        const char* seed;
        std::vector<std::pair<int, int>> boosters;  // (box, booster code) in the order they were used
        int goldenPoints;                           // the golden ball's daub: 150, twice that under x2
        const char* boostersUsed;                   // the paid presses' kinds, as the score post lists them
    };

    // The match's trace: its screens, the boosters used from the boxes, the golden ball offered, picked
    // and daubed with the clock held, the free daub, and the score post that reports it all.
    void ExpectBoosterMatch(const GameRun& run, const BoosterMatch& m) const {
        EXPECT_TRUE(InOrder(run.Scenes(),
                            {"Isla1_3D", "Modalidad", "BuscarRival", "GameMulticarton", "ResultadosNew"}))
            << Joined(run.Scenes());
        ExpectAnswered(run);
        std::vector<Json> booster, offer, pick, daub, freeDaub, end;
        Json start;
        bool ballWhileGolden = false;
        int pointsBeforeDaub = 0;
        for (const Json& e : run.Events("match")) {
            const std::string ev = e.value("event", "");
            if (ev == "start") start = e;
            if (ev == "booster") booster.push_back(e);
            if (ev == "freedaub") freeDaub.push_back(e);
            if (ev == "end") end.push_back(e);
            if (ev == "ball" && !offer.empty() && daub.empty()) ballWhileGolden = true;
            if (ev == "score" && !offer.empty() && daub.empty()) pointsBeforeDaub = e.value("points", 0);
            if (ev != "goldenball") continue;
            const std::string phase = e.value("phase", "");
            (phase == "offer" ? offer : phase == "pick" ? pick : daub).push_back(e);
        }
        EXPECT_EQ(start.value("cards", 0), m.cards);
        EXPECT_EQ(start.value("casino", 0), 5);

        ASSERT_EQ(booster.size(), m.boosters.size());
        for (size_t k = 0; k < booster.size(); ++k) {
            EXPECT_EQ(booster[k].value("box", 0), m.boosters[k].first) << m.name << " booster " << k;
            EXPECT_EQ(booster[k].value("code", 0), m.boosters[k].second) << m.name << " booster " << k;
            EXPECT_EQ(booster[k].value("via", ""), "window");
            EXPECT_FALSE(booster[k].value("free", true));
            if (k > 0) {  // each paid use takes one common use
                EXPECT_EQ(booster[k].value("uses", 0), booster[k - 1].value("uses", 0) - 1);
            }
        }

        ASSERT_EQ(offer.size(), 1u) << m.name;
        ASSERT_EQ(pick.size(), 1u) << m.name;
        ASSERT_EQ(daub.size(), 1u) << m.name;
        const Json& offered = offer[0]["offer"];
        ASSERT_EQ(offered.size(), 4u);
        EXPECT_FALSE(offer[0].value("double", true));
        EXPECT_GE(offer[0].value("candidates", 0), 4);
        const int ball = pick[0].value("ball", 0);
        ASSERT_TRUE(ball >= 1 && ball <= 4);
        const Json& chosen = offered[static_cast<size_t>(ball - 1)];
        EXPECT_EQ(pick[0].value("column", ""), chosen.value("column", ""));
        EXPECT_EQ(pick[0].value("number", 0), chosen.value("number", 0));
        EXPECT_FALSE(pick[0].value("extra", true));
        // The picked number is daubed on the offered cell, for its points, while no ball was called.
        EXPECT_TRUE(daub[0].value("hit", false));
        for (const char* field : {"card", "column", "index", "number"})
            EXPECT_EQ(daub[0][field], chosen[field]) << m.name << " " << field;
        EXPECT_EQ(daub[0].value("points", 0), m.goldenPoints);
        EXPECT_EQ(pointsBeforeDaub, m.goldenPoints);
        EXPECT_FALSE(ballWhileGolden) << m.name << ": a ball was called while the golden ball ran";

        ASSERT_EQ(freeDaub.size(), 1u);
        EXPECT_TRUE(freeDaub[0].value("hit", false));
        EXPECT_EQ(freeDaub[0].value("points", 0), 300);  // under double points
        ASSERT_EQ(end.size(), 1u);
        EXPECT_FALSE(end[0].value("quit", true));
        EXPECT_EQ(end[0].value("score", -1), m.goldenPoints + 300);

        auto posts = ScorePosts(run);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].status, 200);
        EXPECT_EQ(Field(posts[0].body, "seed"), m.seed);
        EXPECT_EQ(Field(posts[0].body, "casino_id"), "5");
        EXPECT_EQ(Field(posts[0].body, "cards"), std::to_string(m.cards));
        EXPECT_EQ(Field(posts[0].body, "points"), std::to_string(m.goldenPoints + 300));
        EXPECT_EQ(Field(posts[0].body, "boosters_used"), m.boostersUsed);
    }
};

TEST_F(Journey, NewDeviceThroughTheGuidedFirstMatchToTheIsland) {
    GameRun run = Play("first_match.script", "first");
    EXPECT_TRUE(
        InOrder(run.Scenes(), {"Loading", "Modalidad", "BuscarRival", "Game1Carton", "ResultadosNew"}))
        << Joined(run.Scenes());
    ExpectAnswered(run);
    // Start-up in its order: address, configuration, sign-in refused for a new device, registration, island.
    std::vector<std::string> paths;
    for (const auto& x : run.Exchanges())
        paths.push_back(PathOf(x.url));
    EXPECT_TRUE(InOrder(
        paths, {"/config/url", "/config", "/user/login", "/user/register", "/island", "/match", "/match"}))
        << Joined(paths);
    auto posts = ScorePosts(run);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Field(posts[0].body, "casino_id"), "1");
    EXPECT_EQ(Field(posts[0].body, "cards"), "1");
    EXPECT_EQ(Field(posts[0].body, "seed"), "73519");  // the guided first match always deals the same
    EXPECT_EQ(Field(posts[0].body, "signature"), "[redacted]");
    EXPECT_EQ(posts[0].status, 200);  // the signature was accepted

    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches"), 1);
    ExpectBooksBalance();
    // The guided match always wins; the summary says so.
    EXPECT_EQ(Field(posts[0].body, "result"), "1");
    EXPECT_TRUE(run.TreeActive(0, "ResultadosNew/GanarObject"));
    Json prefs = FlatPreferences(ReadPreferences(scratch.File("device")));
    EXPECT_EQ(prefs.value("Tutorial1", 0), 1);
    EXPECT_EQ(prefs.value("GamesPlayed", 0), 0);  // the modified seeds start with the next match

    // The next start opens the island of the last unlocked casino, showing the server's balance.
    GameRun island = Play("island.script", "island");
    EXPECT_TRUE(InOrder(island.Scenes(), {"Loading", "Isla1_3D"})) << Joined(island.Scenes());
    EXPECT_EQ(IslandCoins(island), std::to_string(db.Scalar("SELECT coins FROM accounts")));
}

TEST_F(Journey, TheWheelPaysWhatItShowedOnceADay) {
    Play("first_match.script", "first");
    const long long before = Database(serverProcess->DatabasePath()).Scalar("SELECT coins FROM accounts");
    GameRun run = Play("roulette.script", "roulette");
    EXPECT_TRUE(InOrder(run.Scenes(), {"Isla1_3D", "Ruleta", "Isla1_3D"})) << Joined(run.Scenes());
    std::vector<GameRun::Exchange> prizes;
    for (const auto& x : run.Exchanges())
        if (PathOf(x.url) == "/roulette/prize") prizes.push_back(x);
    ASSERT_EQ(prizes.size(), 1u);
    EXPECT_EQ(prizes[0].status, 200);
    // What the wheel showed at rest is what was posted, and what the server paid.
    const long long coins =
        std::stoll(Field(prizes[0].body, "coins")) + std::stoll(Field(prizes[0].body, "subscription_coins"));
    const long long gems =
        std::stoll(Field(prizes[0].body, "gems")) + std::stoll(Field(prizes[0].body, "subscription_gems"));
    // The first wheel's prize is coins or gems, never both.
    const std::string firstWheel = Field(prizes[0].body, "coins") != "0" ? Field(prizes[0].body, "coins")
                                                                         : Field(prizes[0].body, "gems");
    EXPECT_EQ(run.TreeText(0, "Ruleta/quantity"), firstWheel);
    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'roulette'"), 1);
    EXPECT_EQ(db.Scalar("SELECT coins FROM ledger WHERE kind = 'roulette'"), coins);
    EXPECT_EQ(db.Scalar("SELECT gems FROM ledger WHERE kind = 'roulette'"), gems);
    EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), before + coins);
    EXPECT_EQ(IslandCoins(run), std::to_string(db.Scalar("SELECT coins FROM accounts")));
    ExpectBooksBalance();

    // The same day again: the server refuses, nothing is paid and the island shows the same balance.
    GameRun again = Play("roulette.script", "roulette-again");
    EXPECT_TRUE(InOrder(again.Scenes(), {"Ruleta", "Isla1_3D"})) << Joined(again.Scenes());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'roulette'"), 1);
    EXPECT_EQ(IslandCoins(again), std::to_string(db.Scalar("SELECT coins FROM accounts")));
    ExpectBooksBalance();
}

TEST_F(Journey, WithoutASigningSecretTheGameWarnsAndSignsWithItsAccountsOwn) {
    GameOptions o = Options("first_match.script");
    o.signingSecret = false;
    GameRun run = RunGame(o, "unsigned");
    ASSERT_FALSE(run.child.timedOut);
    EXPECT_EQ(run.child.status, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("servers that check signatures but give no such secret will refuse"),
              std::string::npos)
        << run.stderrText;
    // This server hands each account a secret of its own at sign-in, so the score still counts here.
    auto posts = ScorePosts(run);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].status, 200);
    EXPECT_FALSE(run.TreeActive(0, "ResultadosNew/puntuacionNoContada"));
}

TEST_F(Journey, AScoreTheServerRefusesIsShownAsNotCountedWithNoPrize) {
    GameOptions o = Options("first_match.script");
    o.otherSigningSecret = "not-this-servers-secret";
    GameRun run = RunGame(o, "wrongly-signed");
    ASSERT_FALSE(run.child.timedOut);
    EXPECT_EQ(run.child.status, 0) << run.stderrText;
    auto posts = ScorePosts(run);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].status, 403);
    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_prize'"), 0);

    // The win panel says the score did not count in place of its prize, and so does the screen below.
    EXPECT_TRUE(run.TreeActive(0, "ResultadosNew/GanarObject"));
    EXPECT_TRUE(run.TreeActive(0, "ResultadosNew/GanarObject/panel/puntuacionNoContada"));
    EXPECT_EQ(run.TreeText(0, "ResultadosNew/GanarObject/panel/puntuacionNoContada"),
              "Score not counted: the server refused it. No prize.");
    for (const char* prize : {"premioLabel", "moneda", "coinsGanadas", "copa", "copasGanadas"})
        EXPECT_FALSE(run.TreeActive(0, std::string("ResultadosNew/GanarObject/panel/") + prize)) << prize;
    EXPECT_TRUE(run.TreeActive(0, "ResultadosNew/puntuacionNoContada"));

    // The bot's summary says so too.
    GameOptions bot = Options("");
    bot.otherSigningSecret = "not-this-servers-secret";
    bot.bot = true;
    GameRun botRun = RunGame(bot, "wrongly-signed-bot");
    ASSERT_FALSE(botRun.child.timedOut);
    EXPECT_EQ(botRun.child.status, 0) << botRun.stderrText;
    EXPECT_NE(botRun.stdoutText.find("Score: not counted, the server refused it (HTTP 403)"),
              std::string::npos)
        << botRun.stdoutText;
}

TEST_F(Journey, FurtherMatchesDealTheModifiedSeedsWithThreeCardsAndBoosters) {
    PlayFirstMatch();
    // The five matches after the guided one deal the fixed seeds the client carries; the server accepts them.
    const char* seeds[] = {"40127", "88301", "12953", "67012", "25478"};
    for (int k = 0; k < 5; ++k) {
        GameOptions o = Options("");
        o.bot = true;
        GameRun run = RunGame(o, "bot" + std::to_string(k));
        ASSERT_FALSE(run.child.timedOut);
        ASSERT_EQ(run.child.status, 0) << run.stderrText;
        EXPECT_TRUE(InOrder(run.Scenes(), {"Loading", "BuscarRival", "GameMulticarton"}))
            << Joined(run.Scenes());
        ExpectAnswered(run);
        auto posts = ScorePosts(run);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(Field(posts[0].body, "seed"), seeds[k]);
        EXPECT_EQ(Field(posts[0].body, "cards"), "3");
        EXPECT_EQ(posts[0].status, 200);
        ExpectBotDaubedAndUsedBoosters(run);
        EXPECT_EQ(ExpectShownResultsRecorded(run).size(), 1u);
        auto starts = run.Events("match");
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.front().value("cards", 0), 3);
    }
    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches"), 6);
    ExpectBooksBalance();
    EXPECT_EQ(FlatPreferences(ReadPreferences(scratch.File("device"))).value("GamesPlayed", 0), 5);
}

TEST_F(SeasonedJourney, TwoCardMatchWithoutDaubsIsLost) {
    PlayFirstMatch();
    Database before(serverProcess->DatabasePath());
    const long long coins = before.Scalar("SELECT coins FROM accounts");
    GameRun run = Play("two_cards_lost.script", "two");
    EXPECT_TRUE(
        InOrder(run.Scenes(), {"Isla1_3D", "Modalidad", "BuscarRival", "GameMulticarton", "ResultadosNew"}))
        << Joined(run.Scenes());
    ExpectAnswered(run);
    auto posts = ScorePosts(run);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Field(posts[0].body, "cards"), "2");
    EXPECT_EQ(Field(posts[0].body, "result"), "0");
    EXPECT_EQ(Field(posts[0].body, "points"), "0");
    EXPECT_EQ(run.TreeText(0, "ResultadosNew/PerderObject/panel/titulo"), "YOU LOST");
    Database db(serverProcess->DatabasePath());
    // The entry of two cards was paid and no prize came back.
    EXPECT_LT(db.Scalar("SELECT coins FROM accounts"), coins);
    ExpectBooksBalance();
}

TEST_F(Journey, QuitMatchEndsAtTheResults) {
    PlayFirstMatch();
    GameRun run = Play("quit_match.script", "quit");
    EXPECT_TRUE(InOrder(run.Scenes(), {"Game1Carton", "ResultadosNew"})) << Joined(run.Scenes());
    ExpectAnswered(run);
    bool quit = false;
    for (const Json& e : run.Events("match"))
        if (e.value("event", "") == "end") quit = e.value("quit", false);
    EXPECT_TRUE(quit);
    auto posts = ScorePosts(run);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Field(posts[0].body, "result"), "0");
    ExpectBooksBalance();
}

TEST_F(Journey, PauseHoldsTheClockAndTheLanguageChangeOutlivesARestart) {
    PlayFirstMatch();
    GameRun run = Play("pause_language.script", "pause");
    const std::string clock = "Cabecera/reloj/tiempoText";
    ASSERT_EQ(run.Events("tree").size(), 3u);
    EXPECT_EQ(run.TreeText(0, clock), run.TreeText(1, clock)) << "the clock ran while paused";
    EXPECT_NE(run.TreeText(1, clock), run.TreeText(2, clock)) << "the clock did not run after resuming";
    EXPECT_TRUE(InOrder(run.Scenes(), {"Game1Carton", "Home"})) << Joined(run.Scenes());
    ExpectAnswered(run);

    // The restart: every preference as it was left, and the island speaks Spanish.
    Json left = FlatPreferences(ReadPreferences(scratch.File("device")));
    EXPECT_EQ(left.value("language", ""), "Spanish");
    GameRun again = Play("restart.script", "restart");
    auto dumps = again.Events("prefs");
    ASSERT_EQ(dumps.size(), 1u);
    const Json& values = dumps[0]["values"];
    for (auto& [key, value] : left.items()) {
        ASSERT_TRUE(values.contains(key)) << key << " lost";
        EXPECT_TRUE(SameValue(values[key]["value"], value))
            << key << ": " << values[key]["value"] << " vs " << value;
    }
    EXPECT_EQ(values.size(), left.size());
    bool spanish = false;
    for (const Json& e : again.Events("log"))
        spanish = spanish || e.value("line", "") == "Trying to load: XMLTranslations/Spanish";
    EXPECT_TRUE(spanish);
}

TEST_F(Journey, CasinoTwoUnlocksForItsPrice) {
    PlayFirstMatch();
    Database before(serverProcess->DatabasePath());
    const long long coins = before.Scalar("SELECT coins FROM accounts");
    GameRun run = Play("unlock_casino.script", "unlock");
    ExpectAnswered(run);
    bool asked = false;
    for (const auto& x : run.Exchanges())
        if (PathOf(x.url) == "/casino/unlock") {
            asked = true;
            EXPECT_EQ(Field(x.body, "casino_id"), "2");
            EXPECT_EQ(x.status, 200);
        }
    EXPECT_TRUE(asked);
    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT casino FROM casinos_unlocked"), 2);
    // The price is taken; the casino's unlock reward comes with it.
    EXPECT_EQ(db.Scalar("SELECT coins FROM ledger WHERE kind = 'casino_unlock'"), -500);
    EXPECT_EQ(
        db.Scalar("SELECT coins FROM accounts"),
        coins - 500 +
            db.Scalar("SELECT COALESCE(SUM(coins), 0) FROM ledger WHERE kind = 'casino_unlock_reward'"));
    ExpectBooksBalance();
}

TEST_F(RichJourney, CasinosTwoToFiveUnlockWithTheirRewardsThenIslandTwo) {
    PlayFirstMatch();
    Database before(serverProcess->DatabasePath());
    const long long coins = before.Scalar("SELECT coins FROM accounts");
    const long long gems = before.Scalar("SELECT gems FROM accounts");
    const long long uses = before.Scalar("SELECT booster_uses FROM accounts");
    GameRun run = Play("unlock_island_one.script", "unlocks");
    EXPECT_TRUE(InOrder(run.Scenes(), {"Isla1_3D", "Isla1_3D", "Isla1_3D", "Isla1_3D", "Isla1_3D", "Isla2"}))
        << Joined(run.Scenes());
    ExpectAnswered(run);
    std::vector<std::string> unlocked;
    for (const auto& x : run.Exchanges())
        if (PathOf(x.url) == "/casino/unlock") unlocked.push_back(Field(x.body, "casino_id"));
    EXPECT_EQ(unlocked, (std::vector<std::string>{"2", "3", "4", "5"}));

    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM casinos_unlocked WHERE casino BETWEEN 2 AND 5"), 4);
    // Each casino charged once at its price, each reward paid once in its kind.
    struct Unlock {
        int casino;
        long long price, coins, gems, uses;
    };
    const Unlock table[] = {
        {2, 500, 300, 0, 0}, {3, 1000, 0, 10, 0}, {4, 2000, 0, 0, 3}, {5, 3500, 1500, 0, 0}};
    long long paid = 0, rewardCoins = 0, rewardGems = 0, rewardUses = 0;
    for (const Unlock& u : table) {
        const std::string ref = "reference = '" + std::to_string(u.casino) + "'";
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'casino_unlock' AND " + ref), 1)
            << u.casino;
        EXPECT_EQ(db.Scalar("SELECT coins FROM ledger WHERE kind = 'casino_unlock' AND " + ref), -u.price);
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'casino_unlock_reward' AND " + ref), 1)
            << u.casino;
        EXPECT_EQ(db.Scalar("SELECT coins FROM ledger WHERE kind = 'casino_unlock_reward' AND " + ref),
                  u.coins);
        EXPECT_EQ(db.Scalar("SELECT gems FROM ledger WHERE kind = 'casino_unlock_reward' AND " + ref),
                  u.gems);
        EXPECT_EQ(db.Scalar("SELECT booster_uses FROM ledger WHERE kind = 'casino_unlock_reward' AND " + ref),
                  u.uses);
        paid += u.price;
        rewardCoins += u.coins;
        rewardGems += u.gems;
        rewardUses += u.uses;
    }
    EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), coins - paid + rewardCoins);
    EXPECT_EQ(db.Scalar("SELECT gems FROM accounts"), gems + rewardGems);
    EXPECT_EQ(db.Scalar("SELECT booster_uses FROM accounts"), uses + rewardUses);
    ExpectBooksBalance();
    // The top bar shows the server's balances once the last reward is collected, back on the island and
    // on the second island's map.
    ASSERT_EQ(run.Events("tree").size(), 3u);
    const std::pair<const char*, const char*> bars[] = {
        {"coinsUsuario", "coins"}, {"gemasUsuario", "gems"}, {"usosBooster", "booster_uses"}};
    const char* screens[] = {"Isla1_3D", "Isla1_3D", "Isla2"};
    for (const auto& [pill, column] : bars) {
        const std::string balance =
            std::to_string(db.Scalar(std::string("SELECT ") + column + " FROM accounts"));
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(run.TreeText(
                          k, std::string(screens[k]) + "/HomeIsland/barraSuperior/" + pill + "Pill/" + pill),
                      balance)
                << pill << " in dump " << k;
    }
}

TEST_F(RichJourney, ThreeCardsInCasinoElevenAfterEveryUnlock) {
    PlayFirstMatch();
    UnlockCasinosInDatabase(2, 11);
    // Chosen by hand on the third island: the match request and the score post name casino 11, three cards.
    GameRun run = Play("casino_eleven.script", "eleven");
    EXPECT_TRUE(
        InOrder(run.Scenes(), {"Isla3", "Modalidad", "BuscarRival", "GameMulticarton", "ResultadosNew"}))
        << Joined(run.Scenes());
    ExpectAnswered(run);
    bool asked = false;
    for (const auto& x : run.Exchanges())
        if (x.method == "GET" && PathOf(x.url) == "/match") {
            const std::string query = x.url.substr(x.url.find('?') + 1);
            asked = Field(query, "casino_id") == "11" && Field(query, "cards") == "3";
        }
    EXPECT_TRUE(asked) << "no match request for casino 11 with three cards";
    auto posts = ScorePosts(run);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Field(posts[0].body, "casino_id"), "11");
    EXPECT_EQ(Field(posts[0].body, "cards"), "3");
    EXPECT_EQ(posts[0].status, 200);
    ExpectBooksBalance();

    // The bot drives to the last unlocked casino and plays it, boosters pressed.
    GameOptions o = Options("");
    o.bot = true;
    GameRun bot = RunGame(o, "bot");
    ASSERT_FALSE(bot.child.timedOut);
    ASSERT_EQ(bot.child.status, 0) << bot.stderrText;
    EXPECT_TRUE(InOrder(bot.Scenes(), {"Loading", "BuscarRival", "GameMulticarton"})) << Joined(bot.Scenes());
    ExpectAnswered(bot);
    auto botPosts = ScorePosts(bot);
    ASSERT_EQ(botPosts.size(), 1u);
    EXPECT_EQ(Field(botPosts[0].body, "casino_id"), "11");
    EXPECT_EQ(Field(botPosts[0].body, "cards"), "3");
    EXPECT_EQ(botPosts[0].status, 200);
    ExpectBotDaubedAndUsedBoosters(bot);

    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches WHERE casino = 11 AND cards = 3"), 2);
    ExpectBooksBalance();
}

TEST_F(BoosterJourney, TwoAndThreeCardsWithBoostersAndTheGoldenBall) {
    PlayFirstMatch();
    UnlockCasinosInDatabase(2, 5);
    const BoosterMatch matches[] = {
        {"golden_ball_two_cards.script", "two", 2, "40127", {{3, 1}, {3, 3}, {1, 2}}, 150, "0%2C2%2C1"},
        {"golden_ball_three_cards.script", "three", 3, "88301", {{3, 3}, {2, 1}, {1, 2}}, 300, "2%2C0%2C1"},
    };
    long long uses = Database(serverProcess->DatabasePath()).Scalar("SELECT booster_uses FROM accounts");
    for (const BoosterMatch& m : matches) {
        GameRun run = Play(m.script, m.name);
        ExpectBoosterMatch(run, m);
        // The server recorded the match as posted and took the three paid uses; the results screen shows
        // the balance the server holds.
        Database db(serverProcess->DatabasePath());
        const std::string match = "(SELECT MAX(id) FROM matches)";
        EXPECT_EQ(db.Scalar("SELECT cards FROM matches WHERE id = " + match), m.cards);
        EXPECT_EQ(db.Scalar("SELECT points FROM matches WHERE id = " + match), m.goldenPoints + 300);
        EXPECT_EQ(db.Scalar("SELECT booster_uses FROM ledger WHERE kind = 'match_boosters' AND reference = "
                            "CAST(" +
                            match + " AS TEXT)"),
                  -3);
        uses -= 3;
        EXPECT_EQ(db.Scalar("SELECT booster_uses FROM accounts"), uses);
        ASSERT_FALSE(run.Events("tree").empty());
        EXPECT_EQ(
            run.TreeText(run.Events("tree").size() - 1, "ResultadosNew/barra/usosBoosterPill/usosBooster"),
            std::to_string(uses));
        ExpectBooksBalance();
    }
    EXPECT_TRUE(std::filesystem::exists(Shots() + "/golden-ball.png"));
}

TEST_F(LowRivalJourney, TheResultShownIsTheResultPaidOnANormalEndAndAfterAQuit) {
    PlayFirstMatch();
    Database before(serverProcess->DatabasePath());
    const long long start = before.Scalar("SELECT coins FROM accounts");

    // 100 points at the end of the clock, against a rival that stayed at 0 under its target of 125: won
    // (by the target alone it would have been lost).
    GameRun normal = Play("one_daub_normal_end.script", "normal");
    ExpectAnswered(normal);
    ASSERT_EQ(ScorePosts(normal).size(), 1u);
    EXPECT_EQ(Field(ScorePosts(normal)[0].body, "points"), "100");
    EXPECT_EQ(ExpectShownResultsRecorded(normal), std::vector<std::string>{"1"});
    EXPECT_TRUE(normal.TreeActive(0, "ResultadosNew/GanarObject"));
    Database afterWin(serverProcess->DatabasePath());
    EXPECT_EQ(afterWin.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_prize'"), 1);
    const long long won = afterWin.Scalar("SELECT coins FROM accounts");
    EXPECT_GT(won, start) << "the prize paid";

    // The same 100 points, quit while ahead of the rival's shown 0: a quit compares with the target.
    GameRun quit = Play("one_daub_quit.script", "quit");
    ExpectAnswered(quit);
    ASSERT_EQ(ScorePosts(quit).size(), 1u);
    EXPECT_EQ(Field(ScorePosts(quit)[0].body, "points"), "100");
    EXPECT_EQ(ExpectShownResultsRecorded(quit), std::vector<std::string>{"0"});
    EXPECT_TRUE(quit.TreeActive(0, "ResultadosNew/PerderObject"));
    Database afterQuit(serverProcess->DatabasePath());
    EXPECT_EQ(afterQuit.Scalar("SELECT coins FROM accounts"), won - 50)
        << "the entry only: no prize no screen showed";
    EXPECT_EQ(afterQuit.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_prize'"), 1);
    ExpectBooksBalance();
}

// Every match the game plays, the guided first one, one quit from the pause menu and two by the bot with
// boosters, is replayed by a server that counts no score without its inputs: each inputs post is taken,
// each score counted with the result shown, and no refusal is in the books.
TEST_F(InputsRequiredJourney, EveryMatchOfThePlayerIsReplayedByTheServerAndCounted) {
    // Each run's inputs post is taken before its score post, which is counted, with the result shown.
    auto expectVerified = [this](const GameRun& run) {
        ExpectAnswered(run);
        std::vector<std::string> posts;
        for (const auto& x : run.Exchanges())
            if (x.method == "POST" && (PathOf(x.url) == "/match" || PathOf(x.url) == "/match/inputs"))
                posts.push_back(PathOf(x.url) + " " + std::to_string(x.status));
        EXPECT_EQ(posts, (std::vector<std::string>{"/match/inputs 200", "/match 200"}));
        EXPECT_FALSE(run.TreeActive(0, "ResultadosNew/puntuacionNoContada"));
        EXPECT_EQ(ExpectShownResultsRecorded(run).size(), 1u);
    };
    expectVerified(Play("first_match.script", "first"));
    expectVerified(Play("quit_match.script", "quit"));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("bot match " + std::to_string(k + 1));
        GameOptions o = Options("");
        o.bot = true;
        GameRun run = RunGame(o, "bot" + std::to_string(k));
        ASSERT_FALSE(run.child.timedOut);
        ASSERT_EQ(run.child.status, 0) << run.stderrText;
        ExpectBotDaubedAndUsedBoosters(run);
        expectVerified(run);
    }
    Database db(serverProcess->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches WHERE inputs IS NOT NULL AND result IS NOT NULL"), 4);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_refused'"), 0);
    ExpectBooksBalance();
}

}  // namespace
}  // namespace e2e
