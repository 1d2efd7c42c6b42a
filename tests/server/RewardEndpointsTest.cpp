/*
 * Checks over HTTP what the reward endpoints pay, how often they pay and how they refuse. A test
 * signs up its own player, posts claims and compares the balances in the replies with running
 * totals. Those totals start from a new account's 1500 coins, 30 gems and 5 booster uses, so the
 * order of the posts within a test matters. Claims for videos, missions and the wheels are signed
 * with the tests' secret over the account id and the fixture's clock. Where a reply is not enough,
 * the tests read or write the ledger directly through the fixture's storage.
 */
#include "ServerFixture.h"

namespace lm::server::test {

using RewardEndpoints = ServerFixture;

namespace {

// The signature is made from the account id, t and the placement, while type travels beside it. A
// form with the wrong type for its placement therefore still carries a valid signature and tests
// the placement rule, not the signature check.
httplib::Params AdForm(const Player& p, int64_t t, const std::string& placement, const std::string& type) {
    return {{"timestamp", std::to_string(t)},
            {"placement", placement},
            {"signature",
             SignatureOf(AdCollectSignatureInput(p.id, static_cast<int32_t>(t), placement, kSecret))},
            {"type", type}};
}

}  // namespace

TEST_F(RewardEndpoints, RewardedVideosPayTheirPlacementUpToItsDailyLimit) {
    Player p = SignUp("r-1");
    const Reply coins = Post(p, "/ad/collect", AdForm(p, now_, "home_free_coins", "free_coins"));
    ASSERT_EQ(coins.status, 200) << coins.body.dump();
    // 1500 coins at sign-up plus 150 for this placement.
    EXPECT_EQ(coins.body["user"]["coins"], 1650);
    const Reply uses = Post(p, "/ad/collect", AdForm(p, now_, "match_booster_uses", "free_booster_uses"));
    EXPECT_EQ(uses.body["user"]["booster_uses"], 7);
    const Reply gems = Post(p, "/ad/collect", AdForm(p, now_, "shop_free_gems", "free_gems"));
    EXPECT_EQ(gems.body["user"]["gems"], 33);
    // The placement is known and has just paid gems; what is refused is asking it for coins.
    EXPECT_EQ(Post(p, "/ad/collect", AdForm(p, now_, "shop_free_gems", "free_coins")).status, 422);

    // The daily bonus taken with a video counts as today's bonus.
    ASSERT_EQ(Post(p, "/ad/collect", AdForm(p, now_, "daily_bonus_video", "free_coins")).status, 200);
    // 409 although this endpoint has not been called before: the video above already used up the
    // day's bonus.
    EXPECT_EQ(Post(p, "/daily-bonus/collect", {{"uuid", p.device}}).status, 409);
    // Without this step the next form would be identical to the accepted one, and a 409 could not
    // be told from the refusal of a repeated request.
    now_ += 1;
    const Reply limit = Post(p, "/ad/collect", AdForm(p, now_, "daily_bonus_video", "free_coins"));
    EXPECT_EQ(limit.status, 409);
    // 600 is what the one accepted bonus video paid; the refused posts in between added nothing.
    EXPECT_EQ(Coins(p), 1650 + 600);
}

TEST_F(RewardEndpoints, DailyVideoSeriesRunsOneToFourThenBlocksUntilMidnight) {
    Player p = SignUp("r-2");
    // Moves the clock a second before signing, so that no two claims share a timestamp or
    // signature. The whole series still takes only a few seconds of one day.
    auto claim = [&](int64_t rewardId) {
        now_ += 1;
        return Post(p, "/ad/daily/collect",
                    {{"timestamp", std::to_string(now_)},
                     {"reward_id", std::to_string(rewardId)},
                     {"signature", SignatureOf(DailyVideoSignatureInput(p.id, static_cast<int32_t>(now_),
                                                                        rewardId, kSecret))},
                     {"uuid", p.device}});
    };
    // The series has to begin at reward 1, and this refusal must not disturb it: the loop below
    // starts at 1 and succeeds.
    EXPECT_EQ(claim(2).status, 409);
    for (int id = 1; id <= 3; ++id) {
        const Reply r = claim(id);
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.body["daily_video_reward"]["next_reward"]["id"], id + 1);
    }
    const Reply last = claim(4);
    // After the fourth reward there is no next id to offer; the reply gives the time the block
    // ends instead.
    EXPECT_FALSE(last.body["daily_video_reward"]["next_reward"].contains("id"));
    EXPECT_GT(last.body["daily_video_reward"]["blocked_until"].get<int64_t>(), 0);
    // The four rewards together add 13 gems to the 30 of a new account.
    EXPECT_EQ(last.body["user"]["gems"], 30 + 3 + 10);
    EXPECT_EQ(claim(5).status, 409);
}

TEST_F(RewardEndpoints, DailyBonusMissionsAndRouletteAreBoundedPerDay) {
    Player p = SignUp("r-3");
    const Reply bonus = Post(p, "/daily-bonus/collect", {{"uuid", p.device}});
    ASSERT_EQ(bonus.status, 200);
    EXPECT_EQ(bonus.body["user"]["coins"], 1600);
    EXPECT_EQ(Post(p, "/daily-bonus/collect", {{"uuid", p.device}}).status, 409);

    // Signs exactly the type and amount it sends, so an unacceptable amount gets past the
    // signature check and is judged by the mission rules. Only a call with another secret fails on
    // the signature itself.
    auto mission = [&](int64_t type, int64_t amount, const std::string& secret = kSecret) {
        now_ += 1;
        return Post(p, "/user/daily-mission/collect",
                    {{"reward_amount", std::to_string(amount)},
                     {"reward_type", std::to_string(type)},
                     {"timestamp", std::to_string(now_)},
                     {"signature", SignatureOf(DailyMissionSignatureInput(p.id, static_cast<int32_t>(now_),
                                                                          type, amount, secret))},
                     {"uuid", p.device}});
    };
    // The amount is not at fault here: a signature made with another secret gives 403, while the
    // amounts refused below give 422.
    EXPECT_EQ(mission(1, 100, "WrongSecret0123456789abcdefABCDE").status, 403);
    EXPECT_EQ(mission(1, 1000000).status, 422);
    EXPECT_EQ(mission(1, -5).status, 422);
    // Under the cap but not what any mission pays: refused, and not counted against the day's three.
    EXPECT_EQ(mission(1, 1999).status, 422);
    EXPECT_EQ(mission(3, 2).status, 422);
    // Type 2 pays in gems: 30 + 5. This is the first of the day's three accepted missions.
    EXPECT_EQ(mission(2, 5).body["user"]["gems"], 35);
    EXPECT_EQ(mission(3, 3).status, 200);
    EXPECT_EQ(mission(1, 2000).status, 200);
    // The fourth claim of the day. The answer is 409 and not 422, so it is the count that refuses
    // it and not the amount.
    EXPECT_EQ(mission(1, 500).status, 409);
}

TEST_F(RewardEndpoints, RoulettePaysOneSectorOfEachWheelOnceADay) {
    Player p = SignUp("r-3w");
    // The first two amounts are gems and the last two coins, and within each pair the first wheel
    // comes before the second. The clock moves on before signing, so a repeated spin is a new
    // request and not a replay.
    auto spin = [&](int64_t gems, int64_t premiumGems, int64_t coins, int64_t premiumCoins) {
        now_ += 1;
        return Post(
            p, "/roulette/prize",
            {{"gems", std::to_string(gems)},
             {"subscription_gems", std::to_string(premiumGems)},
             {"coins", std::to_string(coins)},
             {"subscription_coins", std::to_string(premiumCoins)},
             {"timestamp", std::to_string(now_)},
             {"signature", SignatureOf(RouletteSignatureInput(p.id, static_cast<int32_t>(now_), gems,
                                                              premiumGems, coins, premiumCoins, kSecret))}});
    };
    // Counts the player's roulette entries in the ledger, which shows whether a refused spin left
    // a trace that the balance alone would not reveal.
    auto spins = [&] {
        auto tx = storage_->Begin();
        return tx->CountLedger(std::stoll(p.id), "roulette", "", 0);
    };
    // Amounts that are no sector of the wheel, or a sector of the other wheel, or coins and gems at once.
    struct Refused {
        int64_t gems, premiumGems, coins, premiumCoins;
    };
    // For example, {2, 0, 100, 0} asks the first wheel for gems and coins at once, and {0, 0, 0,
    // 100} asks the second wheel for 100 coins, an amount the first wheel pays below.
    for (Refused r : std::vector<Refused>{{0, 0, 999999, 0},
                                          {0, 0, 101, 0},
                                          {2, 0, 100, 0},
                                          {0, 0, 0, 777},
                                          {0, 0, 0, 100},
                                          {0, 0, 2000, 0}}) {
        const Reply refused = spin(r.gems, r.premiumGems, r.coins, r.premiumCoins);
        EXPECT_EQ(refused.status, 422) << r.coins << " " << r.premiumCoins;
    }
    EXPECT_EQ(Coins(p), 1500);
    // No entry was written for the refusals, so the day's spin is still available for the valid
    // prize that follows.
    EXPECT_EQ(spins(), 0);

    // The first wheel's 100 coins and the second's 5 gems, as the rules' wheels hold them.
    const Reply prize = spin(0, 5, 100, 0);
    ASSERT_EQ(prize.status, 200) << prize.body.dump();
    EXPECT_EQ(prize.body["user"]["coins"], 1600);
    EXPECT_EQ(prize.body["user"]["gems"], 35);
    EXPECT_EQ(spins(), 1);
    // The same valid amounts with a fresh timestamp: the daily limit refuses them, and neither
    // coins nor ledger change.
    EXPECT_EQ(spin(0, 5, 100, 0).status, 409);
    EXPECT_EQ(Coins(p), 1600);
    EXPECT_EQ(spins(), 1);
    // A full day of 86400 seconds, so the next spin falls on the following date whatever the time
    // was.
    now_ += 86400;
    EXPECT_EQ(Post(Player{p.device, "", ""}, "/user/login", {{"uuid", p.device}}).body["show_roulette"],
              true);
    // A wheel collected before its prize was shown claims nothing from it.
    const Reply secondDay = spin(0, 0, 1000, 0);
    ASSERT_EQ(secondDay.status, 200);
    // 1600 from the first day plus 1000; the second wheel's zeros did not stop the first wheel
    // from paying.
    EXPECT_EQ(secondDay.body["user"]["coins"], 2600);
}

TEST_F(RewardEndpoints, ChestsAndTheCoinExchangeAreChargedInGems) {
    Player p = SignUp("r-4");
    // The chest costs 120 gems and a new account has 30.
    const Reply poor = Post(p, "/shop/chest/buy", {{"chest_id", "1"}, {"uuid", p.device}});
    EXPECT_EQ(poor.status, 402);
    EXPECT_EQ(poor.body["error"], "not_enough_gems");
    const Reply exchange = Post(p, "/shop/gems/buy", {{"item_id", "1"}, {"uuid", p.device}});
    ASSERT_EQ(exchange.status, 200);
    // The exchange takes 20 of the 30 gems and adds 2500 coins to 1500. The 10 gems left are too
    // few for a second exchange, hence the 402 below.
    EXPECT_EQ(exchange.body["user"]["gems"], 10);
    EXPECT_EQ(exchange.body["user"]["coins"], 4000);
    EXPECT_EQ(Post(p, "/shop/gems/buy", {{"item_id", "1"}, {"uuid", p.device}}).status, 402);
    EXPECT_EQ(Post(p, "/shop/gems/buy", {{"item_id", "99"}, {"uuid", p.device}}).status, 422);
    EXPECT_EQ(Coins(p), 4000);

    // Enough gems through a day's missions and videos is slow; top the account up the way an operator would.
    {
        // Nothing is kept without Commit, and the block ends the transaction before the server is
        // asked to sell the chest. The gems are then 10 + 500 = 510.
        auto tx = storage_->Begin();
        tx->ApplyLedger(std::stoll(p.id), LedgerEntry{"grant", 0, 500, 0, "test", now_});
        tx->Commit();
    }
    const Reply chest = Post(p, "/shop/chest/buy", {{"chest_id", "1"}, {"uuid", p.device}});
    ASSERT_EQ(chest.status, 200) << chest.body.dump();
    EXPECT_EQ(chest.body["chest"]["booster_uses"], 4);  // 2 common boosters of 2 uses each
    EXPECT_EQ(chest.body["chest"]["gems"], 0);
    // The coins in a chest are not fixed, so the test checks a lower bound and then uses the
    // amount won to work out the balance.
    const int64_t won = chest.body["chest"]["coins"];
    EXPECT_GE(won, 500);
    EXPECT_EQ(chest.body["user"]["coins"], 4000 + won);
    EXPECT_EQ(chest.body["user"]["gems"], 510 - 120);
    EXPECT_EQ(chest.body["user"]["booster_uses"], 9);
}

}  // namespace lm::server::test
