// The shop's and the daily chest's requests: the wait each sets ends with any answer, so the next tap can
// send again, and only a well-formed paying reply changes the balances, all of them or none.
#include "BackendFixture.h"

class ShopReplyTest : public BackendTest {};

TEST_F(ShopReplyTest, EveryAnswerEndsTheWaitAndOnlyAWholeReplyChangesTheBalances) {
    struct Case {
        const char* path;
        int status;
        const char* body;
        int coins, gems;  // the balances afterwards
    } cases[] = {
        {"/shop/chest/buy", 200,
         R"({"user":{"coins":1900,"gems":10,"boosters":[],"booster_uses":9},
             "chest":{"coins":900,"gems":0,"booster_uses":4}})",
         1900, 10},
        {"/shop/chest/buy", 402, R"({"error":"not_enough_gems"})", 1000, 300},
        {"/shop/chest/buy", 500, R"({"error":"boom"})", 1000, 300},
        // Malformed halfway through the user object: no mix of new and old balances.
        {"/shop/chest/buy", 200, R"({"user":{"coins":1900,"gems":10,"booster_uses":"x"}})", 1000, 300},
        {"/shop/gems/buy", 200, R"({"user":{"coins":3500,"gems":280,"booster_uses":5}})", 3500, 280},
        {"/shop/gems/buy", 200, R"({"user":{"coins":3500,"gems":280,"booster_uses":null}})", 1000, 300},
        {"/shop/gems/buy", 402, R"({"error":"not_enough_gems"})", 1000, 300},
    };
    Services& s = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status) + " " + c.body);
        s.StateForTests().wallet.userCoins = 1000;
        s.StateForTests().wallet.usergems = 300;
        server.Replace("POST", c.path, c.status, c.body);
        if (std::string(c.path) == "/shop/chest/buy")
            s.CompraCaja("1");
        else
            s.PostComprarCoinsPorGemas("1");
        EXPECT_TRUE(s.Flags().esperandoTienda);
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(s.Flags().esperandoTienda);
        EXPECT_EQ(s.Wallet().userCoins, c.coins);
        EXPECT_EQ(s.Wallet().usergems, c.gems);
    }
}

TEST_F(ShopReplyTest, TheDailyChestCollectEndsItsWaitWithAnyAnswer) {
    Services& s = Start();
    for (int status : {200, 409, 503}) {
        server.Replace("POST", "/ad/daily/collect", status,
                       status == 200 ? R"({"user":{"coins":1300,"gems":30,"boosters":[],"booster_uses":5},
                                          "daily_video_reward":{"next_reward":{"id":2,"type":2,"amount":3},
                                                                "blocked_until":0}})"
                                     : R"({"error":"wrong_reward"})");
        s.SendChestRewards();
        EXPECT_TRUE(s.Flags().esperandoCofreDiario);
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(s.Flags().esperandoCofreDiario) << status;
    }
    EXPECT_EQ(s.Profile().nextRewardID, 2);
}
