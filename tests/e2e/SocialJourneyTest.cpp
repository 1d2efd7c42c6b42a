// Two players on one server: B's friend code added by A on the island, A's challenge played by both on
// the same balls, the result seen once by each, and a present sent by A and collected once by B.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sqlite3.h>

#include "E2eHarness.h"

namespace e2e {
namespace {

// Gives the first column of the first row. A failed open, a bad query, no row and a NULL all come
// back as an empty string, so callers have to check for that. Opening read-only also keeps a wrong
// path from creating a new database.
std::string Text(const std::string& dbPath, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
        // The text pointer belongs to the statement, so it is copied into the string before this.
        // Finalizing comes before closing because sqlite3_close refuses a connection with live
        // statements; a null statement is accepted.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Changes the database directly, beside the running server. Errors are dropped here, so a failed
// update shows only in the checks that depend on it.
void Exec(const std::string& dbPath, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Keeps the order in which the run reported the balls, which is what the comparison between the
// two players relies on.
std::vector<int> Balls(const GameRun& run) {
    std::vector<int> balls;
    for (const Json& e : run.Events("match"))
        if (e.value("event", "") == "ball") balls.push_back(e.value("number", 0));
    return balls;
}

// One server and one scratch directory serve the whole test, and a player is simply a device name.
// Members are destroyed in reverse order, so the server object goes before the scratch directory
// it works in.
class SocialJourney : public ::testing::Test {
protected:
    void SetUp() override {
        serverProcess = std::make_unique<ServerProcess>(scratch.Path());
        ASSERT_TRUE(serverProcess->Started()) << "lumora-server did not start";
        // With the variable set and not empty, screenshots go to that directory; otherwise they
        // land in the scratch directory.
        const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS");
        shots = keep && *keep ? keep : scratch.File("shots");
        std::filesystem::create_directories(shots);
    }

    // Runs the game once as the given device. Reusing a device name reuses its data directory, so
    // a second run is a returning player, while a new name starts a new one. Failures are reported
    // with EXPECT, so the run is still returned and the test goes on.
    GameRun Play(const std::string& device, const std::string& script, const std::string& name, bool bot) {
        GameOptions o;
        o.script = script;
        o.server = serverProcess->Url();
        o.dataDir = scratch.File(device);
        o.workDir = scratch.Path();
        o.screenshots = shots;
        if (const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS"); keep && *keep)
            o.screenshotSize = "540x960";
        o.botDaubs = bot;
        o.boundSeconds = 120;
        GameRun run = RunGame(o, name);
        EXPECT_FALSE(run.child.timedOut) << name << " hung";
        // Only the last 3000 characters of the output are shown: 5000 characters start at offset
        // 2000, and 1200 start at 0.
        EXPECT_EQ(run.child.status, 0)
            << name << " (signal " << run.child.signal << "): " << run.stderrText
            << run.stdoutText.substr(run.stdoutText.size() > 3000 ? run.stdoutText.size() - 3000 : 0);
        return run;
    }

    // The temporary stream is closed at the end of its statement, so the script is fully on disk
    // before the path is returned. The name becomes the file name, so two scripts in one test need
    // different names.
    std::string Script(const std::string& name, const std::string& text) const {
        const std::string path = scratch.File(name + ".script");
        // The daily bonus pop-up, which would greet these returning players over the island, has its own
        // journey.
        std::ofstream(path) << "set-pref int yaPuedesDaily 0\n" << text;
        return path;
    }

    long long Scalar(const std::string& sql) const {
        Database db(serverProcess->DatabasePath());
        return db.Scalar(sql);
    }

    ScratchDir scratch;
    std::unique_ptr<ServerProcess> serverProcess;
    std::string shots;
};

// Each step builds on the state left by the one before: accounts, then friendship and challenge,
// then both results, then presents through the social network. The order of the runs therefore
// matters.
TEST_F(SocialJourney, FriendCodeChallengeAndPresentBetweenTwoPlayers) {
    // B registers first on purpose: the queries below take the lowest id as B and the highest as
    // A.
    Play("deviceB", ScriptPath("first_match.script"), "b_first", false);
    Play("deviceA", ScriptPath("first_match.script"), "a_first", false);
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM accounts"), 2);
    const std::string idB = std::to_string(Scalar("SELECT MIN(id) FROM accounts"));
    const std::string idA = std::to_string(Scalar("SELECT MAX(id) FROM accounts"));
    const std::string codeB =
        Text(serverProcess->DatabasePath(), "SELECT friend_code FROM accounts WHERE id = " + idB);
    // Stops here because the code is pasted into A's script, where an empty one would leave the
    // type command without its text.
    ASSERT_FALSE(codeB.empty());

    // A: the day's invitation (shown on the day's second start) opens the island's invite window, which
    // takes B's code (typed in lower case); then the friends' tab
    // challenges B at the default tier, the match is played, and a present goes to B.
    std::string lowerB = codeB;
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : lowerB)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Friend rows are named after the account id, so account 7 is found at Content/amigo_7.
    const std::string rowB = "Content/amigo_" + idB;
    // The bot daubs for A here and not for B later, which is what makes the winner predictable.
    GameRun a = Play("deviceA",
                     Script("a_challenge",
                            "until-scene Isla1_3D 30\nwait 1\n"
                            "screenshot island-invite-banner\n"
                            "tap HomeIsland/avisoInvitarAmigos\nwait 0.5\n"
                            "screenshot island-invite-window\n"
                            "type HomeIsland/ventanaInvitarAmigos/panel/codigoInput " +
                                lowerB +
                                "\n"
                                "tap HomeIsland/ventanaInvitarAmigos/panel/BotonInvitar\nwait 2\n"
                                "tap HomeIsland/barraInferior/amigosButton\n"
                                "until-scene Social 10\nwait 2\n"
                                "screenshot social-friends\n"
                                "tap tabs/tabRanking\nwait 0.5\n"
                                "screenshot social-ranking\n"
                                "tap tabs/tabAmigos\nwait 0.5\n"
                                "tap scrollViewFriends/contentScrollViewFriends/" +
                                rowB +
                                "/retarButton\nwait 1\n"
                                "screenshot social-challenge-window\n"
                                "tap VentanaRetar/panel/EmpezarReto\n"
                                "until-scene Game1Carton 10\n"
                                "until-scene Social 200\nwait 2\n"
                                "tap tabs/tabRegalos\nwait 1\n"
                                "tap scrollViewRewards/contentScrollViewRewardsEnviar/" +
                                rowB +
                                "/enviarRegaloButton\nwait 1\n"
                                "screenshot social-present-send\n"
                                "tap VentanaEnviarRegalos/panel/boton1\nwait 2\n"),
                     "a_challenge", true);
    EXPECT_GE(Scalar("SELECT COUNT(*) FROM friends"), 1);
    // Exactly one challenge, and below exactly one present, is what lets the later queries on
    // these tables do without a WHERE clause.
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM challenges"), 1);
    EXPECT_EQ(Scalar("SELECT challenger_id FROM challenges"), std::stoll(idA));
    EXPECT_GE(Scalar("SELECT challenger_points FROM challenges"), 0);
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM presents"), 1);

    // B: the home pop-up offers the challenge; B plays it (without daubing), comes back to the island, sees
    // the result on the friends' tab and collects the present.
    const std::string rowA = "Content/amigo_" + idA;
    // B comes back on the same device as in the first run, so the challenge and the present are
    // waiting for an existing account.
    GameRun b = Play("deviceB",
                     Script("b_accept",
                            "until-scene Isla1_3D 30\nwait 3\n"
                            "screenshot home-challenge-popup\n"
                            "tap HomeIsland/VentanaReto/contenido/JugarYa\n"
                            "until-scene Game1Carton 10\n"
                            "until-scene Isla1_3D 200\nwait 2\n"
                            // Back from a match, the daily bonus greets the player: not today.
                            "tap HomeIsland/ventanaDaily/panel/cerrar\nwait 0.5\n"
                            "tap HomeIsland/barraInferior/amigosButton\n"
                            "until-scene Social 10\nwait 2\n"
                            "tap scrollViewFriends/contentScrollViewFriends/" +
                                rowA +
                                "/verResultadosButton\nwait 1\n"
                                "screenshot social-challenge-result\n"
                                "tap VentanaResultadosRetos/panel/aceptar\n"
                                "tap tabs/tabRegalos\nwait 0.5\n"
                                "tap scrollViewRewards/SolicitudesRecibidas\nwait 0.5\n"
                                "screenshot social-present-collect\n"
                                "tap scrollViewRewards/contentScrollViewRewardsRecibir/" +
                                rowA +
                                "/recibirRegaloButton\nwait 1\n"
                                "screenshot social-present-collected\nwait 1\n"),
                     "b_accept", false);

    // The same ball sequence on both sides.
    const std::vector<int> ballsA = Balls(a), ballsB = Balls(b);
    // Requires a real sequence from A, so that the comparison does not rest on a handful of balls.
    ASSERT_GT(ballsA.size(), 10u);
    // The two matches may end after a different number of balls, so only the shared beginning is
    // compared: with 30 and 42 balls, the first 30 must agree.
    const size_t n = std::min(ballsA.size(), ballsB.size());
    EXPECT_TRUE(std::equal(ballsA.begin(), ballsA.begin() + n, ballsB.begin()));

    EXPECT_GE(Scalar("SELECT challenged_points FROM challenges"), 0);
    EXPECT_EQ(Scalar("SELECT challenged_seen FROM challenges"), 1);
    EXPECT_EQ(Scalar("SELECT collected FROM presents"), 1);
    // Collecting must leave one ledger entry, not just set the flag on the present.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'present'"), 1);
    // A's bot daubed, B let the match run untouched: A won, and is paid once.
    EXPECT_GT(Scalar("SELECT challenger_points FROM challenges"),
              Scalar("SELECT challenged_points FROM challenges"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'challenge_prize'"), 1);
    EXPECT_EQ(Scalar("SELECT account_id FROM ledger WHERE kind = 'challenge_prize'"), std::stoll(idA));

    // C plays too, and is one of A's friends on the social network (the stand-in's first friend).
    Play("deviceC", ScriptPath("first_match.script"), "c_first", false);
    // The highest id is now C's. The ids of A and B were read into strings earlier, so they still
    // hold.
    const std::string idC = std::to_string(Scalar("SELECT MAX(id) FROM accounts"));
    // A file that cannot be read or parsed gives a discarded value rather than an exception, and
    // the assertion below then stops the test.
    const Json perfilA =
        Json::parse(std::ifstream(scratch.File("deviceA") + "/social_profile.json"), nullptr, false);
    ASSERT_TRUE(perfilA.is_object());
    const std::string redC = perfilA["friends"][0]["id"].get<std::string>();
    // Gives C's account the id of the first friend in A's profile, so the server can tie that
    // friend to an account. It has to happen before A's next run, which signs in to the network.
    Exec(serverProcess->DatabasePath(), "UPDATE accounts SET facebook_id = '" + redC + "' WHERE id = " + idC);

    // A sees the result too, once.
    Play("deviceA",
         Script("a_result",
                "until-scene Isla1_3D 30\nwait 2\n"
                "tap HomeIsland/barraInferior/amigosButton\n"
                "until-scene Social 10\nwait 2\n"
                "tap scrollViewFriends/contentScrollViewFriends/" +
                    rowB +
                    "/verResultadosButton\nwait 1\n"
                    "tap VentanaResultadosRetos/panel/aceptar\n"
                    // Signed in to the social network: its friends come with their pictures.
                    "tap scrollViewFriends/facebookButton1\nwait 3\n"
                    "screenshot social-network-friends\n"
                    // B from the server, C from the social network, each with a present to send.
                    "tap tabs/tabRegalos\nwait 1\n"
                    "screenshot social-network-presents\n"),
         "a_result", false);

    EXPECT_EQ(Scalar("SELECT challenger_seen FROM challenges"), 1);
    // The same walk in another language, ending with a present to C. C's row is named amigo_red
    // plus the network's id, unlike B's row, which carries the account id.
    Play("deviceA",
         Script("a_german",
                "set-pref string language German\n"
                "until-scene Isla1_3D 30\nwait 2\n"
                "tap HomeIsland/barraInferior/amigosButton\n"
                "until-scene Social 10\nwait 2\n"
                "tap scrollViewFriends/facebookButton1\nwait 3\n"
                "screenshot social-network-friends-german\n"
                "tap tabs/tabRegalos\nwait 1\n"
                "screenshot social-network-presents-german\n"
                "tap scrollViewRewards/contentScrollViewRewardsEnviar/Content/amigo_red" +
                    redC +
                    "/enviarRegaloButton\nwait 1\n"
                    "tap VentanaEnviarRegalos/panel/boton1\nwait 2\n"),
         "a_german", false);
    // The tapped row knew C by the network's id, while this looks for the account id, so it also
    // checks that one was resolved to the other.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM presents WHERE receiver_id = " + idC), 1)
        << "the present to a friend from the social network reaches the server";

    // The comparison adds 1 for a .png and 0 for other files, so anything else in the directory is
    // not counted.
    size_t pictures = 0;
    for (const auto& f : std::filesystem::directory_iterator(scratch.File("deviceA") + "/fotosAmigos"))
        pictures += f.path().extension() == ".png";
    EXPECT_EQ(pictures, 4u) << "the social network stand-in's three friends and the player's own";

    // Every account's books balance.
    for (const std::string& id : {idA, idB, idC}) {
        // Holds only if every change, the starting balance included, has a ledger entry: entries
        // of 500 and -200 must leave 300 coins.
        EXPECT_EQ(Scalar("SELECT coins FROM accounts WHERE id = " + id),
                  Scalar("SELECT SUM(coins) FROM ledger WHERE account_id = " + id));
        EXPECT_EQ(Scalar("SELECT gems FROM accounts WHERE id = " + id),
                  Scalar("SELECT SUM(gems) FROM ledger WHERE account_id = " + id));
    }
}

}  // namespace
}  // namespace e2e
