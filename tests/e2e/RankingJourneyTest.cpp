// A ranking week from the player's side: a won match and the player's own row on the rankings, the
// server's clock past the week's end, the prize pop-up on the next start with the balances including
// the prize, and the daily missions moving from day 1 to day 2 on the day after.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "E2eHarness.h"

namespace e2e {
namespace {

std::string LocalDate(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class RankingJourney : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ServerProcess>(scratch.Path());
        ASSERT_TRUE(server->Started()) << "lumora-server did not start";
        const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS");
        shots = keep && *keep ? keep : scratch.File("shots");
        std::filesystem::create_directories(shots);
    }

    GameRun Play(const std::string& script, const std::string& name) {
        GameOptions o;
        o.script = script;
        o.server = server->Url();
        o.dataDir = scratch.File("device");
        o.workDir = scratch.Path();
        o.screenshots = shots;
        if (const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS"); keep && *keep)
            o.screenshotSize = "720x1280";
        o.boundSeconds = 120;
        GameRun run = RunGame(o, name);
        EXPECT_FALSE(run.child.timedOut) << name << " hung";
        EXPECT_EQ(run.child.status, 0) << name << ": " << run.stderrText;
        return run;
    }

    // The same database served again with its clock moved on by `seconds`.
    void RestartServerLater(long long seconds) {
        server->Stop();
        // The next server announces its port in a fresh file.
        std::filesystem::remove(scratch.File("server.out"));
        server = std::make_unique<ServerProcess>(
            scratch.Path(), "", std::vector<std::string>{"--clock-offset", std::to_string(seconds)});
        ASSERT_TRUE(server->Started()) << "lumora-server did not start again";
    }

    void ExpectBooksBalance() const {
        Database db(server->DatabasePath());
        for (const char* column : {"coins", "gems", "booster_uses"})
            EXPECT_EQ(db.Scalar(std::string("SELECT ") + column + " FROM accounts"),
                      db.Scalar(std::string("SELECT SUM(") + column + ") FROM ledger"))
                << column;
    }

    ScratchDir scratch;
    std::unique_ptr<ServerProcess> server;
    std::string shots;
};

TEST_F(RankingJourney, AWonWeekPaysItsPrizeOnTheNextStartAndTheMissionsMoveToDayTwo) {
    // The guided first match is won; its win panel leads to the rankings, where the player leads.
    GameRun won = Play(ScriptPath("ranking_after_win.script"), "won");
    ASSERT_FALSE(won.Events("tree").empty());
    const std::string row = "Ranking/contenido/panelSemanal/usuarioMundo/";
    EXPECT_EQ(won.TreeText(0, row + "posicionHolder/posicion"), "1");
    EXPECT_TRUE(won.TreeActive(0, row + "posicionHolder/iconoPrimero"));
    EXPECT_TRUE(won.TreeActive(0, "Ranking/contenido/panelSemanal/jugarOtraVez"));
    long long weekStart = 0, points = 0, coinsBefore = 0;
    {
        Database db(server->DatabasePath());
        weekStart = db.Scalar("SELECT period_start FROM ranking_points WHERE kind = 1");
        points = db.Scalar("SELECT points FROM ranking_points WHERE kind = 1");
        coinsBefore = db.Scalar("SELECT coins FROM accounts");
    }
    ASSERT_GT(points, 0);
    EXPECT_EQ(won.TreeText(0, row + "puntosHolder/puntos"), std::to_string(points));

    // An hour past the week's end on the server's clock.
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    RestartServerLater(weekStart + 7 * 86400 + 3600 - now);
    GameRun prize = Play(ScriptPath("ranking_prize.script"), "prize");
    ASSERT_GE(prize.Events("tree").size(), 3u);
    const std::string popup = "Isla1_3D/HomeIsland/premiosRankingOverlay/panel/";
    EXPECT_TRUE(prize.TreeActive(0, popup + "posicion"));
    EXPECT_EQ(prize.TreeText(0, popup + "tituloRanking"), "Weekly ranking");
    EXPECT_TRUE(prize.TreeActive(1, popup + "premios"));
    Database db(server->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ranking_prizes WHERE kind = 1"), 1);
    const long long prizeCoins = db.Scalar("SELECT coins FROM ranking_prizes WHERE kind = 1");
    EXPECT_EQ(prizeCoins, 10000);  // the first place of the built-in weekly table
    const long long coins = db.Scalar("SELECT coins FROM accounts");
    EXPECT_GE(coins, coinsBefore + prizeCoins);
    // The bar shows the balance the server holds, prize included.
    EXPECT_EQ(prize.TreeText(1, "Isla1_3D/HomeIsland/barraSuperior/coinsUsuarioPill/coinsUsuario"),
              std::to_string(coins));
    ExpectBooksBalance();
    const std::string missions = "Isla1_3D/HomeIsland/ventanaMisiones/panel/";
    EXPECT_TRUE(prize.TreeActive(2, missions + "primerDia"));
    EXPECT_FALSE(prize.TreeActive(2, missions + "segundoDia"));

    // The next day, with day 1's three prizes collected: day 2's missions. The device's last login is
    // moved back a day, as a night would; the pop-up does not come back.
    const std::string nextDay = scratch.File("next_day.script");
    std::ofstream(nextDay) << "set-pref string LastLoginDate " << LocalDate(std::time(nullptr) - 86400)
                           << "\n"
                           << "set-pref int misionDiariaCompletada 3\n"
                           << "set-pref int yaPuedesDaily 0\n"  // the daily bonus has its own journey
                           << "set-pref int InvitarYaSacado 1\n"
                           << "until-scene Isla1_3D 30\n"
                           << "wait 3\n"
                           << "tap HomeIsland/misionesButton\n"
                           << "wait 0.5\n"
                           << "screenshot missions-day2\n"
                           << "dump-tree\n";
    GameRun day2 = Play(nextDay, "day2");
    ASSERT_FALSE(day2.Events("tree").empty());
    EXPECT_TRUE(day2.TreeActive(0, missions + "segundoDia"));
    EXPECT_FALSE(day2.TreeActive(0, missions + "primerDia"));
    EXPECT_TRUE(day2.TreeActive(0, missions + "bloque4"));
    EXPECT_FALSE(day2.TreeActive(0, "Isla1_3D/HomeIsland/premiosRankingOverlay"));
    Database after(server->DatabasePath());
    EXPECT_EQ(after.Scalar("SELECT COUNT(*) FROM ranking_prizes WHERE kind = 1"), 1);
}

}  // namespace
}  // namespace e2e
