// Journeys of players whose every match the server replays: one honest player across one to three
// cards, and a tampered client that posts more than its inputs give.
#include <gtest/gtest.h>

#include <memory>

#include "E2eHarness.h"
#include "ModelPlayer.h"

namespace e2e {

namespace {

class VerifiedJourney : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ServerProcess>(scratch.Path());
        ASSERT_TRUE(server->Started());
    }

    // The books of the only account add up, and its balances are those of its ledger.
    void ExpectBooksBalance(const Database& db) const {
        EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), db.Scalar("SELECT SUM(coins) FROM ledger"));
        EXPECT_EQ(db.Scalar("SELECT booster_uses FROM accounts"),
                  db.Scalar("SELECT SUM(booster_uses) FROM ledger"));
    }

    ScratchDir scratch;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace

TEST_F(VerifiedJourney, EveryMatchOfAPlayerIsReplayedAndPaysTheOutcomeTheClientShows) {
    ModelPlayer player(server->Port(), "verified-device", kSecret);
    ASSERT_TRUE(player.SignUp());
    const int cards[] = {1, 2, 3, 1, 2, 3, 3, 1};  // past the new player's rescued matches
    long long coins = 1500;
    for (int k = 0; k < static_cast<int>(std::size(cards)); ++k) {
        SCOPED_TRACE("match " + std::to_string(k + 1) + " on " + std::to_string(cards[k]) + " cards");
        const ModelPlayer::Match m = player.Play(cards[k]);
        ASSERT_EQ(m.inputsStatus, 200);
        ASSERT_EQ(m.scoreStatus, 200) << m.scoreReply.dump();
        EXPECT_EQ(m.scoreReply["verified"], true);
        EXPECT_EQ(m.scoreReply["result"], m.shown.resultado);
        EXPECT_EQ(m.scoreReply["rival_points"], m.shown.puntosRival);
        Database db(server->DatabasePath());
        const std::string match = "(SELECT MAX(id) FROM matches)";
        EXPECT_EQ(db.Scalar("SELECT points FROM matches WHERE id = " + match), m.points);
        EXPECT_EQ(db.Scalar("SELECT CAST(result AS INTEGER) FROM matches WHERE id = " + match),
                  std::stoll(m.shown.resultado));
        coins = m.scoreReply["user"]["coins"].get<long long>();
        EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), coins);
    }
    Database db(server->DatabasePath());
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_refused'"), 0);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches WHERE inputs IS NOT NULL"),
              static_cast<long long>(std::size(cards)));
    ExpectBooksBalance(db);
}

TEST_F(VerifiedJourney, ATamperedClientIsRefusedAndPaidNothing) {
    ModelPlayer player(server->Port(), "tampered-device", kSecret);
    ASSERT_TRUE(player.SignUp());
    const ModelPlayer::Match m = player.Play(3, 2000);
    ASSERT_EQ(m.inputsStatus, 200);
    EXPECT_EQ(m.scoreStatus, 409);
    EXPECT_EQ(m.scoreReply["error"], "score_refused");
    Database db(server->DatabasePath());
    // The entry of three cards in casino 1 is all that moved: no prize, milestone or trophies.
    EXPECT_EQ(db.Scalar("SELECT coins FROM accounts"), 1500 - 150);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind IN ('match_prize', 'milestone')"), 0);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ranking_points"), 0);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ledger WHERE kind = 'match_refused' AND reference LIKE '%the "
                        "inputs give%'"),
              1);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM matches WHERE result = 'refused'"), 1);
    ExpectBooksBalance(db);

    // The same player, honest again, is paid as before.
    const ModelPlayer::Match honest = player.Play(1);
    EXPECT_EQ(honest.scoreStatus, 200) << honest.scoreReply.dump();
    EXPECT_EQ(honest.scoreReply["verified"], true);
}

}  // namespace e2e
