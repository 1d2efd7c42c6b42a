// The wheel's prize post: the wait it sets ends with any answer, and only a paying reply changes the
// balances.
#include "BackendFixture.h"

class RouletteReplyTest : public BackendTest {};

TEST_F(RouletteReplyTest, EveryAnswerEndsTheWaitAndOnlyAPayingOneChangesTheBalances) {
    struct Case {
        int status;
        const char* body;
        bool failed;  // premioRuletaFallido afterwards
        int coins;    // the balance afterwards
    } cases[] = {
        {200, R"({"user":{"coins":1700,"gems":35,"boosters":[],"booster_uses":5}})", false, 1700},
        {409, R"({"error":"already_spun"})", true, 1000},
        {422, R"({"error":"not_on_wheel"})", true, 1000},
        {503, R"({"error":"busy"})", true, 1000},
        {200, R"({"user":{"coins":"lots"}})", false, 1000},  // malformed: the handler stops, the wait ends
    };
    Services& s = Start();
    for (const Case& c : cases) {
        s.StateForTests().wallet.userCoins = 1000;
        server.Replace("POST", "/roulette/prize", c.status, c.body);
        s.SendRuleta(100, 0, 0, 5);
        EXPECT_TRUE(s.Flags().esperandoRespuestaRuleta);
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(s.Flags().esperandoRespuestaRuleta) << c.status << " " << c.body;
        EXPECT_EQ(s.Flags().premioRuletaFallido, c.failed) << c.status;
        EXPECT_EQ(s.Wallet().userCoins, c.coins) << c.status << " " << c.body;
    }
}
