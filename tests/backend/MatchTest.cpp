// Match requests, the schedule of fixed seeds, challenge matches and the score reply.
#include "BackendFixture.h"
#include "backend/ReplyTargets.h"
#include "common/Signatures.h"

using lm::Json;

class MatchTest : public BackendTest {};

// Feeds replies straight into GetMatchCB, with no network. Without Tutorial1 the seed is 111
// whatever the reply holds. With it, the rows for 0, 2 and 4 games give 201, 203 and 205, which is
// 201 plus the games played, and from 5 games on the reply's own seed counts, whether it is a
// number or digits in a string.
TEST_F(MatchTest, SeedSchedule) {
    Services& s = Start();
    struct Case {
        bool tutorialDone;
        int gamesPlayed;
        const char* reply;
        int seed;
    };
    const Case cases[] = {
        {false, 0, R"({"user":"Eva","points":250})", 111},  // first match: the reply's seed is not read
        {false, 3, R"({"user":"Eva","points":250,"seed":9})", 111},  //
        {true, 0, R"({"user":"Eva","points":250,"seed":9})", 201},
        {true, 2, R"({"user":"Eva","points":250,"seed":9})", 203},
        {true, 4, R"({"user":"Eva","points":250,"seed":9})", 205},
        {true, 5, R"({"user":"Eva","points":250,"seed":9})", 9},  // the schedule is over
        {true, 8, R"({"user":"Eva","points":250,"seed":"12"})", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gamesPlayed) + (c.tutorialDone ? " after the tutorial" : ""));
        if (c.tutorialDone)
            pref::Tutorial1.Set(1);
        else
            pref::Tutorial1.Delete();
        pref::GamesPlayed.Set(c.gamesPlayed);
        // The seed and both flags start at values that no row expects, so the checks below can
        // pass only if this call of GetMatchCB wrote them, not the row before.
        s.StateForTests().match.seed = -1;
        s.StateForTests().flags.match = true;
        s.StateForTests().match.partidaReto = true;
        lm::LogCapture log;
        s.GetMatchCB(Json::parse(c.reply));
        EXPECT_EQ(s.Match().seed, c.seed);
        EXPECT_EQ(s.Match().rival, "Eva");
        EXPECT_EQ(s.Match().puntosRival, 250);
        EXPECT_FALSE(s.Flags().match);
        EXPECT_FALSE(s.Match().partidaReto);
        // Turns true at the same point where the schedule ends: false at 4 games, true at 5.
        EXPECT_EQ(s.allModifiedGamesPlayed(), c.gamesPlayed >= 5);
        if (c.tutorialDone && c.gamesPlayed < 5) {
            EXPECT_TRUE(log.Contains("GAMESPLAYED " + std::to_string(c.gamesPlayed)));
        }
    }
}

// Pins the order in which GetMatchCB reads the reply: the rival first, then the points, then the
// seed. The missing points throw, so the name is already stored while the seed keeps its 5.
TEST_F(MatchTest, AReplyWithoutPointsStopsBeforeTheSeed) {
    Services& s = Start();
    s.StateForTests().match.seed = 5;
    s.StateForTests().flags.match = true;
    EXPECT_THROW(s.GetMatchCB(Json::parse(R"({"user":"Eva","seed":9})")), lm::JsonError);
    EXPECT_EQ(s.Match().rival, "Eva");
    EXPECT_EQ(s.Match().seed, 5);
    EXPECT_TRUE(s.Flags().match);  // the requesting screen keeps waiting
}

// The same reply is handled by screen. From either results screen it leads to Modalidad; when
// Modalidad is already showing, its controller gets GetMatchCallback and the screen stays.
TEST_F(MatchTest, WhereTheMatchReplyLands) {
    Services& s = Start();
    // One scripted reply serves all three GetMatch calls of this test, because the last reply of a
    // route is never used up.
    server.On("GET", "/match", 200, R"({"user":"Eva","points":250,"seed":9})");
    for (const char* results : {"ResultadosNew", "Resultados"}) {
        Show(results);
        s.GetMatch();
        // The flag goes up with the request itself; this is checked before Settle lets the reply
        // in.
        EXPECT_TRUE(s.Flags().match);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Screen(), "Modalidad") << results;
    }

    struct Modalidad : lm::Controller, MatchReplyTarget {
        int ready = 0;
        void GetMatchCallback() override { ++ready; }
    };
    Modalidad* mode = nullptr;
    // The lambda stores the controller when Show builds the scene, so mode must not be read before
    // that.
    lm::SceneManager::Get().Register("Modalidad",
                                     [&](lm::Scene& scene) { mode = scene.AddController<Modalidad>(); });
    Show("Modalidad");
    s.GetMatch();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mode->ready, 1);
    EXPECT_EQ(Screen(), "Modalidad");
}

TEST_F(MatchTest, AChallengeIsPlayedOnOneCardWithTheServersSeed) {
    Services& s = Start();
    // Starts at 3 so that the 1 read below shows the challenge itself changed the number of cards.
    pref::numeroCartones.Set(3);
    server.On("POST", "/match/challenge", 200,
              R"({"challenge_id":"ch-9","match":{"user":"Iker","points":"410","seed":"31337"}})");
    s.GetMatchChallenge("u-5", "2");
    EXPECT_TRUE(s.Flags().match);
    ASSERT_TRUE(Settle());
    // Compares the whole body, so the order of the fields is fixed as well as their values.
    EXPECT_EQ(server.Last("POST", "/match/challenge").body,
              std::string("user_to_challenge_id=u-5&challenge_prize_id=2&uuid=") + kDevice);
    EXPECT_EQ(s.Match().challenge_id, "ch-9");
    EXPECT_EQ(s.Match().rival, "Iker");
    EXPECT_EQ(s.Match().puntosRival, 410);
    EXPECT_EQ(s.Match().seed, 31337);  // no schedule for challenges, tutorial or not
    EXPECT_TRUE(s.Match().partidaReto);
    EXPECT_FALSE(s.Flags().match);
    EXPECT_EQ(pref::numeroCartones.Get(), 1);
    EXPECT_EQ(Screen(), "Game1Carton");

    // Its score post carries the challenge id; the next normal match ends the challenge.
    s.SendScore(500, "1");
    ASSERT_TRUE(Settle());
    // POST /match has no script here and is answered with 404. The body can still be read, because
    // the server records a request before answering it.
    EXPECT_EQ(Field(server.Last("POST", "/match").body, "challenge_id"), "ch-9");
    s.GetMatchCB(Json::parse(R"({"user":"Eva","points":1})"));
    EXPECT_FALSE(s.Match().partidaReto);
}

// A reply with a milestone sets its type and amount, with "2" read as a number. One without a
// milestone must put both back to 0, or the 2 and 25 of the earlier match would stay; a null
// milestone counts as none.
TEST_F(MatchTest, ScoreReplyMilestone) {
    Services& s = Start();
    s.StateForTests().flags.scoreCall = true;
    s.SendScoreCB(Json::parse(R"({"user":{"coins":1,"gems":2,"boosters":[],"booster_uses":3},
        "milestone":{"milestone_id":4,"reward_type":"2","reward_amount":25}})"));
    EXPECT_FALSE(s.Flags().scoreCall);
    EXPECT_EQ(s.Match().milestoneType, 2);
    EXPECT_EQ(s.Match().milestoneReward, 25);
    s.SendScoreCB(Json::parse(R"({"user":{"coins":1,"gems":2,"boosters":[],"booster_uses":3}})"));
    EXPECT_EQ(s.Match().milestoneType, 0);
    EXPECT_EQ(s.Match().milestoneReward, 0);
    s.SendScoreCB(
        Json::parse(R"({"user":{"coins":1,"gems":2,"boosters":[],"booster_uses":3},"milestone":null})"));
    EXPECT_EQ(s.Match().milestoneType, 0);
}

TEST_F(MatchTest, AFailedScorePostStaysPendingForTheNextSignIn) {
    Services& s = Start();
    // The replies are used in order: the first post fails with 503 and the one made after signing
    // in gets the 200.
    server.On("POST", "/match", ScriptedReply{503, "{}"});
    server.On("POST", "/match",
              ScriptedReply{200, R"({"user":{"coins":1,"gems":2,"boosters":[],"booster_uses":3}})"});
    server.On("POST", "/user/login", 200, Profile());
    server.On("GET", "/island", 200, Islands(3));
    s.SendScore(700, "0");
    ASSERT_TRUE(Settle());
    // The flag that stays up marks the score as still unsent, and the result and points are kept
    // so that the post can be repeated.
    EXPECT_TRUE(s.Flags().scoreCall);
    EXPECT_EQ(s.Match().ganado, "0");
    EXPECT_EQ(s.Match().tusPuntos, 700);
    s.Login(false);
    ASSERT_TRUE(Settle());
    auto posts = server.RequestsTo("POST", "/match");
    // An ASSERT, because posts[1] is read next and must exist.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(Field(posts[1].body, "points"), "700");
    EXPECT_EQ(Field(posts[1].body, "result"), "0");
    EXPECT_FALSE(s.Flags().scoreCall);
}

TEST_F(MatchTest, OnlyARefusalReplyMarksTheScoreAsNotCounted) {
    struct Case {
        int status;
        int refused;  // what puntuacionRechazada reads afterwards
    } cases[] = {{403, 403}, {200, 0}, {409, 409}, {503, 0}, {422, 422}};
    // In this order each refusal is followed by a status that is not one, so a refusal code left
    // over from the case before would show up as a wrong value.
    Services& s = Start();
    for (const Case& c : cases) {
        s.StateForTests().match.milestoneType = 1;  // left by an earlier match
        s.StateForTests().match.milestoneReward = 250;
        // Replace is needed instead of On: with On, the 403 of the first case would still be at
        // the front of the queue and would answer the second case too.
        server.Replace("POST", "/match", c.status,
                       c.status == 200 ? R"({"user":{"coins":1,"gems":2,"boosters":[],"booster_uses":3}})"
                                       : R"({"error":"bad_signature"})");
        s.SendScore(900, "1");
        // Checked before Settle, so it is SendScore itself that clears the old code, not the
        // reply.
        EXPECT_EQ(s.Match().puntuacionRechazada, 0) << "a new post starts unanswered";
        ASSERT_TRUE(Settle());
        EXPECT_EQ(s.Match().puntuacionRechazada, c.refused) << c.status;
        if (c.refused) {
            EXPECT_EQ(s.Match().milestoneType, 0) << "a refused score pays no milestone";
            EXPECT_EQ(s.Match().milestoneReward, 0);
        }
    }
}

// Posting the inputs must not affect the score: whether they are taken, refused or fail, exactly
// one score post follows for the match and its body equals the one sent with verification off.
TEST_F(MatchTest, AVerifyingServerGetsTheMatchsInputsJustBeforeItsUnchangedScore) {
    struct Case {
        const char* name;
        bool verifies;  // the configuration said so
        int inputsStatus;
    } cases[] = {
        {"taken", true, 200},
        {"refused", true, 409},
        {"unreachable", true, 503},
        {"a server that does not verify", false, 200},
    };
    Services& s = Start();
    // The account id, seed, casino and number of cards set here are the values that go into the
    // expected signature further down.
    s.StateForTests().profile.id = "42";
    s.StateForTests().match.seed = 40127;
    pref::casinoElegido.Set(3);
    pref::numeroCartones.Set(2);
    const std::string setup = "0,1,2,0,5,0,0,0,0,0,0,0,0,0,0,1,1,0";
    const std::string inputs = "TE0BAQAAAA";
    // The score post a server that never verifies gets, to the byte.
    s.StateForTests().remote.verificaPartidas = false;
    s.SendScore(700, "1");
    ASSERT_TRUE(Settle());
    const std::string plainScore = server.RequestsTo("POST", "/match").back().body;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Replace("POST", "/match/inputs", c.inputsStatus, "{}");
        // The server's record grows through all the cases, so each case compares with the counts
        // taken before it.
        const size_t scoresBefore = server.RequestsTo("POST", "/match").size();
        const size_t inputsBefore = server.RequestsTo("POST", "/match/inputs").size();
        s.StateForTests().remote.verificaPartidas = c.verifies;
        // The record has to be stored again for each case, since sending it empties
        // registroEntradas.
        s.GuardaRegistroPartida(setup, inputs);
        s.SendScore(700, "1");
        ASSERT_TRUE(Settle());
        const auto posted = server.RequestsTo("POST", "/match/inputs");
        ASSERT_EQ(posted.size(), inputsBefore + (c.verifies ? 1 : 0));
        const auto scores = server.RequestsTo("POST", "/match");
        ASSERT_EQ(scores.size(), scoresBefore + 1) << "the score goes whatever came of the inputs";
        EXPECT_EQ(scores.back().body, plainScore);
        // Without verification no inputs were posted in this case, so posted.back() would be the
        // body of an earlier one.
        if (!c.verifies) continue;
        const std::string& body = posted.back().body;
        EXPECT_EQ(FieldNames(body), (std::vector<std::string>{"seed", "casino_id", "cards", "setup", "inputs",
                                                              "timestamp", "signature"}));
        // The body carries setup in form encoding, while the signature is taken over the raw text.
        // The inputs string has only letters and digits, so it is compared as it is.
        EXPECT_EQ(Field(body, "setup"), lm::FormEncode(setup));
        EXPECT_EQ(Field(body, "inputs"), inputs);
        EXPECT_EQ(Field(body, "signature"),
                  lm::SignatureOf(lm::MatchInputsSignatureInput("42", static_cast<int32_t>(now), 40127, 3, 2,
                                                                setup, inputs, kSecretDev)));
        EXPECT_TRUE(s.Match().registroEntradas.empty()) << "a record is sent once";
    }
}

TEST_F(MatchTest, OnlyAConfigurationThatSaysSoMakesTheClientSendInputs) {
    // A whole configuration apart from its last closing brace, which each tail supplies. The tail
    // "}" leaves match_verification out, and that must read as false.
    const std::string base =
        R"({"ads":{"free_coins":[{"name":"a","active":true},{"name":"b","active":true},{"name":"c","active":true},
            {"name":"d","active":true,"coins":40}],"free_gems":[{"name":"g"}],"free_booster_uses":[{"name":"u"}],
            "daily_video_rewards":[]},"chests":[],"challenge_prizes":[],"presents":[],"gem_shop_items":[],
            "config":{})";
    struct Case {
        const char* tail;
        bool verifies;
    } cases[] = {
        {"}", false}, {R"(,"match_verification":true})", true}, {R"(,"match_verification":false})", false}};
    for (const Case& c : cases) {
        // A new object for each case, so the true of the second case cannot carry over into the
        // third.
        player::RemoteConfig remote;
        remote.Apply(Json::parse(base + c.tail));
        EXPECT_EQ(remote.verificaPartidas, c.verifies) << c.tail;
    }
}
