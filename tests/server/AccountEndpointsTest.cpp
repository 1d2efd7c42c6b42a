/*
 * Drives a game server over HTTP through the shared fixture and checks the statuses and JSON
 * bodies of configuration, sign-in, sessions, casino unlocking, name changes and small one-way
 * posts. Most tests sign a device up, keep the returned Player as its identity and pass it to
 * later requests, so each step builds on the account state left by the one before. Balances and
 * open casinos accumulate within a test, which makes the order of its requests part of what is
 * checked. The version comparison is called directly and needs no server.
 */
#include "ServerFixture.h"
#include "server/AccountHandlers.h"

namespace lm::server::test {

using AccountEndpoints = ServerFixture;

TEST_F(AccountEndpoints, AddressAndConfigurationCarryWhatStartUpReads) {
    const Reply url = Get(Player{"d", "", ""}, "/config/url");
    ASSERT_EQ(url.status, 200);
    EXPECT_EQ(url.body["link"], "http://127.0.0.1:" + std::to_string(port_));
    EXPECT_EQ(url.body["obsolete"], "0");
    EXPECT_TRUE(url.body.contains("store_url"));

    const Reply config = Get(Player{"d", "", ""}, "/config?cards=0&casino_id=0");
    ASSERT_EQ(config.status, 200);
    const json& ads = config.body["ads"];
    // Ends the test when there are fewer than four entries, because the loop and the [3] lookup
    // below index a const array, where a missing element is not checked for.
    ASSERT_GE(ads["free_coins"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ads["free_coins"][i]["name"].is_string());
        EXPECT_TRUE(ads["free_coins"][i]["active"].is_boolean());
    }
    EXPECT_TRUE(ads["free_coins"][3]["coins"].is_number_integer());
    EXPECT_TRUE(ads["free_booster_uses"][0]["name"].is_string());
    EXPECT_TRUE(ads["free_gems"][0]["name"].is_string());
    EXPECT_EQ(ads["daily_video_rewards"].size(), 4u);
    ASSERT_EQ(config.body["chests"].size(), 3u);
    for (const char* key :
         {"gem_price", "common_boosters", "epic_boosters", "legendary_boosters", "booster_uses"}) {
        EXPECT_TRUE(config.body["chests"][0][key].is_number_integer()) << key;
    }
    EXPECT_TRUE(config.body["gem_shop_items"][0].contains("id"));
    EXPECT_EQ(config.body["challenge_prizes"].size(), 4u);
    EXPECT_EQ(config.body["presents"].size(), 2u);
    EXPECT_EQ(config.body["config"]["social"]["show_social_section"], "1");
    EXPECT_FALSE(config.body["ads"]["free_coins"][0].contains("daily_limit"));  // server-only rules stay home
}

TEST(AccountVersions, ObsoleteFlagComparesDottedNumbers) {
    EXPECT_EQ(AccountHandlers::ObsoleteFlag("1.2.0", "1.3", "2.0"), "1");
    // Compared number by number, 10 is above 3, so 1.10 is past 1.3 but still below 2.0 and gives
    // 2. Compared as text it would sort before 1.3 and give 1.
    EXPECT_EQ(AccountHandlers::ObsoleteFlag("1.10", "1.3", "2.0"), "2");
    // A third part of zero leaves 2.0.0 level with 2.0, so nothing is flagged.
    EXPECT_EQ(AccountHandlers::ObsoleteFlag("2.0.0", "1.3", "2.0"), "0");
}

TEST_F(AccountEndpoints, UnknownDeviceIs400ThenAGuestAccountSignsIn) {
    Player guest{"device-1", "", ""};
    // Login does not create accounts: until SignUp has run, the same device is refused and the
    // body names the reason.
    const Reply unknown = Post(guest, "/user/login", {{"uuid", guest.device}});
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.body["error"], "unknown_device");

    guest = SignUp("device-1");
    // Sent without a session or an id, so the device alone must lead back to the account that
    // SignUp made.
    const Reply login = Post(Player{guest.device, "", ""}, "/user/login", {{"uuid", guest.device}});
    ASSERT_EQ(login.status, 200);
    const json& user = login.body["user"];
    EXPECT_EQ(user["id"], guest.id);
    EXPECT_NE(user["name"].get<std::string>().find("user"), std::string::npos);
    for (const char* key : {"coins", "gems", "test_group", "booster_uses"})
        EXPECT_TRUE(user[key].is_number_integer());
    EXPECT_EQ(user["friend_code"].get<std::string>().size(), 7u);
    EXPECT_EQ(user["boosters"].size(), 9u);
    // Its issue stamp (16 hex digits), then 128 random bits.
    EXPECT_EQ(login.body["session"].get<std::string>().size(), 48u);
    // Each of the two sign-ins hands out its own session; login does not repeat the one from
    // registration.
    EXPECT_NE(login.body["session"], guest.session);
    EXPECT_TRUE(login.body["show_roulette"].is_boolean());
    EXPECT_EQ(login.body["daily_bonus"]["day"], 1);
    EXPECT_EQ(login.body["daily_video_reward"]["next_reward"]["id"], 1);
    EXPECT_EQ(login.body["daily_video_reward"]["blocked_until"], 0);
    EXPECT_EQ(login.body["daily_match_timer"], 0);

    // Registering the same device again keeps its one account.
    EXPECT_EQ(SignUp("device-1").id, guest.id);
}

TEST_F(AccountEndpoints, ExpiredOrUnknownSessionsAnswer418) {
    Player p = SignUp("device-2");
    // The device has an account, so the two refusals that follow are about the session: one that
    // was not issued, then none at all.
    Player stranger{"device-2", "00000000000000000000000000000000", ""};
    EXPECT_EQ(Get(stranger, "/island").status, 418);
    EXPECT_EQ(Get(Player{"device-2", "", ""}, "/island").status, 418);
    // Moves the fixture's clock on by 604,801 seconds, one second past seven days, so the session
    // from SignUp runs out without any waiting.
    now_ += 7 * 24 * 3600 + 1;
    const Reply expired = Post(p, "/casino/unlock", {{"casino_id", "2"}});
    EXPECT_EQ(expired.status, 418);
    EXPECT_EQ(expired.body["error"], "session_expired");
    // Login works without a live session, so it can replace the expired one before the balance is
    // read.
    p.session = Post(Player{p.device, "", ""}, "/user/login", {{"uuid", p.device}}).body["session"];
    EXPECT_EQ(Coins(p), 1500);  // the refused unlock charged nothing
}

TEST_F(AccountEndpoints, CasinosUnlockInOrderForCoins) {
    Player p = SignUp("device-3");
    // Casino 3 costs 1000 and a new account holds 1500, so this 409 comes from the order of the
    // casinos and not from the price.
    const Reply skip = Post(p, "/casino/unlock", {{"casino_id", "3"}});
    EXPECT_EQ(skip.status, 409);
    const Reply unlock = Post(p, "/casino/unlock", {{"casino_id", "2"}});
    ASSERT_EQ(unlock.status, 200);
    EXPECT_EQ(unlock.body["user"]["coins"], 1300);  // 500 charged, the 300-coin reward paid
    EXPECT_EQ(unlock.body["islands"].size(), 3u);
    EXPECT_EQ(unlock.body["islands"][0]["casinos"][1]["reward_amount"], "300");
    EXPECT_EQ(unlock.body["islands"][0]["casinos"][1]["reward_type"], 1);
    EXPECT_FALSE(unlock.body["islands"][0]["casinos"][0].contains("reward_amount"));
    EXPECT_EQ(unlock.body["islands"][0]["casinos"][1]["unlocked"], true);
    EXPECT_EQ(unlock.body["islands"][0]["casinos"][2]["unlocked"], false);
    // Opening a casino twice is a conflict and must cost nothing: the next unlock starts from
    // 1300, and 1300 - 1000 leaves the 300 checked below.
    EXPECT_EQ(Post(p, "/casino/unlock", {{"casino_id", "2"}}).status, 409);
    const Reply poor = Post(p, "/casino/unlock", {{"casino_id", "3"}});  // 1000 needed, 1300 held: fine
    ASSERT_EQ(poor.status, 200);
    EXPECT_EQ(poor.body["user"]["coins"], 300);
    EXPECT_EQ(poor.body["user"]["gems"], 40);  // the casino's 10-gem reward
    EXPECT_EQ(Get(p, "/island?cards=1&casino_id=1").status, 200);
    // Reads the gems back through a separate request, which shows that the reward was stored and
    // not just written into the unlock's reply.
    const Reply login = Post(Player{p.device, "", ""}, "/user/login", {{"uuid", p.device}});
    EXPECT_EQ(login.body["user"]["gems"], 40);  // the casino's 10-gem reward
    // Casino 3 is open now, so the order allows casino 4, and the 300 coins left are what fails:
    // 402 here, not 409.
    const Reply broke = Post(p, "/casino/unlock", {{"casino_id", "4"}});
    EXPECT_EQ(broke.status, 402);
    EXPECT_EQ(broke.body["error"], "not_enough_coins");
    const Reply islands = Get(p, "/island?cards=1&casino_id=1");
    EXPECT_EQ(islands.body[0]["casinos"][3]["unlocked"], false);
    EXPECT_EQ(islands.body[0]["casinos"][0]["match_config_items"][2]["coins_to_play"], 150);
    // The map's text is shared by players with the same casinos open, and agrees with its JSON form.
    EXPECT_EQ(islands.body, poor.body["islands"]);
    // A fresh account asks for the map after a player with more casinos open, then that player
    // asks again. Serving either one the other's shared text would fail one of these checks.
    const Player newcomer = SignUp("device-3-newcomer");
    EXPECT_EQ(Get(newcomer, "/island").body[0]["casinos"][1]["unlocked"], false);
    EXPECT_EQ(Get(p, "/island").body[0]["casinos"][2]["unlocked"], true);
}

TEST_F(AccountEndpoints, NamesAndGroupsChangeThroughPut) {
    Player p = SignUp("device-4");
    // Sends the body exactly as written, so percent escapes, broken bytes and an empty value reach
    // the server unaltered.
    auto put = [&](const std::string& body) {
        return Read(client_->Put("/user", Identity(p), body, "application/x-www-form-urlencoded"));
    };
    EXPECT_EQ(put("name=Ana%20Mar%C3%ADa").status, 200);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the final a would become part of \xAD.
    EXPECT_EQ(User(p)["name"],
              "Ana Mar\xC3\xAD"
              "a");
    EXPECT_EQ(put("test_group=12").status, 200);
    EXPECT_EQ(User(p)["test_group"], 12);
    // The bytes FF and FE cannot occur in UTF-8, so the name is refused after decoding.
    EXPECT_EQ(put("name=%FF%FE").status, 422);
    EXPECT_EQ(put("name=").status, 422);
    const std::string sqlish = "x'); DROP TABLE accounts;--";
    // The first 20 characters, x'); DROP TABLE acco, still hold the quote and the semicolon.
    // Reading them back unchanged shows that they were stored as plain data.
    EXPECT_EQ(put("name=" + httplib::detail::encode_query_param(sqlish.substr(0, 20))).status, 200);
    EXPECT_EQ(User(p)["name"], sqlish.substr(0, 20));
    const Reply facebook =
        Post(p, "/user/register/facebook", {{"name", "Ana"}, {"facebook_id", "1234"}, {"uuid", p.device}});
    ASSERT_EQ(facebook.status, 200);
    EXPECT_EQ(facebook.body["user"]["name"], "Ana");
}

TEST_F(AccountEndpoints, FireAndForgetPostsAreStored) {
    Player p = SignUp("device-5");
    EXPECT_EQ(Post(p, "/device/token", {{"type", "1"}, {"token", "abc"}, {"uuid", p.device}}).status, 200);
    EXPECT_EQ(Post(p, "/metric", {{"name", "open"}, {"uuid", p.device}}).status, 200);
    // No account was made for this device and no session is sent; this endpoint accepts the post
    // all the same.
    EXPECT_EQ(Post(Player{"d", "", ""}, "/metric/no-user", {{"name", "first_open"}, {"uuid", "d"}}).status,
              200);
    EXPECT_EQ(Post(p, "/user/daily-match-played", {{"uuid", p.device}}).status, 200);
    const Reply login = Post(Player{p.device, "", ""}, "/user/login", {{"uuid", p.device}});
    // A new account's first login reports 0 here, so a positive timer shows that the daily-match
    // post was kept.
    EXPECT_GT(login.body["daily_match_timer"].get<int64_t>(), 0);
    EXPECT_EQ(Get(p, "/healthz").body["status"], "ok");
}

}  // namespace lm::server::test
