// The profile, configuration and island replies; the refresh table; booster counters; casino accessors.
#include "BackendFixture.h"

using lm::Json;

class ProfileTest : public BackendTest {};

TEST_F(ProfileTest, ProfileReplyFillsTheAccount) {
    Services& s = Start();
    s.LoginCB(Json::parse(Profile("tok-5", "Nora")));
    EXPECT_EQ(s.Client().Session(), "tok-5");
    EXPECT_EQ(s.Profile().user, "Nora");
    EXPECT_EQ(s.Profile().id, "42");
    EXPECT_EQ(s.Wallet().userCoins, 100);
    EXPECT_EQ(s.Wallet().usergems, 7);  // digits in a string read as a number
    EXPECT_EQ(s.Profile().test_group, 11);
    EXPECT_EQ(s.Profile().friend_code, "FC42");
    EXPECT_TRUE(s.Profile().show_roulette);  // "TRUE" in any case
    EXPECT_TRUE(s.Profile().dailyBonusActive);
    EXPECT_EQ(pref::marcador.Get(), 1);
    EXPECT_EQ(s.Profile().coinsDaily, 50);
    EXPECT_EQ(s.Profile().diaDaily, 2);
    EXPECT_EQ(s.Boosters().usosBooster, 3);
    EXPECT_EQ(s.Boosters().usosBolaDeOro, 2);
    EXPECT_EQ(s.Boosters().usosRecargaAutomatica, 4);
    EXPECT_EQ(s.Boosters().boosters.size(), 2u);
    EXPECT_EQ(s.Profile().nextRewardID, 2);
    EXPECT_EQ(s.Profile().nextRewardType, 1);
    EXPECT_EQ(s.Profile().nextRewardAmount, 30);
    EXPECT_EQ(s.Profile().dailyGameTimer, -5);
    EXPECT_TRUE(s.Profile().dailyNotDone);
    EXPECT_TRUE(s.Flags().loginOk);

    // A second sign-in with an empty next_reward has to clear the id, type and amount left by the
    // first. The daily video reply treats the same empty object differently and keeps the type and
    // amount.
    Json reply = Json::parse(Profile());
    reply["daily_bonus"] = false;
    reply["daily_video_reward"] = {{"next_reward", Json::object()}, {"blocked_until", 90}};
    s.LoginCB(reply);
    EXPECT_FALSE(s.Profile().dailyBonusActive);
    EXPECT_EQ(s.Profile().nextRewardID, 0);
    EXPECT_EQ(s.Profile().nextRewardType, 0);
    EXPECT_EQ(s.Profile().nextRewardAmount, 0);
    EXPECT_EQ(s.Profile().blocked_until, 90);
}

// LoginCB writes each field as it reads it and undoes nothing when it throws. Here loginOk and the
// coins come before the gems and are kept, while test_group comes after them and stays at 3.
TEST_F(ProfileTest, AStrictFieldThatFailsStopsTheHandlerThereKeepingEarlierFields) {
    Services& s = Start();
    s.StateForTests().wallet.usergems = 9;
    s.StateForTests().profile.test_group = 3;
    Json reply = Json::parse(Profile());
    // Digits in a string would be accepted, as the "7" in the normal profile is; a word is not.
    reply["user"]["gems"] = "seven";
    EXPECT_THROW(s.LoginCB(reply), lm::JsonError);
    EXPECT_TRUE(s.Flags().loginOk);
    EXPECT_EQ(s.Wallet().userCoins, 100);
    EXPECT_EQ(s.Wallet().usergems, 9);
    EXPECT_EQ(s.Profile().test_group, 3);
    EXPECT_FALSE(pref::Tutorial1.Exists());  // nothing after the failing field ran
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("GET", "/island"), 0u);

    // The same through the network: the failure is logged and the game goes on.
    server.On("POST", "/user/login", 200, reply.dump());
    lm::LogCapture log;
    s.Login(true);
    ASSERT_TRUE(Settle());
    // The logged text names the path of the field that failed, which tells this error from any
    // other in the log.
    EXPECT_TRUE(log.Contains("user.gems"));
    EXPECT_EQ(server.Count("GET", "/island"), 0u);
}

TEST_F(ProfileTest, ConfigurationAndIslandRepliesStopAtTheirStrictFields) {
    Services& s = Start();
    // The entries of free_coins are told apart by position: the third is the shop's and the fourth
    // the daily one. The fourth has no "active", and reading stops right there: its name is
    // stored, but its 5 coins are not.
    Json config = Json::parse(R"({"ads":{"free_coins":[{"name":"h","active":true},{"name":"l","active":false},
        {"name":"s","active":true},{"name":"d","coins":5}],"free_booster_uses":[{"name":"b"}]}})");
    EXPECT_THROW(s.GetConfigCB(config), lm::JsonError);
    EXPECT_FALSE(s.Flags().getConfigOk);  // asked for again on the loading screen's retry
    EXPECT_EQ(s.Remote().placementShop, "s");
    EXPECT_EQ(s.Remote().placementDaily, "d");
    EXPECT_FALSE(s.Remote().dailyActive);
    EXPECT_EQ(s.Remote().coinsDailyVideo, 0);
    EXPECT_EQ(s.Remote().placementBoosters, "");
    ASSERT_TRUE(Settle());
    // The sign-in follows only from a configuration that was read to the end.
    EXPECT_EQ(server.Count("POST", "/user/login"), 0u);

    Json islands = Json::parse(Islands(7));
    // Spoils only the third island, so the first two lists are filled and the third stays empty,
    // with islaOk still down.
    islands[2]["id"] = "three";
    EXPECT_THROW(s.GetIslandCB(islands), lm::JsonError);
    EXPECT_EQ(s.Casinos().casinos.size(), 5u);
    EXPECT_EQ(s.Casinos().casinos2.size(), 5u);
    EXPECT_TRUE(s.Casinos().casinos3.empty());
    EXPECT_FALSE(s.Flags().islaOk);
    for (const char* bad : {R"([])", R"({"a":1})", R"([{"id":1,"casinos":[]},{"id":2},{"id":3}])"})
        EXPECT_THROW(s.GetIslandCB(Json::parse(bad)), lm::JsonError) << bad;
    EXPECT_FALSE(s.Flags().islaOk);
}

// Every handler gets the same user block, and the four flags of its row say which parts it copies
// into the state. For "video coins" the reply holds 22 gems, but the wallet must stay at 2.
TEST_F(ProfileTest, RefreshTableRowByRow) {
    Services& s = Start();
    s.GetIslandCB(Json::parse(Islands(3)));
    const Json user =
        Json::parse(R"({"coins":11,"gems":22,"boosters":[{"id":1,"uses":44}],"booster_uses":33})");
    const Json ranking = Json::parse(R"({"type":2,"subtype":1,"ranking":[],"user_ranking":{}})");
    struct Row {
        const char* reply;
        std::function<void(const Json&)> handle;
        // Fields the handler reads besides "user", which the loop adds to every reply.
        Json extra;
        bool coins, gems, boosterList, uses;
    };
    // The chest row carries 5 booster uses of its own, yet 33 is expected and not 38: the totals
    // in the user block are taken as they are, with nothing added.
    const Row rows[] = {
        {"score", [&](const Json& r) { s.SendScoreCB(r); }, Json::object(), true, true, true, true},
        {"ranking",
         [&](const Json& r) { s.RankingHomeCB(r); },
         {{"rankings", {ranking, ranking}}},
         true,
         true,
         true,
         true},
        {"chest",
         [&](const Json& r) { s.CompraCajaCB(r); },
         {{"chest", {{"coins", 0}, {"gems", 0}, {"booster_uses", 5}}}},
         true,
         true,
         true,
         true},
        {"mission", [&](const Json& r) { s.RecogerMisionCB(r); }, Json::object(), true, true, true, true},
        {"roulette", [&](const Json& r) { s.SendRuletaCB(r); }, Json::object(), true, true, true, true},
        {"daily video",
         [&](const Json& r) { s.SendChestRewardsCB(r); },
         {{"daily_video_reward",
           {{"blocked_until", 9}, {"next_reward", {{"id", 3}, {"type", 2}, {"amount", 7}}}}}},
         true,
         true,
         true,
         true},
        {"video coins", [&](const Json& r) { s.GetFreeCoinsCB(r); }, Json::object(), true, false, false,
         true},
        {"video gems", [&](const Json& r) { s.GetFreeGemsCB(r); }, Json::object(), true, true, false, true},
        {"coins for gems", [&](const Json& r) { s.PostComprarCoinsPorGemasCB(r); }, Json::object(), true,
         true, false, true},
        {"daily bonus", [&](const Json& r) { s.GetDailyRewardSinVideoCB(r); }, Json::object(), true, true,
         false, false},
        {"casino unlock",
         [&](const Json& r) { s.CompraCasinoCB(r); },
         {{"islands", Json::parse(Islands(4))}},
         true,
         false,
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        // The starting values 1, 2, 3 and 4 differ from the 11, 22, 33 and 44 of the reply, so a
        // part that was left alone can be told from one that was copied.
        s.StateForTests().wallet.userCoins = 1;
        s.StateForTests().wallet.usergems = 2;
        s.StateForTests().boosters.usosBooster = 3;
        s.StateForTests().boosters.usosBolaDeOro = 4;
        s.StateForTests().boosters.boosters = Json::array();
        Json reply = row.extra;
        reply["user"] = user;
        row.handle(reply);
        EXPECT_EQ(s.Wallet().userCoins, row.coins ? 11 : 1);
        EXPECT_EQ(s.Wallet().usergems, row.gems ? 22 : 2);
        EXPECT_EQ(s.Boosters().usosBolaDeOro, row.boosterList ? 44 : 4);
        EXPECT_EQ(s.Boosters().boosters.size(), row.boosterList ? 1u : 0u);
        EXPECT_EQ(s.Boosters().usosBooster, row.uses ? 33 : 3);
    }
    // What the rows also wrote.
    EXPECT_FALSE(s.Flags().esperandoRespuestaRuleta);
    // Written by the daily video row; the rows after it carry no daily_video_reward, so the values
    // are still there.
    EXPECT_EQ(s.Profile().blocked_until, 9);
    EXPECT_EQ(s.Profile().nextRewardID, 3);
    pref::Tutorial1.Set(1);
    // The casino unlock row brought new islands with its reply, which moves the last unlocked
    // casino from 3 to 4.
    EXPECT_EQ(s.GetUltimoCasinoDesbloquedado(), 4);
    Frame();
}

TEST_F(ProfileTest, BoosterCounters) {
    Services& s = Start();
    s.StateForTests().boosters.usosDoblePuntos = 8;
    // Only ids 1 to 9 have a counter, so 12 and 0 are skipped without an error. Ids and uses may
    // both be digits in a string.
    s.AsignaBoosters(
        Json::parse(R"([{"id":12,"uses":5},{"id":0,"uses":5},{"id":1,"uses":"6"},{"id":"7","uses":2}])"));
    EXPECT_EQ(s.Boosters().usosBolaDeOro, 6);
    EXPECT_EQ(s.Boosters().usosBolaDeOroDoble, 2);
    EXPECT_EQ(s.Boosters().usosDoblePuntos, 8);  // id 3 absent: kept
    int total = 0;
    for (int code = 1; code <= 9; ++code)
        total += *s.UsosDeBooster(code);
    // 6 from id 1, 2 from id 7 and the 8 kept for id 3. Had either unknown id landed in a counter,
    // the sum would be 5 higher.
    EXPECT_EQ(total, 16);
    // A code without a counter gives a null pointer, so a caller has to check before
    // dereferencing.
    EXPECT_EQ(s.UsosDeBooster(10), nullptr);
    EXPECT_THROW(s.AsignaBoosters(Json::parse(R"([{"id":2,"uses":"many"}])")), lm::JsonError);
    EXPECT_EQ(s.DameUsosBoosterGenerales(), s.Boosters().usosBooster);
}

TEST_F(ProfileTest, DailyVideoReplyWithoutANextRewardMarksTheSeriesUsedUp) {
    Services& s = Start();
    s.StateForTests().profile.nextRewardType = 2;
    s.StateForTests().profile.nextRewardAmount = 40;
    s.SendChestRewardsCB(Json::parse(R"({"user":{"coins":1,"gems":2,"boosters":[],"booster_uses":3},
        "daily_video_reward":{"blocked_until":3600,"next_reward":{}}})"));
    // An empty next_reward sets the id to 5 as the mark of a finished series, and leaves the type
    // and amount as they were.
    EXPECT_EQ(s.Profile().nextRewardID, 5);
    EXPECT_EQ(s.Profile().nextRewardType, 2);
    EXPECT_EQ(s.Profile().nextRewardAmount, 40);
    EXPECT_EQ(s.Profile().blocked_until, 3600);
}

TEST_F(ProfileTest, CasinoAccessors) {
    Services& s = Start();
    EXPECT_EQ(s.GetUnlockCoins(5), 0);  // no island data yet
    EXPECT_EQ(s.GetNumeroDeCartonesPorCasino(5), 0);
    s.GetIslandCB(Json::parse(Islands(15)));
    // Casinos are numbered from 1 and held in three lists of five. Casino 7 is (7 - 1) / 5 = 1,
    // the second list, at (7 - 1) % 5 = 1; casino 15 is the last entry of the third.
    EXPECT_EQ(s.Casino(7), s.Casinos().casinos2[1]);
    EXPECT_EQ(s.Casino(15), s.Casinos().casinos3[4]);
    EXPECT_EQ(s.GetUnlockCoins(1), 1000);
    // Numbers outside 1 to 15 do not throw, but the fallback depends on the accessor:
    // GetUnlockCoins gives the 1000 of casino 1, while GetMatchConfig gives the entry of casino
    // 15.
    EXPECT_EQ(s.GetUnlockCoins(0), 1000);
    EXPECT_EQ(s.GetUnlockCoins(16), 1000);
    EXPECT_EQ(s.GetUnlockCoins(7), 7000);
    EXPECT_EQ(s.GetMatchConfig(15), s.GetMatchConfig(16));
    EXPECT_EQ(s.GetMatchConfig(15)[0]["coins_to_play"], 150);
    EXPECT_EQ(s.GetMatchConfig(0)[0]["coins_to_play"], 150);
    EXPECT_EQ(s.GetNumeroDeCartonesPorCasino(3), 3);
    EXPECT_EQ(s.GetMatchConfig(3)[2]["coins_to_play"], 90);  // the three-card prices

    // Loading the islands again replaces the earlier data, so casino 3 goes from three cards to
    // one.
    s.GetIslandCB(Json::parse(Islands(15, 1)));
    EXPECT_EQ(s.GetNumeroDeCartonesPorCasino(3), 1);
}
