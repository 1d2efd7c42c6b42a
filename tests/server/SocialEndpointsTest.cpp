/*
 * Drives the social and challenge endpoints over HTTP with freshly signed-up players, checking
 * reply statuses, reply bodies and coin balances. Each test first builds the relation it needs (a
 * used friend code, a friendship, a created challenge) and then passes ids taken from one reply
 * into the next request, so the order of the posts matters. Steps that later lines depend on are
 * asserted fatally, while plain outcomes are only expected. The two concurrent tests send the same
 * action from several threads and judge it by the number of 200 replies together with the change
 * in balance.
 */
#include <mutex>
#include <thread>

#include "ServerFixture.h"

namespace lm::server::test {

using SocialEndpoints = ServerFixture;

TEST_F(SocialEndpoints, FriendCodesMakeFriendsAndCountInvitations) {
    Player host = SignUp("s-1", "Host");
    Player guest = SignUp("s-2", "Guest");
    const std::string code = User(host)["friend_code"];
    // Each call is sent as the guest, so only the code varies between the three attempts. The
    // outcomes depend on their order: an unknown code gives error "1", the host's code succeeds,
    // and the same code again gives error "2".
    auto useCode = [&](const std::string& value) {
        return Read(client_->Post("/social/invitations/use-code", Identity(guest),
                                  "friend_code=" + value + "&uuid=" + guest.device,
                                  "application/x-www-form-urlencoded"));
    };
    const Reply wrong = useCode("NOPE123");
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.body["error_code"], "1");
    ASSERT_EQ(useCode(code).status, 200);
    const Reply twice = useCode(code);
    EXPECT_EQ(twice.status, 400);
    EXPECT_EQ(twice.body["error_code"], "2");

    const Reply friends = Get(guest, "/social/friends?cards=1&casino_id=1");
    ASSERT_EQ(friends.body.size(), 1u);
    EXPECT_EQ(friends.body[0]["user"]["id"], host.id);
    EXPECT_EQ(friends.body[0]["user"]["name"], "Host");
    EXPECT_EQ(friends.body[0]["points"], 0);
    // Three attempts were made but only one succeeded, so the count of 1 also shows that the
    // unknown and the repeated code added nothing.
    EXPECT_EQ(Get(host, "/social/invitations/prizes").body["invited_users"], 1);
    // With a single invited user the prize cannot be collected yet, and that is answered with 409.
    const Reply early =
        Post(host, "/social/invitations/prizes/collect", {{"friend_invitation_prize_id", "1"}});
    EXPECT_EQ(early.status, 409);
}

TEST_F(SocialEndpoints, PresentsGoToFriendsOneAtATimeAndPayOnCollect) {
    Player a = SignUp("s-3");
    Player b = SignUp("s-4");
    const httplib::Params send{{"receiving_user_id", b.id}, {"present_config_id", "1"}};
    EXPECT_EQ(Post(a, "/social/presents", send).status, 409);  // not friends yet
    ASSERT_EQ(Post(a, "/social/friends", {{"friend_user_id", b.id}}).status, 200);
    ASSERT_EQ(Post(a, "/social/presents", send).status, 200);
    // The first present is still uncollected here, so an identical second one is refused; the list
    // below must then hold exactly one entry.
    EXPECT_EQ(Post(a, "/social/presents", send).status, 409);

    const Reply sent = Get(a, "/social/presents");
    ASSERT_EQ(sent.body["sent_presents"].size(), 1u);
    EXPECT_EQ(sent.body["sent_presents"][0]["receiving_user"]["id"], b.id);
    EXPECT_EQ(sent.body["sent_presents"][0]["collected"], false);
    const Reply received = Get(b, "/social/presents");
    ASSERT_EQ(received.body["received_presents"].size(), 1u);
    const json& present = received.body["received_presents"][0];
    EXPECT_EQ(present["sending_user"]["id"], a.id);
    EXPECT_EQ(present["reward_type"], "1");
    EXPECT_EQ(present["reward_amount"], "100");
    // The sender is told 404 rather than 409, and the attempt must not use the present up: the
    // receiver's collect on the next line still has to succeed.
    EXPECT_EQ(Post(a, "/social/presents/collect", {{"present_id", present["id"]}}).status, 404);
    ASSERT_EQ(Post(b, "/social/presents/collect", {{"present_id", present["id"]}}).status, 200);
    EXPECT_EQ(Post(b, "/social/presents/collect", {{"present_id", present["id"]}}).status, 409);
    // The present is worth 100, so 1600 means a balance of 1500 before it. Had the second collect
    // also paid, this would be 1700.
    EXPECT_EQ(Coins(b), 1600);
}

TEST_F(SocialEndpoints, SocialRankingMapsNetworkIdsToPlayers) {
    Player a = SignUp("s-5");
    Player b = SignUp("s-6");
    ASSERT_EQ(Post(b, "/user/register/facebook", {{"name", "Bea"}, {"facebook_id", "98765"}}).status, 200);
    // The ids go out as JSON numbers and come back as strings. Nobody registered 111, so it is
    // left out of the reply instead of failing the request, which leaves one row.
    const Reply r = Read(client_->Post("/social/ranking", Identity(a), "{\"facebook_ids\" : [98765,111]}",
                                       "application/json"));
    ASSERT_EQ(r.status, 200) << r.body.dump();
    ASSERT_EQ(r.body.size(), 1u);
    EXPECT_EQ(r.body[0]["facebook_id"], "98765");
    EXPECT_EQ(r.body[0]["user"]["id"], b.id);
    EXPECT_EQ(r.body[0]["points"], 0);
    // Well-formed JSON with a number where the list belongs gets the same 422 as a body that does
    // not parse at all.
    EXPECT_EQ(
        Read(client_->Post("/social/ranking", Identity(a), "{\"facebook_ids\" : 5}", "application/json"))
            .status,
        422);
    EXPECT_EQ(Read(client_->Post("/social/ranking", Identity(a), "{not json", "application/json")).status,
              422);
}

// Refused challenges credit and take nothing: to oneself, to no one, and a score posted on someone
// else's challenge.
TEST_F(SocialEndpoints, ChallengesOutsideTheirTwoPlayersAreRefused) {
    Player a = SignUp("s-c1");
    Player b = SignUp("s-c2");
    Player stranger = SignUp("s-c3");
    // Taken before the refused challenges, so that the single difference checked at the end covers
    // them as well as the accepted one.
    const int64_t before = Coins(a);
    EXPECT_EQ(
        Post(a, "/match/challenge", {{"user_to_challenge_id", a.id}, {"challenge_prize_id", "1"}}).status,
        404);
    EXPECT_EQ(
        Post(a, "/match/challenge", {{"user_to_challenge_id", "987654"}, {"challenge_prize_id", "1"}}).status,
        404);
    const Reply created =
        Post(a, "/match/challenge", {{"user_to_challenge_id", b.id}, {"challenge_prize_id", "1"}});
    ASSERT_EQ(created.status, 200) << created.body.dump();
    // The score form needs both the challenge id and the seed handed out with the match, so both
    // are kept from this reply.
    const std::string id = created.body["challenge_id"];
    const int64_t seed = created.body["match"]["seed"];
    ASSERT_EQ(Post(a, "/match", ScoreForm(a, 5000, seed, "1", 1, 1, now_, id)).status, 200);
    const int64_t strangerBefore = Coins(stranger);
    // The stranger's 9000 would beat the 5000 already posted, so a server that ignored who is
    // posting would have a winner to pay here.
    EXPECT_EQ(Post(stranger, "/match", ScoreForm(stranger, 9000, seed, "1", 1, 1, now_, id)).status, 404);
    EXPECT_EQ(Post(stranger, "/match/challenge/seen", {{"challenge_id", id}}).status, 404);
    EXPECT_EQ(Coins(stranger), strangerBefore);
    EXPECT_EQ(Coins(a), before - 100);  // the stake of the one challenge made
    EXPECT_TRUE(Get(stranger, "/match/challenge").body["challenged_by_users"].empty());
}

// Two score posts of the challenged side at once: one counts, the prize is paid once.
TEST_F(SocialEndpoints, ConcurrentAcceptsOfOneChallengeCountOnce) {
    Player a = SignUp("s-c4");
    Player b = SignUp("s-c5");
    const Reply created =
        Post(a, "/match/challenge", {{"user_to_challenge_id", b.id}, {"challenge_prize_id", "1"}});
    ASSERT_EQ(created.status, 200);
    const std::string id = created.body["challenge_id"];
    const int64_t seed = created.body["match"]["seed"];
    ASSERT_EQ(Post(a, "/match", ScoreForm(a, 1000, seed, "1", 1, 1, now_, id)).status, 200);
    // Read after the challenge is created and before the challenged side posts, so b's stake is
    // still in this balance.
    const int64_t before = Coins(b);
    // Each thread writes only its own element and the main thread reads them after the joins, so
    // no lock is needed.
    int statuses[2] = {};
    std::vector<std::thread> posts;
    for (int i = 0; i < 2; ++i)
        posts.emplace_back([&, i] {
            // A client per thread gives each post its own connection, so the two can be under way
            // together.
            httplib::Client own("127.0.0.1", port_);
            // The time given to the form differs by one between the threads, so the posts are two
            // separate submissions and not one repeated word for word. Their 2000 beats the 1000
            // of the other side.
            auto r =
                own.Post("/match", Identity(b), FormBody(ScoreForm(b, 2000, seed, "1", 1, 1, now_ + i, id)),
                         "application/x-www-form-urlencoded");
            // No reply at all is recorded as -1, which counts as a failure below and shows up in
            // the printed statuses.
            statuses[i] = r ? r->status : -1;
        });
    for (auto& t : posts)
        t.join();
    EXPECT_EQ((statuses[0] == 200) + (statuses[1] == 200), 1) << statuses[0] << " " << statuses[1];
    EXPECT_EQ(Coins(b), before - 100 + 200);  // one stake, one prize
}

// Two collects of one present at once: credited once.
TEST_F(SocialEndpoints, ConcurrentCollectsOfOnePresentPayOnce) {
    Player a = SignUp("s-p1");
    Player b = SignUp("s-p2");
    ASSERT_EQ(Post(a, "/social/friends", {{"friend_user_id", b.id}}).status, 200);
    ASSERT_EQ(Post(a, "/social/presents", {{"receiving_user_id", b.id}, {"present_config_id", "1"}}).status,
              200);
    const std::string present = Get(b, "/social/presents").body["received_presents"][0]["id"];
    const int64_t before = Coins(b);
    // Three threads race for the same present id, and exactly one of them may be answered with
    // 200.
    int ok = 0;
    std::vector<std::thread> collects;
    std::mutex m;
    for (int i = 0; i < 3; ++i)
        collects.emplace_back([&] {
            httplib::Client own("127.0.0.1", port_);
            auto r = own.Post("/social/presents/collect", Identity(b), FormBody({{"present_id", present}}),
                              "application/x-www-form-urlencoded");
            // Taken only after the reply has arrived, so the lock guards the counter without
            // lining the requests up one behind another.
            std::lock_guard<std::mutex> lock(m);
            ok += r && r->status == 200;
        });
    for (auto& t : collects)
        t.join();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Coins(b), before + 100);
}

}  // namespace lm::server::test
