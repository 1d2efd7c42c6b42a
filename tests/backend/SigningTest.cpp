// Signed requests: each one's input string, digest, form fields and the secret the mode selects.
#include "BackendFixture.h"
#include "common/Md5.h"

// Every test here starts Services through Signed, makes one call at a time and hands the expected
// input string to ExpectSigned. Signed fixes the user id, seed, casino and card count, so those
// strings can be written out as literals, with only the timestamp and the secret added.
class SigningTest : public BackendTest {
protected:
    // The values are set after Start because they live in the Services object it returns and in
    // the preferences. They reappear in a score's input string as 42, 987, 4 and 2.
    Services& Signed(BackendConfig config) {
        Services& s = Start(std::move(config));
        s.StateForTests().profile.id = "42";
        s.StateForTests().match.seed = 987;
        pref::casinoElegido.Set(4);
        pref::numeroCartones.Set(2);
        return s;
    }
    Services& Signed() { return Signed(Config()); }

    // The one request sent, with its signature checked against the MD5 of `input`.
    RecordedRequest ExpectSigned(const std::string& method, const std::string& path,
                                 const std::string& input) {
        // The request has to be finished before the server's record is read, so callers check any
        // waiting flag before they call this.
        EXPECT_TRUE(Settle());
        auto sent = server.RequestsTo(method, path);
        // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that
        // returns a value. The early return below then keeps sent[0] from being read in an empty
        // list.
        EXPECT_EQ(sent.size(), 1u);
        if (sent.empty()) return {};
        EXPECT_EQ(Field(sent[0].body, "signature"), lm::Md5Hex(input)) << "input " << input;
        EXPECT_EQ(Field(sent[0].body, "timestamp"), std::to_string(now));
        // Emptying the record lets the next call in the same test expect exactly one request
        // again. The local list still holds the request that is returned.
        server.ClearRecord();
        return sent[0];
    }
    // The same moment as the fixture's `now`, 12:00:00 UTC on 14 November 2023. The two must
    // agree: the input strings use this text, while the timestamp field is compared with `now`.
    const std::string ts = "1699963200";
    const std::string secret = kSecretDev;
};

// The optional parts of a score's input string follow the secret and appear only when they apply.
// The steps build on each other, because preferences and match state set for one post stay in
// force for the next.
TEST_F(SigningTest, ScorePosts) {
    Services& s = Signed();
    using Names = std::vector<std::string>;

    s.SendScore(1500, "1");
    // The order is user id, timestamp, points, seed, result, casino, cards, secret. Both counters
    // are 0 here: the form still carries them, but the input string leaves them out.
    RecordedRequest plain = ExpectSigned("POST", "/match", "42:" + ts + ":1500:987:1:4:2:" + secret);
    EXPECT_EQ(FieldNames(plain.body), (Names{"points", "seed", "result", "casino_id", "timestamp", "cards",
                                             "signature", "videos_watched", "number_boosters_not_used"}));
    EXPECT_EQ(Field(plain.body, "videos_watched"), "0");
    EXPECT_EQ(Field(plain.body, "number_boosters_not_used"), "0");

    // The digest takes the booster list as stored, with its comma, while the form carries it
    // percent-encoded as %2C.
    pref::cadenaBoosters.Set("BolaDeOro,MarcaLibre");
    s.SendScore(1500, "0");
    RecordedRequest boosters =
        ExpectSigned("POST", "/match", "42:" + ts + ":1500:987:0:4:2:" + secret + ":BolaDeOro,MarcaLibre");
    EXPECT_EQ(Field(boosters.body, "boosters_used"), "BolaDeOro%2CMarcaLibre");

    // The booster list from the step before is still set, so this post shows the order of the
    // optional parts: boosters, challenge id, videos watched.
    s.StateForTests().match.partidaReto = true;
    s.StateForTests().match.challenge_id = "c77";
    pref::videoBoosterVistos.Set(2);
    s.SendScore(800, "1");
    RecordedRequest challenge = ExpectSigned(
        "POST", "/match", "42:" + ts + ":800:987:1:4:2:" + secret + ":BolaDeOro,MarcaLibre:c77:2");
    EXPECT_EQ(FieldNames(challenge.body),
              (Names{"points", "seed", "result", "casino_id", "timestamp", "cards", "signature",
                     "boosters_used", "challenge_id", "videos_watched", "number_boosters_not_used"}));
    EXPECT_EQ(Field(challenge.body, "videos_watched"), "2");

    // Taking back the earlier options leaves unused boosters as the single optional part.
    // challenge_id still holds c77, yet it stays out of the input because partidaReto is false.
    s.StateForTests().match.partidaReto = false;
    pref::cadenaBoosters.Set("");
    pref::videoBoosterVistos.Set(0);
    pref::number_boosters_not_used.Set(3);
    s.SendScore(-5, "2");
    RecordedRequest draw = ExpectSigned("POST", "/match", "42:" + ts + ":-5:987:2:4:2:" + secret + ":3");
    EXPECT_EQ(Field(draw.body, "result"), "2");
    EXPECT_EQ(Field(draw.body, "number_boosters_not_used"), "3");
    EXPECT_EQ(Field(draw.body, "uuid"), "<absent>");
}

TEST_F(SigningTest, RewardedVideosDailyRewardsMissionsAndRoulette) {
    Services& s = Signed();
    using Names = std::vector<std::string>;
    // GetFreeCoins compares its placement with this one: boost_vid is sent as free_booster_uses,
    // while home is sent as free_coins. The type is not part of the signed input.
    s.StateForTests().remote.placementBoosters = "boost_vid";

    s.GetFreeCoins("home");
    RecordedRequest coins = ExpectSigned("POST", "/ad/collect", "42:" + ts + ":home:" + secret);
    EXPECT_EQ(FieldNames(coins.body), (Names{"timestamp", "placement", "signature", "type"}));
    EXPECT_EQ(Field(coins.body, "type"), "free_coins");

    s.GetFreeCoins("boost_vid");
    EXPECT_EQ(Field(ExpectSigned("POST", "/ad/collect", "42:" + ts + ":boost_vid:" + secret).body, "type"),
              "free_booster_uses");

    s.GetFreeGems("gems_vid");
    EXPECT_EQ(Field(ExpectSigned("POST", "/ad/collect", "42:" + ts + ":gems_vid:" + secret).body, "type"),
              "free_gems");

    // Characters outside ASCII are digested as '?'.
    s.GetFreeCoins("ni\xC3\xB1o");
    // The two UTF-8 bytes of the one character give a single '?', so the digested word has four
    // characters.
    ExpectSigned("POST", "/ad/collect", "42:" + ts + ":ni?o:" + secret);

    s.StateForTests().profile.nextRewardID = 3;
    s.SendChestRewards();
    RecordedRequest daily = ExpectSigned("POST", "/ad/daily/collect", "42:" + ts + ":3:" + secret);
    EXPECT_EQ(FieldNames(daily.body), (Names{"timestamp", "reward_id", "signature", "uuid"}));

    s.RecogerMisionGemas(5);
    // The input string has the reward type before the amount, 2:5, although the form lists the
    // amount first.
    RecordedRequest mission =
        ExpectSigned("POST", "/user/daily-mission/collect", "42:" + ts + ":2:5:" + secret);
    EXPECT_EQ(FieldNames(mission.body),
              (Names{"reward_amount", "reward_type", "timestamp", "signature", "uuid"}));
    EXPECT_EQ(Field(mission.body, "reward_amount"), "5");
    EXPECT_EQ(Field(mission.body, "reward_type"), "2");

    // The arguments are coins, gems, subscription coins and subscription gems. The input string
    // takes both gem values first, so 100, 2, 300, 4 is signed as 2:4:100:300.
    s.SendRuleta(100, 2, 300, 4);
    EXPECT_TRUE(s.Flags().esperandoRespuestaRuleta);
    RecordedRequest roulette = ExpectSigned("POST", "/roulette/prize", "42:" + ts + ":2:4:100:300:" + secret);
    EXPECT_EQ(FieldNames(roulette.body),
              (Names{"gems", "subscription_gems", "coins", "subscription_coins", "timestamp", "signature"}));
    EXPECT_EQ(Field(roulette.body, "coins"), "100");
    EXPECT_EQ(Field(roulette.body, "subscription_coins"), "300");
}

// One flag moves both the path, now under /rel, and the secret. A request signed with the other
// mode's secret would fail the digest check in ExpectSigned.
TEST_F(SigningTest, ReleaseSwitchesTheSecretAsWellAsTheServer) {
    BackendConfig config = Config();
    config.release = true;
    Services& s = Signed(config);
    EXPECT_EQ(s.SigningSecret(), kSecretRelease);
    s.GetFreeCoins("home");
    ExpectSigned("POST", "/rel/ad/collect", "42:" + ts + ":home:" + std::string(kSecretRelease));
}
