/*
 * Drives the match, ranking and challenge endpoints as a client would: sign up, ask for a match,
 * then post a signed score and read back coins, rankings or challenge records. The seed and rival
 * points from the match reply feed the score form, so each test must fetch a match or create a
 * challenge before it scores. Time is the fixture's now_, which the tests move by hand, both to
 * make a new signature and to cross time limits. Fresh accounts hold 1500 coins, the base for the
 * sums checked here.
 */
#include "ServerFixture.h"

namespace lm::server::test {

using MatchEndpoints = ServerFixture;

// Follows one win from the match request to the ranking, so a change to the entry, the prize, the
// trophies or the milestone shows up here first.
TEST_F(MatchEndpoints, AWonMatchChargesEntryPaysPrizeTrophiesAndTheFirstMilestone) {
    Player p = SignUp("m-1");
    const Reply match = Get(p, "/match?cards=1&casino_id=1");
    ASSERT_EQ(match.status, 200);
    EXPECT_TRUE(match.body["user"].is_string());
    const int64_t rival = match.body["points"].get<int64_t>();
    const int64_t seed = match.body["seed"].get<int64_t>();
    // Scoring 100 above the rival's points makes this a win by the plain comparison as well as by
    // the declared result "1".
    const Reply score = Post(p, "/match", ScoreForm(p, rival + 100, seed, "1", 1, 1, now_));
    ASSERT_EQ(score.status, 200) << score.body.dump();
    // 1500 - 50 entry + 100 prize + 250 for the first win.
    EXPECT_EQ(score.body["user"]["coins"], 1800);
    for (const char* key : {"gems", "booster_uses", "boosters"})
        EXPECT_TRUE(score.body["user"].contains(key));
    EXPECT_EQ(score.body["milestone"]["milestone_id"], 1);
    EXPECT_EQ(score.body["milestone"]["reward_type"], 1);
    EXPECT_EQ(score.body["milestone"]["reward_amount"], 250);

    // The first list is the running week: its span must be 7 * 86400 = 604800 seconds, and the
    // single win stands in it as 10 points. With no closed period behind the player, the reply
    // must leave out the prizes key.
    const Reply ranking = Get(p, "/ranking?cards=1&casino_id=1");
    ASSERT_EQ(ranking.body["rankings"].size(), 2u);
    const json& weekly = ranking.body["rankings"][0];
    EXPECT_EQ(weekly["subtype"], 1);
    EXPECT_EQ(weekly["type"], 1);
    EXPECT_EQ(weekly["end_time"].get<int64_t>() - weekly["start_time"].get<int64_t>(), 7 * 86400);
    EXPECT_EQ(weekly["user_ranking"]["rank"], 1);
    EXPECT_EQ(weekly["user_ranking"]["points"], 10);
    EXPECT_EQ(weekly["ranking"][0]["user"]["id"], p.id);
    EXPECT_EQ(weekly["ranking"][0]["position"], 1);
    EXPECT_EQ(weekly["country_ranking"].size(), 1u);
    EXPECT_EQ(ranking.body["rankings"][1]["subtype"], 2);
    EXPECT_FALSE(ranking.body.contains("prizes"));
}

// Each refused form must leave the coins at 1500 and the pending match open. That is why the
// untouched form is posted only after the loop: it succeeds only if none of the refusals closed
// the match or used up its signature.
TEST_F(MatchEndpoints, RefusedScoresChangeNothing) {
    Player p = SignUp("m-2");
    const Reply match = Get(p, "/match?cards=2&casino_id=1");
    const int64_t seed = match.body["seed"].get<int64_t>();
    const httplib::Params good = ScoreForm(p, 900, seed, "0", 1, 2, now_);
    httplib::Params tampered = good;
    // The points change after signing, so the signature still covers 900 and no longer fits the
    // form. The other cases are signed over the values they send, which lets them get past the
    // signature check, apart from the one signed with another secret.
    tampered.find("points")->second = "90000";
    struct Case {
        const char* name;
        httplib::Params form;
        int status;
        const char* error;
    } cases[] = {
        {"bad signature", tampered, 403, "bad_signature"},
        {"other secret", ScoreForm(p, 900, seed, "0", 1, 2, now_, "", "AnotherSecret0123456789abcdefABC"),
         403, "bad_signature"},
        {"stale timestamp", ScoreForm(p, 900, seed, "0", 1, 2, now_ - 3600), 403, "stale_timestamp"},
        {"wrong seed", ScoreForm(p, 900, seed + 1, "0", 1, 2, now_), 409, "wrong_seed"},
        {"wrong cards", ScoreForm(p, 900, seed, "0", 1, 1, now_), 409, "wrong_match"},
        {"impossible score", ScoreForm(p, 500000, seed, "1", 1, 2, now_), 422, "impossible_score"},
        {"negative score", ScoreForm(p, -5, seed, "0", 1, 2, now_), 422, "impossible_score"},
        {"out of reach of the rival", ScoreForm(p, 100000, seed, "1", 1, 2, now_), 422, "implausible_score"},
    };
    // The match request itself charges nothing: the balance is still the full 1500 here, and the
    // entry is taken when a score is accepted.
    for (const Case& c : cases) {
        const Reply r = Post(p, "/match", c.form);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body["error"], c.error) << c.name;
        EXPECT_EQ(Coins(p), 1500) << c.name;
    }
    ASSERT_EQ(Post(p, "/match", good).status, 200);
    // The match is already closed by now, yet the answer is replayed_signature and not
    // no_pending_match, so the replay check has to come before the match lookup.
    const Reply replay = Post(p, "/match", good);
    EXPECT_EQ(replay.status, 403);
    EXPECT_EQ(replay.body["error"], "replayed_signature");
    // One second more gives the same score a new signature, which takes it past the replay check
    // to the missing match.
    now_ += 1;
    const Reply noMatch = Post(p, "/match", ScoreForm(p, 900, seed, "0", 1, 2, now_));
    EXPECT_EQ(noMatch.status, 409);
    EXPECT_EQ(noMatch.body["error"], "no_pending_match");
}

// Covers two allowances for new accounts: a seed that the server did not hand out is accepted, and
// a score behind the rival still wins.
TEST_F(MatchEndpoints, NewPlayersMayScoreOnTheClientsBuiltInSeedsAndWinByTheirRule) {
    Player p = SignUp("m-3");
    const Reply match = Get(p, "/match?cards=1&casino_id=1");
    const int64_t rival = match.body["points"].get<int64_t>();
    ASSERT_GT(rival, 75);
    // The claim is 500 points short of the rival and carries seed 73519 in place of the one in the
    // match reply. An ordinary foreign seed, such as seed + 1 in the test above, gets 409
    // wrong_seed.
    const Reply score = Post(p, "/match", ScoreForm(p, rival - 500, 73519, "1", 1, 1, now_));
    ASSERT_EQ(score.status, 200) << score.body.dump();
    EXPECT_EQ(score.body["result"], "1");
    // A real casino that the player has not unlocked conflicts with the account's state (409),
    // while four cards is not a valid request at all (422).
    EXPECT_EQ(Get(p, "/match?cards=1&casino_id=2").status, 409);  // casino 2 is still locked
    EXPECT_EQ(Get(p, "/match?cards=4&casino_id=1").status, 422);
}

// Prizes are credited and reported by the first ranking read after the period ends. A second read
// must neither repeat the report nor add the coins again.
TEST_F(MatchEndpoints, ClosedPeriodsPayTheirPrizesOnceAndReportThemOnce) {
    Player first = SignUp("m-4");
    Player second = SignUp("m-5");
    // The first player is listed twice on purpose: two wins against one settle the order, so
    // positions 1 and 2 do not hang on a tie.
    for (const Player* p : {&first, &first, &second}) {
        const Reply match = Get(*p, "/match?cards=1&casino_id=1");
        ASSERT_EQ(Post(*p, "/match", ScoreForm(*p, 9900, match.body["seed"], "1", 1, 1, now_)).status, 200);
        now_ += 1;
    }
    // Taken after the wins, so the difference checked later is the weekly prize alone, without
    // match prizes or milestones.
    const int64_t before = Coins(first);
    // A full week ahead is past the end of the current weekly period wherever in it the matches
    // were played.
    now_ += 7 * 86400;
    SignIn(first);
    SignIn(second);
    const Reply ranking = Get(first, "/ranking");
    ASSERT_TRUE(ranking.body.contains("prizes")) << ranking.body.dump();
    ASSERT_EQ(ranking.body["prizes"]["weekly"]["ranking_position"], 1);
    EXPECT_EQ(ranking.body["prizes"]["weekly"]["coins"], 10000);
    EXPECT_EQ(ranking.body["prizes"]["weekly"]["gems"], 50);
    EXPECT_EQ(ranking.body["user"]["coins"], before + 10000);
    EXPECT_TRUE(ranking.body["rankings"][0]["user_ranking"].is_null());  // a new week starts unranked
    const Reply again = Get(first, "/ranking");
    EXPECT_FALSE(again.body.contains("prizes"));
    EXPECT_EQ(again.body["user"]["coins"], before + 10000);
    // The first player's two reads must not use up the second player's report, since each account
    // has its own.
    EXPECT_EQ(Get(second, "/ranking").body["prizes"]["weekly"]["ranking_position"], 2);
}

// Walks a challenge through its whole life: created, played by the challenger, shown to the
// challenged player, played by them, settled, and marked as seen. The stake is 100 coins each. The
// balances show no entry fee and no first-win milestone on top of it.
TEST_F(MatchEndpoints, AChallengeSettlesItsStakeWhenBothHavePlayed) {
    Player challenger = SignUp("c-1", "Rosa");
    Player challenged = SignUp("c-2", "Tom");
    const Reply created = Post(challenger, "/match/challenge",
                               {{"user_to_challenge_id", challenged.id}, {"challenge_prize_id", "1"}});
    ASSERT_EQ(created.status, 200) << created.body.dump();
    const std::string id = created.body["challenge_id"];
    const int64_t seed = created.body["match"]["seed"];
    EXPECT_EQ(created.body["match"]["user"], "Tom");
    EXPECT_TRUE(created.body["match"]["points"].is_number_integer());
    // While the first challenge between these two is still open, the same request again is a
    // conflict, so stakes cannot pile up on one pair.
    EXPECT_EQ(Post(challenger, "/match/challenge",
                   {{"user_to_challenge_id", challenged.id}, {"challenge_prize_id", "1"}})
                  .status,
              409);

    EXPECT_TRUE(Get(challenged, "/match/challenge").body["challenged_by_users"].empty());  // not played yet
    ASSERT_EQ(Post(challenger, "/match", ScoreForm(challenger, 7000, seed, "1", 1, 1, now_, id)).status, 200);
    EXPECT_EQ(Coins(challenger), 1400);

    const Reply received = Get(challenged, "/match/challenge?cards=1&casino_id=1");
    ASSERT_EQ(received.body["challenged_by_users"].size(), 1u);
    // The record carries the challenger's finished match and a null for the one still to be
    // played. Flags and reward types travel as strings here ("false", "1"), so a switch to real
    // booleans or numbers would fail these checks.
    const json& record = received.body["challenged_by_users"][0];
    EXPECT_EQ(record["id"], id);
    EXPECT_EQ(record["challenger_user"]["name"], "Rosa");
    EXPECT_EQ(record["challenger_match"]["points"], 7000);
    EXPECT_EQ(record["challenger_match"]["seed"], seed);
    EXPECT_TRUE(record["challenged_match"].is_null());
    EXPECT_EQ(record["result_seen"], "false");
    EXPECT_EQ(record["reward_type"], "1");

    // Both sides must play the same seed for their scores to be comparable. The refusal leaves the
    // challenge open for the correct post below.
    EXPECT_EQ(Post(challenged, "/match", ScoreForm(challenged, 8000, seed + 1, "1", 1, 1, now_, id)).status,
              409);
    // The challenged player scores from casino 3 while the challenger used casino 1, and the
    // challenge accepts it. With 8000 against 7000 the challenged player wins: 1500 - 100 + 200 =
    // 1600.
    ASSERT_EQ(Post(challenged, "/match", ScoreForm(challenged, 8000, seed, "1", 3, 1, now_, id)).status, 200);
    EXPECT_EQ(Coins(challenged), 1600);  // stake 100 paid, both stakes won
    EXPECT_EQ(Coins(challenger), 1400);

    const Reply made = Get(challenger, "/match/challenge");
    ASSERT_EQ(made.body["challenged_users"].size(), 1u);
    EXPECT_EQ(made.body["challenged_users"][0]["challenged_match"]["points"], 8000);
    const Reply rematch = Get(challenger, "/match/challenge/rematch");
    EXPECT_EQ(rematch.body["challenged_users"].size(), 1u);
    EXPECT_EQ(rematch.body["users_ranking"][0]["user"]["id"], challenged.id);
    // Marking the result as seen takes the challenge off the challenger's list, which held it one
    // read earlier.
    ASSERT_EQ(Post(challenger, "/match/challenge/seen", {{"challenge_id", id}}).status, 200);
    EXPECT_TRUE(Get(challenger, "/match/challenge").body["challenged_users"].empty());
}

}  // namespace lm::server::test

namespace lm::server::test {

// Ranking lists are shared between reads; every win and every rename must show in the next read.
TEST_F(MatchEndpoints, RankingListsShowEachWinAndRenameAtOnce) {
    // The reads between the writes matter: they make the shared list exist before the next win or
    // rename, so a list that was not refreshed would show its old content.
    Player a = SignUp("m-rank-a");
    Player b = SignUp("m-rank-b");
    // An ASSERT inside the lambda leaves only the lambda, not the test, so a failed win is
    // reported and the test runs on.
    auto win = [&](const Player& p) {
        const Reply match = Get(p, "/match?cards=1&casino_id=1");
        const int64_t rival = match.body["points"].get<int64_t>();
        const Reply score =
            Post(p, "/match", ScoreForm(p, rival + 100, match.body["seed"].get<int64_t>(), "1", 1, 1, now_));
        ASSERT_EQ(score.status, 200) << score.body.dump();
        ++now_;  // a fresh signature timestamp for the next claim
    };
    // The auto return type copies the list out of the temporary reply, so the result stays valid
    // after the reply is gone.
    auto worldList = [&](const Player& reader) {
        return Get(reader, "/ranking").body["rankings"][0]["ranking"];
    };

    win(a);
    ASSERT_EQ(worldList(b).size(), 1u);
    EXPECT_EQ(worldList(a).size(), 1u);
    win(b);
    win(b);
    // Two wins at 10 points each put b at 20, ahead of a with 10, although a was first on the
    // list.
    const json after = worldList(a);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["user"]["id"], b.id);
    EXPECT_EQ(after[0]["points"], 20);

    ASSERT_EQ(
        Read(client_->Put("/user", Identity(a), "name=Renamed", "application/x-www-form-urlencoded")).status,
        200);
    // The other player does the reading, so the new name must reach the shared list and not just
    // the renamed player's own view.
    EXPECT_EQ(worldList(b)[1]["user"]["name"], "Renamed");
}

// Puts a minimum match length and an hourly limit into the rules, with values small enough to
// reach in a few requests.
class PacedMatches : public ServerFixture {
protected:
    void ChangeRules(json& rules) override {
        rules["match"]["least_seconds_to_score"] = 80;
        rules["match"]["matches_per_hour"] = 3;
    }
};

// Checks both sides of each limit. At 79 seconds the score is refused without charging the entry,
// and at 80 the same match is still pending and scores. The first match and the two after it use
// up the three per hour, so the fourth request gets 429.
TEST_F(PacedMatches, AScoreComesNoSoonerThanAMatchCanLastAndMatchesPerHourAreBounded) {
    Player p = SignUp("paced");
    int64_t seed = Get(p, "/match?cards=1&casino_id=1").body["seed"];
    now_ += 79;
    const Reply early = Post(p, "/match", ScoreForm(p, 900, seed, "0", 1, 1, now_));
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.body["error"], "match_too_short");
    EXPECT_EQ(Coins(p), 1500);
    now_ += 1;
    EXPECT_EQ(Post(p, "/match", ScoreForm(p, 900, seed, "0", 1, 1, now_)).status, 200);
    // Neither of these two matches is scored, yet both count: the limit is on matches handed out,
    // not on matches finished.
    EXPECT_EQ(Get(p, "/match?cards=1&casino_id=1").status, 200);
    EXPECT_EQ(Get(p, "/match?cards=1&casino_id=1").status, 200);
    const Reply fourth = Get(p, "/match?cards=1&casino_id=1");
    EXPECT_EQ(fourth.status, 429);
    EXPECT_EQ(fourth.body["error"], "too_many_matches");
    // An hour later the earlier requests no longer count against the limit, and a match is handed
    // out again.
    now_ += 3600;
    EXPECT_EQ(Get(p, "/match?cards=1&casino_id=1").status, 200);
}

}  // namespace lm::server::test
