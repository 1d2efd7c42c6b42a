// The other game endpoints: their wire form and what each reply stores and tells the screens.
#include "BackendFixture.h"
#include "backend/ReplyTargets.h"

using lm::Json;

namespace {

// Every screen controller a reply can reach, recording the calls.
struct Screens : lm::Controller,
                 ShopReplyTarget,
                 DailyChestReplyTarget,
                 HomeIslandReplyTarget,
                 IslandMapReplyTarget,
                 HomeLayoutReplyTarget,
                 HomeReplyTarget,
                 BoosterOfferReplyTarget,
                 FriendsReplyTarget,
                 SocialReplyTarget,
                 InviteWindowReplyTarget {
    // Each entry is the method's name followed by its arguments, in call order, so one comparison
    // checks which methods a reply reached, with what values and in what sequence.
    std::vector<std::string> calls;
    void RellenaCabecera() override { calls.push_back("RellenaCabecera"); }
    void CompraCofreCB(int c, int g, int b) override {
        calls.push_back("CompraCofreCB " + std::to_string(c) + " " + std::to_string(g) + " " +
                        std::to_string(b));
    }
    void AfterCallback() override { calls.push_back("AfterCallback"); }
    void SetUserData() override { calls.push_back("SetUserData"); }
    void UpdateCoins() override { calls.push_back("UpdateCoins"); }
    void SetUserDataCB(int64_t end) override { calls.push_back("SetUserDataCB " + std::to_string(end)); }
    void CompruebaPremiosRanking() override { calls.push_back("CompruebaPremiosRanking"); }
    void ActivaBadgeAmigos() override { calls.push_back("ActivaBadgeAmigos"); }
    void DesbloqueaCasinoCB() override { calls.push_back("DesbloqueaCasinoCB"); }
    void SetRankingData() override { calls.push_back("SetRankingData"); }
    void CheckRetos() override { calls.push_back("CheckRetos"); }
    void VerVideoCB() override { calls.push_back("VerVideoCB"); }
    void ObtenerListaDeAmigosCB() override { calls.push_back("ObtenerListaDeAmigosCB"); }
    void OrganizaRetos() override { calls.push_back("OrganizaRetos"); }
    void CodigoAmigo(int result) override { calls.push_back("CodigoAmigo " + std::to_string(result)); }
    void AsignaPuntosSocial(const std::string& fid, int points, const std::string& uid) override {
        calls.push_back("AsignaPuntosSocial " + fid + " " + std::to_string(points) + " " + uid);
    }
    void MuestraRevanchas() override { calls.push_back("MuestraRevanchas"); }
    void RegaloYaEnviado(const std::string& uid) override { calls.push_back("RegaloYaEnviado " + uid); }
    void RegaloRecibido(const std::string& uid, int type, int amount, const std::string& id) override {
        calls.push_back("RegaloRecibido " + uid + " " + std::to_string(type) + " " + std::to_string(amount) +
                        " " + id);
    }
    void RellenaPremiosInvitar() override { calls.push_back("RellenaPremiosInvitar"); }
};

}  // namespace

class EndpointsTest : public BackendTest {
protected:
    // The scene creates the controller and this pointer only observes it. It is set anew by each
    // ShowWithScreens and must not be used once another screen has loaded.
    Screens* screens = nullptr;
    // Shows `name` with the recording controller on it.
    void ShowWithScreens(const std::string& name) {
        // SetUp has already registered these names with empty screens; registering again puts the
        // recording controller on the one under test. The pointer is filled when the scene is
        // built, during the load and frame of Show.
        lm::SceneManager::Get().Register(
            name, [this](lm::Scene& scene) { screens = scene.AddController<Screens>(); });
        Show(name);
    }
    // Reading also empties the record, so each check sees only the calls made since the previous
    // one. A bare call to it throws away calls a test doesn't care about.
    std::vector<std::string> Calls() {
        auto out = screens->calls;
        screens->calls.clear();
        return out;
    }
    using Calls_ = std::vector<std::string>;
};

TEST_F(EndpointsTest, WireFormOfEveryEndpoint) {
    Services& s = Start();
    // The device id closes the body of each POST in the table and is the whole body where the
    // endpoint has no other field.
    const std::string uuid = std::string("uuid=") + kDevice;
    // The GET endpoints carry the card count and casino id, both 0 because no match has been
    // chosen. The address lookup, /config/url, is the exception and goes out without a query.
    const std::string query = "?cards=0&casino_id=0";
    struct Row {
        std::function<void()> call;
        const char* method;
        std::string target;
        std::string body;
    };
    // The rows run in order against one Services object, so state left by one call is still there
    // for the next. The friend code with a space shows the form encoding: "AB CD" goes out as
    // "AB+CD".
    const Row rows[] = {
        {[&] { s.GetURl(); }, "GET", "/config/url", ""},
        {[&] { s.GetConfig(); }, "GET", "/config" + query, ""},
        {[&] { s.Login(true); }, "POST", "/user/login", uuid},
        {[&] { s.RegisterNewUser("Ana"); }, "POST", "/user/register", "name=Ana&" + uuid},
        {[&] { s.RegisterNewUserFacebook("", "fb1"); }, "POST", "/user/register/facebook",
         "facebook_id=fb1&" + uuid},
        {[&] { s.GetIsland(); }, "GET", "/island" + query, ""},
        {[&] { s.GetMatch(); }, "GET", "/match" + query, ""},
        {[&] { s.GetDailyRewardSinVideo(); }, "POST", "/daily-bonus/collect", uuid},
        {[&] { s.CompraCaja("2"); }, "POST", "/shop/chest/buy", "chest_id=2&" + uuid},
        {[&] { s.PostComprarCoinsPorGemas("9"); }, "POST", "/shop/gems/buy", "item_id=9&" + uuid},
        {[&] { s.CompraCasino(4); }, "POST", "/casino/unlock", "casino_id=4&" + uuid},
        {[&] { s.GetRanking(true); }, "GET", "/ranking" + query, ""},
        {[&] { s.GetListaAmigos(); }, "GET", "/social/friends" + query, ""},
        {[&] { s.GetListaAmigosRanking(); }, "GET", "/social/friends" + query, ""},
        {[&] { s.PostAddFriend("u9"); }, "POST", "/social/friends", "friend_user_id=u9&" + uuid},
        {[&] { s.PostFriendCode("AB CD"); }, "POST", "/social/invitations/use-code",
         "friend_code=AB+CD&" + uuid},
        {[&] { s.GetSocialInvitationsPrizes(); }, "GET", "/social/invitations/prizes" + query, ""},
        {[&] { s.PostRecogerPremioAmigos("p1"); }, "POST", "/social/invitations/prizes/collect",
         "friend_invitation_prize_id=p1&" + uuid},
        {[&] { s.GetRetos(); }, "GET", "/match/challenge" + query, ""},
        {[&] { s.GetRevancha(); }, "GET", "/match/challenge/rematch" + query, ""},
        {[&] { s.PostMandarRetoVisto("c1"); }, "POST", "/match/challenge/seen", "challenge_id=c1&" + uuid},
        {[&] { s.GetDailyMatchPlayed(); }, "POST", "/user/daily-match-played", uuid},
        {[&] { s.GetRegalos(); }, "GET", "/social/presents" + query, ""},
        {[&] { s.PostMandarRegalo("u2", "1"); }, "POST", "/social/presents",
         "receiving_user_id=u2&present_config_id=1&" + uuid},
        {[&] { s.PostRecibirRegalo("pr"); }, "POST", "/social/presents/collect", "present_id=pr&" + uuid},
        {[&] { s.PostTokenFirebase("t"); }, "POST", "/device/token", "type=1&token=t&" + uuid},
        {[&] { s.MandaMetrica("open"); }, "POST", "/metric", "name=open&" + uuid},
        {[&] { s.MandaMetricaNoUser("first_open"); }, "POST", "/metric/no-user", "name=first_open&" + uuid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        // The record is cleared before each call, so whatever is found afterwards was sent by this
        // row.
        server.ClearRecord();
        row.call();
        ASSERT_TRUE(Settle());
        auto sent = server.Requests();
        // Exactly one request is expected after everything has settled, so a retry or a follow-up
        // request would fail here as well. This also guards the index 0 used below.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, row.method);
        EXPECT_EQ(sent[0].target, row.target);
        EXPECT_EQ(sent[0].body, row.body);
    }
}

TEST_F(EndpointsTest, RankingReplyFindsTheWeeklyRankingWhereverItIs) {
    Services& s = Start();
    ShowWithScreens("Isla2");
    // The weekly ranking, type 1 and subtype 1, comes second on purpose: a handler that relied on
    // position would store the other one in its place. The lists differ in length and content so
    // that a mix-up shows.
    Json reply = Json::parse(R"({
      "rankings":[
        {"type":2,"subtype":2,"ranking":[{"n":"m"}],"country_ranking":["mc"],"user_country_ranking":{"rank":4},
         "user_ranking":{"rank":9,"points":"70"},"start_time":5,"end_time":6,"prizes":["pm"]},
        {"type":1,"subtype":1,"ranking":[{"n":"w1"},{"n":"w2"}],"country_ranking":["wc"],
         "user_country_ranking":{"rank":2},"user_ranking":{"rank":3,"points":120},"start_time":1000,
         "end_time":2000,"prizes":["pw"]}],
      "prizes":{"weekly":{"reward_type":1,"reward_amount":500}},
      "user":{"coins":10,"gems":20,"boosters":[],"booster_uses":30}})");
    s.RankingHomeCB(reply);
    EXPECT_EQ(s.Ranking().rankingParaSocial.size(), 2u);
    EXPECT_EQ(s.Ranking().rankingParaSocialMensual[0]["n"], "m");
    EXPECT_EQ(s.Ranking().rankingCountry[0], "wc");
    EXPECT_EQ(s.Ranking().userCountryRanking["rank"], 2);
    EXPECT_EQ(s.Ranking().userGlobalRanking["rank"], 3);
    EXPECT_EQ(s.Ranking().rankingCountryMensual[0], "mc");
    EXPECT_EQ(s.Ranking().userGlobalRankingMensual["rank"], 9);
    // The points are kept as text, although this entry sends them as the number 120 and the other
    // one as a string.
    EXPECT_EQ(s.Ranking().copasRanking, "120");
    EXPECT_EQ(s.Ranking().tiempoInicioSemanal, 1000);
    EXPECT_EQ(s.Ranking().tiempoFinalSemanal, 2000);
    EXPECT_EQ(s.Ranking().tiempoInicioMensual, 0);  // an endless ranking has no times
    EXPECT_EQ(s.Ranking().tiempoFinalMensual, 0);
    EXPECT_EQ(s.Ranking().prizesSemanal[0], "pw");
    EXPECT_EQ(s.Ranking().prizesMensual[0], "pm");
    // Only a weekly prize is in the reply, so only the weekly flag rises.
    EXPECT_TRUE(s.Ranking().premioSemanalPendiente);
    EXPECT_FALSE(s.Ranking().premioMensualPendiente);
    EXPECT_EQ(s.Ranking().premioRankingSemanal["reward_amount"], 500);
    EXPECT_EQ(s.Wallet().userCoins, 10);
    // SetUserDataCB receives 6, the end time of the type 2 entry, even though the stored end time
    // for that ranking stays 0. The screens are told in this order.
    EXPECT_EQ(Calls(),
              (Calls_{"UpdateCoins", "CompruebaPremiosRanking", "SetUserDataCB 6", "SetRankingData"}));

    // No prizes this time: the pending flags stay; an empty entry counts as 0 points.
    reply.erase("prizes");
    // Index 1 is the weekly entry. Without a points field the text must fall back to "0" and not
    // keep the "120" of the first reply.
    reply["rankings"][1]["user_ranking"] = Json::object();
    s.RankingHomeCB(reply);
    EXPECT_TRUE(s.Ranking().premioSemanalPendiente);
    EXPECT_EQ(s.Ranking().copasRanking, "0");
}

TEST_F(EndpointsTest, FriendCodeResultsWhetherTheyCameWith200Or400) {
    Services& s = Start();
    ShowWithScreens("Social");
    // Replies scripted for the same route are used up in the order they were added, one for each
    // pass of the loop below. They vary both the status and the form of the code: text, number,
    // absent and text again.
    server.On("POST", "/social/invitations/use-code", ScriptedReply{400, R"({"error_code":"2"})"});
    server.On("POST", "/social/invitations/use-code", ScriptedReply{200, R"({"error_code":1})"});
    server.On("POST", "/social/invitations/use-code", ScriptedReply{200, R"({})"});
    server.On("POST", "/social/invitations/use-code", ScriptedReply{500, R"({"error_code":"1"})"});
    for (int i = 0; i < 4; ++i) {
        s.PostFriendCode("CODE");
        ASSERT_TRUE(Settle());
    }
    // Four replies give three calls. A 400 with a code and a 200 both reach the screen, a missing
    // code counts as 0, and the 500 is not passed on even though its body holds a code.
    EXPECT_EQ(Calls(), (Calls_{"CodigoAmigo 2", "CodigoAmigo 1", "CodigoAmigo 0"}));
    EXPECT_FALSE(s.Flags().hasTryToRestoreSession);  // a refused code is not a lost account
    // Starting a new account would be the sign that the 400 had been handled as a lost session.
    EXPECT_EQ(server.Count("POST", "/user/register"), 0u);
}

TEST_F(EndpointsTest, ChallengesAndTheFriendsBadge) {
    Services& s = Start();
    ShowWithScreens("Social");
    // One entry on one side and two on the other make swapped lists visible: listaRetosHome takes
    // the two from challenged_by_users and retosHechos the one from challenged_users.
    s.GetRetosCB(
        Json::parse(R"({"challenged_users":[{"id":"a"}],"challenged_by_users":[{"id":"b"},{"id":"c"}]})"));
    EXPECT_TRUE(s.Social().BadgeAmigosActivado);
    EXPECT_EQ(s.Social().listaRetosHome.size(), 2u);
    EXPECT_EQ(s.Social().retosHechos.size(), 1u);
    EXPECT_EQ(Calls(), (Calls_{"OrganizaRetos", "CheckRetos", "ActivaBadgeAmigos"}));
    // An empty reply must replace the earlier lists and turn the badge off again, not leave the
    // old entries standing.
    s.GetRetosCB(Json::parse(R"({"challenged_users":[],"challenged_by_users":[]})"));
    EXPECT_FALSE(s.Social().BadgeAmigosActivado);
    EXPECT_TRUE(s.Social().listaRetosHome.empty());

    s.GetRevanchaCB(
        Json::parse(R"({"challenged_users":[{"id":"r"}],"challenged_by_users":[],"users_ranking":[1]})"));
    EXPECT_EQ(s.Social().retosHechosRevancha.size(), 1u);
    EXPECT_EQ(s.Social().retosPuntos.size(), 1u);
    // Drops the calls of the last two handlers, so that the next check starts from nothing.
    Calls();

    // RankingSocialCB asks for the challenges itself once it has handed out the points, and this
    // is the reply to that request.
    server.On("GET", "/match/challenge", 200, R"({"challenged_users":[],"challenged_by_users":[]})");
    // The first row has its id and points as text and the second as numbers; both must reach the
    // screen in the same form.
    s.RankingSocialCB(Json::parse(R"([{"facebook_id":"1234","points":"15","user":{"id":"u7"}},
                                       {"facebook_id":5678,"points":3,"user":{"id":"u8"}}])"));
    ASSERT_TRUE(Settle());
    // Both rows are handed out before the challenge reply is handled. ActivaBadgeAmigos is called
    // although the lists are empty, so a screen can't take the call itself to mean that the badge
    // is on.
    EXPECT_EQ(Calls(), (Calls_{"AsignaPuntosSocial 1234 15 u7", "AsignaPuntosSocial 5678 3 u8",
                               "OrganizaRetos", "CheckRetos", "ActivaBadgeAmigos"}));
    // Two friends lead to one request, not one for each row.
    EXPECT_EQ(server.Count("GET", "/match/challenge"), 1u);
}

TEST_F(EndpointsTest, PresentsReachTheMatchingRowsOnlyWhenUncollected) {
    Services& s = Start();
    // Each list has one collected and one open present, with the flag as text in the first list
    // and as a boolean in the second. The text "false" must count as false, though it is not an
    // empty string.
    Json reply = Json::parse(R"({
      "sent_presents":[{"receiving_user":{"id":"u1"},"collected":"false"},{"receiving_user":{"id":"u2"},"collected":"true"}],
      "received_presents":[{"sending_user":{"id":"u3"},"collected":false,"reward_type":"2","reward_amount":5,"id":"p9"},
                           {"sending_user":{"id":"u4"},"collected":true,"reward_type":1,"reward_amount":1,"id":"p1"}]})");
    s.GetRegalosCB(reply);  // no social screen: nothing to mark
    ShowWithScreens("Social");
    s.GetRegalosCB(reply);
    // The collected presents of u2 and u4 are left out. The reward type "2" arrives as text and is
    // passed on as a number.
    EXPECT_EQ(Calls(), (Calls_{"RegaloYaEnviado u1", "RegaloRecibido u3 2 5 p9"}));
}

TEST_F(EndpointsTest, ShopCasinoDailyAndInviteReplies) {
    Services& s = Start();
    ShowWithScreens("Tienda");
    // The user part is shared by two of the replies below, which are pieced together around it as
    // raw JSON text.
    const std::string user =
        R"("user":{"coins":40,"gems":8,"boosters":[{"id":4,"uses":1}],"booster_uses":12})";
    s.CompraCajaCB(Json::parse("{" + user + R"(,"chest":{"coins":0,"gems":0,"booster_uses":5}})"));
    // Zero amounts are passed on as they are, and the header is refreshed before the chest's
    // content is shown.
    EXPECT_EQ(Calls(), (Calls_{"RellenaCabecera", "CompraCofreCB 0 0 5"}));
    EXPECT_EQ(s.Wallet().usergems, 8);
    // The value comes from the booster entry with id 4, which has one use.
    EXPECT_EQ(s.Boosters().usosTiempo, 1);

    // This user object has no list of boosters, and the handler must cope with that while it
    // updates coins and gems.
    s.PostComprarCoinsPorGemasCB(Json::parse(R"({"user":{"coins":140,"gems":3,"booster_uses":12}})"));
    EXPECT_EQ(s.Wallet().userCoins, 140);
    EXPECT_EQ(s.Wallet().usergems, 3);
    EXPECT_EQ(Calls(), (Calls_{"RellenaCabecera"}));

    ShowWithScreens("Isla1_3D");
    pref::Tutorial1.Set(1);
    s.CompraCasinoCB(Json::parse(R"({"user":{"coins":5},"islands":)" + Islands(6) + "}"));
    EXPECT_EQ(s.Wallet().userCoins, 5);
    // Islands(6) unlocks casinos 1 to 6: all five of the first island and the first of the second,
    // numbered 5 * (2 - 1) + 1 = 6.
    EXPECT_EQ(s.GetUltimoCasinoDesbloquedado(), 6);
    EXPECT_FALSE(s.Flags().islaOk);  // an unlock does not stand for the start-up's island reply
    EXPECT_EQ(Calls(), (Calls_{"DesbloqueaCasinoCB"}));

    s.SendChestRewardsCB(Json::parse(
        "{" + user +
        R"(,"daily_video_reward":{"blocked_until":1,"next_reward":{"id":2,"type":1,"amount":9}}})"));
    s.GetDailyRewardSinVideoCB(Json::parse(R"({"user":{"coins":1,"gems":1}})"));
    s.GetSocialInvitationsPrizesCB(Json::parse(R"({"invited_users":3})"));
    // The friends arrive as a bare array and not inside an object. The calls of these four
    // handlers are read together below, so their order is checked too.
    s.GetListaAmigosCB(Json::parse(R"([{"user":{"id":"1","name":"A"},"points":3}])"));
    EXPECT_EQ(s.Social().premiosInvitar["invited_users"], 3);
    EXPECT_EQ(s.Social().listaDeAmigos.size(), 1u);
    EXPECT_EQ(Calls(),
              (Calls_{"AfterCallback", "SetUserData", "RellenaPremiosInvitar", "ObtenerListaDeAmigosCB"}));
}

TEST_F(EndpointsTest, VideoCoinsReplyUpdatesTheScreenTheVideoWasWatchedOn) {
    Services& s = Start();
    pref::Tutorial1.Set(1);
    // Casinos 1 to 8 are unlocked, so the highest is the third on the second island, 5 + 3. The
    // case that leaves the results screen ends on Isla2.
    s.GetIslandCB(Json::parse(Islands(8)));
    // The two placement names are set before the cases run, because on Game1Carton the same reply
    // leads to a call for one of them and to none for the other.
    s.StateForTests().remote.placementBoosters = "boost_vid";
    s.StateForTests().remote.placementDaily = "daily_vid";
    struct Case {
        const char* screen;
        const char* placement;
        Calls_ calls;
        const char* after;
    };
    const Case cases[] = {
        {"Home", "home", {"UpdateCoins"}, "Home"},
        {"Isla2", "home", {"UpdateCoins"}, "Isla2"},
        {"Tienda", "shop", {}, "Tienda"},
        {"Game1Carton", "daily_vid", {}, "Game1Carton"},
        {"Game1Carton", "boost_vid", {"VerVideoCB"}, "Game1Carton"},
        {"ResultadosNew", "lost", {}, "Isla2"},  // back to the islands
    };
    const Json reply = Json::parse(R"({"user":{"coins":50,"booster_uses":2}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.placement);
        ShowWithScreens(c.screen);
        // The handler picks its reaction from this value and clears it when done, so each case has
        // to set it again.
        s.StateForTests().flags.placementGuardado = c.placement;
        s.GetFreeCoinsCB(reply);
        // The calls must be read before the next frame. In the last case that frame replaces the
        // screen, and the controller behind the pointer goes with it.
        EXPECT_EQ(Calls(), c.calls);
        // A screen change asked for by the handler takes effect within a frame, so the active name
        // is compared only after one has run.
        Frame();
        EXPECT_EQ(Screen(), c.after);
        EXPECT_EQ(s.Flags().placementGuardado, "");
    }
}
