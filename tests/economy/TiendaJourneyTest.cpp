// A new player's prizes end to end: `lumora --headless` against the reference server collects the daily
// bonus, spins the wheel, buys a chest with gems, exchanges gems for coins, watches the free-gems video and
// collects the daily chest's first reward; after each step the server's ledger and the screens agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../e2e/E2eHarness.h"

namespace e2e {
namespace {

// Plays the headless game several times against one server process and compares the requests it
// posted, the server's ledger and the texts of the dumped screens. Server, database and device
// directory are shared by the runs, so each continues from the account the last one left and their
// order matters. Field reads one value of a form body, or "" if it is absent: chest_id in
// "chest_id=1&x=2" gives "1". The "&" put in front lets the first field match and stops "id" from
// matching inside "chest_id".
std::string Field(const std::string& body, const std::string& name) {
    size_t at = ("&" + body).find("&" + name + "=");
    if (at == std::string::npos) return "";
    size_t start = at + name.size() + 1;
    return body.substr(start, body.find('&', start) - start);
}

class TiendaJourney : public ::testing::Test {
protected:
    void SetUp() override {
        // The server's own rules, with a new account holding the gems a chest costs.
        std::ifstream in(LUMORA_SERVER_RULES);
        Json rules = Json::parse(in);
        // 300 gems pay for chest 1 (120). The change goes into a copy in the scratch directory, so
        // the rules file itself stays as it is.
        rules["account"]["start_gems"] = 300;
        const std::string path = scratch.File("rules.json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server starts and reads it.
        std::ofstream(path) << rules.dump(2);
        serverProcess = std::make_unique<ServerProcess>(scratch.Path(), path);
        ASSERT_TRUE(serverProcess->Started()) << "lumora-server did not start";
        std::filesystem::create_directories(Shots());
    }
    std::string Shots() const {
        // A variable that is set but empty counts as unset, and the pictures then go to the
        // scratch directory.
        const char* keep = std::getenv("LUMORA_E2E_SCREENSHOTS");
        return keep && *keep ? keep : scratch.File("shots");
    }
    GameRun Play(const std::string& script, const std::string& name) {
        GameOptions o;
        o.script = script;
        o.server = serverProcess->Url();
        // Every run gets the same device directory, so what the game saved in one run is there in
        // the next.
        o.dataDir = scratch.File("device");
        o.workDir = scratch.Path();
        o.screenshots = Shots();
        o.screenshotSize = "720x1280";
        o.boundSeconds = 90;
        GameRun run = RunGame(o, name);
        // These checks do not stop the test: the run is returned even after a failure, and the
        // comparisons that follow still report.
        EXPECT_FALSE(run.child.timedOut) << name << " hung";
        EXPECT_EQ(run.child.status, 0) << name << ": " << run.stderrText;
        return run;
    }
    static std::string Ours(const std::string& name) {
        return std::string(LUMORA_TIENDA_SCRIPTS) + "/" + name;
    }
    // The database is opened anew for each query, so the answer reflects what the server has
    // written so far. The query has to give a single number.
    long long Sql(const std::string& q) const { return Database(serverProcess->DatabasePath()).Scalar(q); }
    Account Books() const { return Database(serverProcess->DatabasePath()).OnlyAccount(); }
    // The account's balances are the sums of its ledger.
    void ExpectBooksBalance() const {
        // No account is named because the database holds just one. The sums include negative rows
        // such as a chest's price, and they only match if the starting balance is booked in the
        // ledger as well.
        EXPECT_EQ(Sql("SELECT coins FROM accounts"), Sql("SELECT SUM(coins) FROM ledger"));
        EXPECT_EQ(Sql("SELECT gems FROM accounts"), Sql("SELECT SUM(gems) FROM ledger"));
        EXPECT_EQ(Sql("SELECT booster_uses FROM accounts"), Sql("SELECT SUM(booster_uses) FROM ledger"));
    }
    static std::vector<GameRun::Exchange> Posts(const GameRun& run, const std::string& path) {
        std::vector<GameRun::Exchange> out;
        // The exchanges keep the order in which they were made, and requests with another method
        // are left out even if the path is the same.
        for (const auto& x : run.Exchanges())
            if (x.method == "POST" && PathOf(x.url) == path) out.push_back(x);
        return out;
    }
    // The top bar of a screen in the `dump`-th tree dump.
    static std::string Bar(const GameRun& run, size_t dump, const std::string& screen,
                           const std::string& what) {
        // On an island screen the bar lies deeper in the tree:
        // "Isla1_3D/HomeIsland/barraSuperior/" against "Ruleta/barra/". Each value then sits in a
        // pill named after it, as in "coinsUsuarioPill/coinsUsuario".
        const std::string bar =
            screen.rfind("Isla", 0) == 0 ? screen + "/HomeIsland/barraSuperior/" : screen + "/barra/";
        return run.TreeText(dump, bar + what + "Pill/" + what);
    }
    // Members are destroyed in reverse order, so the server object goes before the directory it
    // works in. Swapping these two lines would break that.
    ScratchDir scratch;
    std::unique_ptr<ServerProcess> serverProcess;
};

TEST_F(TiendaJourney, TheLedgerAndTheScreensAgreeAtEveryStep) {
    // The first match creates the account's history; its coins are the base for the sums below.
    Play(ScriptPath("first_match.script"), "first");
    const long long coinsAfterMatch = Books().coins;

    // The daily bonus, then the wheel it leads to.
    GameRun daily = Play(Ours("daily_bonus.script"), "daily");
    // Exactly one request is demanded before its ledger row is read, since a second bonus would
    // make that row ambiguous.
    ASSERT_EQ(Posts(daily, "/daily-bonus/collect").size(), 1u);
    const long long bonus = Sql("SELECT coins FROM ledger WHERE kind = 'daily_bonus'");
    EXPECT_EQ(daily.TreeText(0, "Isla1_3D/HomeIsland/ventanaDaily/panel/normal/coins"),
              std::to_string(bonus));
    // The wheel opened with the bonus paid.
    EXPECT_EQ(Bar(daily, 1, "Ruleta", "coinsUsuario"), std::to_string(coinsAfterMatch + bonus));
    ASSERT_EQ(Posts(daily, "/roulette/prize").size(), 1u);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM ledger WHERE kind = 'roulette'"), 1);
    Account a = Books();
    // The dump number is the position of a dump in the script, so adding or removing one there
    // shifts the numbers used here. This one is taken back on the island, after the wheel.
    EXPECT_EQ(Bar(daily, 3, "Isla1_3D", "coinsUsuario"), std::to_string(a.coins));
    EXPECT_EQ(Bar(daily, 3, "Isla1_3D", "gemasUsuario"), std::to_string(a.gems));
    ExpectBooksBalance();

    // The shop: a chest, gems for coins, the free-gems video.
    const long long gemsBefore = a.gems;
    GameRun shop = Play(Ours("shop.script"), "shop");
    EXPECT_EQ(Bar(shop, 0, "TiendaBoosters", "gemasUsuario"), std::to_string(gemsBefore));
    ASSERT_EQ(Posts(shop, "/shop/chest/buy").size(), 1u);
    EXPECT_EQ(Field(Posts(shop, "/shop/chest/buy")[0].body, "chest_id"), "1");
    const long long chestCoins = Sql("SELECT coins FROM ledger WHERE kind = 'chest_content'");
    // Amounts are booked with their sign, so a price is negative.
    EXPECT_EQ(Sql("SELECT gems FROM ledger WHERE kind = 'chest_price'"), -120);
    EXPECT_EQ(shop.TreeText(1, "TiendaBoosters/revelacion/tarjetaCoins/coinsDadasText"),
              std::to_string(chestCoins) + " coins");
    // Dump 1 catches the reveal with its coins card up, and dump 2 the same screen after it was
    // closed.
    EXPECT_TRUE(shop.TreeActive(1, "TiendaBoosters/revelacion/tarjetaCoins"));
    EXPECT_FALSE(shop.TreeActive(2, "TiendaBoosters/revelacion"));
    EXPECT_EQ(Bar(shop, 2, "TiendaBoosters", "gemasUsuario"), std::to_string(gemsBefore - 120));
    EXPECT_EQ(Bar(shop, 2, "TiendaBoosters", "coinsUsuario"), std::to_string(a.coins + chestCoins));

    ASSERT_EQ(Posts(shop, "/shop/gems/buy").size(), 1u);
    const long long exchangeCoins = Sql("SELECT coins FROM ledger WHERE kind = 'gem_exchange'");
    // Gems spent are booked as a negative amount, which is why the sums below add this value.
    const long long exchangeGems = Sql("SELECT gems FROM ledger WHERE kind = 'gem_exchange'");
    EXPECT_EQ(Bar(shop, 3, "TiendaBoosters", "coinsUsuario"),
              std::to_string(a.coins + chestCoins + exchangeCoins));
    EXPECT_EQ(Bar(shop, 3, "TiendaBoosters", "gemasUsuario"),
              std::to_string(gemsBefore - 120 + exchangeGems));

    EXPECT_EQ(Posts(shop, "/ad/collect").size(), 1u);
    const long long freeGems = Sql("SELECT gems FROM ledger WHERE kind = 'ad_free_gems'");
    // The amount is left to the server's rules; it only has to be more than nothing.
    EXPECT_GT(freeGems, 0);
    a = Books();
    // Every change of the visit in one sum: the chest's price, the exchange and the video. A
    // reward paid twice or an unbooked charge would show here.
    EXPECT_EQ(a.gems, gemsBefore - 120 + exchangeGems + freeGems);
    EXPECT_EQ(Bar(shop, 4, "TiendaBoosters", "gemasUsuario"), std::to_string(a.gems));
    EXPECT_EQ(Bar(shop, 4, "TiendaBoosters", "coinsUsuario"), std::to_string(a.coins));
    EXPECT_EQ(Bar(shop, 4, "TiendaBoosters", "usosBooster"), std::to_string(a.boosterUses));
    ExpectBooksBalance();

    // The daily chest's first reward.
    GameRun chest = Play(Ours("daily_chest.script"), "chest");
    EXPECT_TRUE(chest.TreeActive(0, "Isla1_3D/HomeIsland/dailyChestScreen"));
    // One reward means one request. Its ledger row is counted below as well, so a request answered
    // without a booking would fail.
    ASSERT_EQ(Posts(chest, "/ad/daily/collect").size(), 1u);
    EXPECT_EQ(Field(Posts(chest, "/ad/daily/collect")[0].body, "reward_id"), "1");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM ledger WHERE kind = 'daily_video'"), 1);
    EXPECT_TRUE(chest.TreeActive(1, "Isla1_3D/HomeIsland/afterAdScreen"));
    a = Books();
    // The bar behind the screen shown after the video must already hold the new balance.
    EXPECT_EQ(Bar(chest, 1, "Isla1_3D", "coinsUsuario"), std::to_string(a.coins));
    ExpectBooksBalance();
}

}  // namespace
}  // namespace e2e
