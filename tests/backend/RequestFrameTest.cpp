// The request frame: builders, headers, bodies, base address, and what failures do.
#include <algorithm>

#include "BackendFixture.h"
#include "backend/ReplyTargets.h"
#include "common/Md5.h"
#include "platform/Trace.h"

using lm::Json;

namespace {

// What one builder must send. The session header has no column because it depends on being signed
// in, not on the builder.
struct HeaderCase {
    const char* builder;
    const char* method;
    bool version, language;
};

}  // namespace

class RequestFrameTest : public BackendTest {};

// Runs four builders in two session states, eight requests in all, each checked alone against its
// row.
TEST_F(RequestFrameTest, EachBuilderSendsExactlyItsHeaders) {
    Services& s = Start();
    const HeaderCase cases[] = {{"GetService", "POST", true, true},
                                {"GetServiceMatch", "GET", true, false},
                                {"GetServiceSendScore", "POST", false, false},
                                {"GetServiceURL", "GET", true, false}};
    for (bool signedIn : {false, true}) {
        // The session is set directly, so no sign-in request enters the record. An empty string
        // means signed out.
        s.ClientForTests().SetSession(signedIn ? "tok-9" : "");
        for (const HeaderCase& c : cases) {
            SCOPED_TRACE(std::string(c.builder) + (signedIn ? " signed in" : " before sign-in"));
            // Clearing before each request is what lets the checks below expect exactly one entry
            // and read it as all[0].
            server.ClearRecord();
            std::string b = c.builder;
            if (b == "GetService") s.GetService("svc", "op", {}, nullptr);
            if (b == "GetServiceMatch") s.GetServiceMatch("svc", "op", {{"ignored", "1"}}, nullptr);
            if (b == "GetServiceSendScore") s.GetServiceSendScore("svc", "op", {}, nullptr);
            if (b == "GetServiceURL") s.GetServiceURL("svc", "op", {}, nullptr);
            ASSERT_TRUE(Settle());
            auto all = server.Requests();
            ASSERT_EQ(all.size(), 1u);
            const RecordedRequest& r = all[0];
            EXPECT_EQ(r.method, c.method);
            // Absent before sign-in, not merely empty.
            EXPECT_EQ(r.HasHeader("x-session"), signedIn);
            if (signedIn) {
                EXPECT_EQ(r.Header("x-session"), "tok-9");
            }
            EXPECT_EQ(r.Header("x-uuid"), kDevice);
            EXPECT_EQ(r.Header("User-Agent"), "Android");
            // Presence is compared in both directions, so an extra header fails as surely as a
            // missing one. The value is compared only where the header is expected.
            EXPECT_EQ(r.HasHeader("x-version"), c.version);
            if (c.version) {
                EXPECT_EQ(r.Header("x-version"), lm::Device::AppVersion());
            }
            EXPECT_EQ(r.HasHeader("x-language"), c.language);
            if (c.language) {
                EXPECT_EQ(r.Header("x-language"), Services::LanguageCode());
            }
        }
    }
    // The loop compares the header with LanguageCode itself, which would pass for any value, so
    // the permitted values are checked here.
    EXPECT_TRUE(Services::LanguageCode() == "es" || Services::LanguageCode() == "en");
}

// The caller passes no fields, yet the query appears: GetServiceMatch adds cards and casino_id by
// itself to whatever path it is given.
TEST_F(RequestFrameTest, ReadsCarryTheStoredCardCountAndCasinoWhateverThePath) {
    Services& s = Start();
    s.GetServiceMatch("ranking", "", {}, nullptr);
    ASSERT_TRUE(Settle());
    // Nothing is stored yet, so both values are 0. The empty operation adds no trailing slash to
    // the path.
    EXPECT_EQ(server.Last("GET", "/ranking").target, "/ranking?cards=0&casino_id=0");

    // Changed while the same Services is running, which shows that the preferences are read for
    // each request and not once at start.
    pref::numeroCartones.Set(3);
    pref::casinoElegido.Set(7);
    s.GetServiceMatch("social/presents", "collect", {}, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Last("GET", "/social/presents").target, "/social/presents?cards=3&casino_id=7");
    EXPECT_EQ(s.Client().LastRequest(), server.Base() + "/social/presents?cards=3&casino_id=7");
}

// An operation is joined to its service with a slash, while an empty one leaves the service path
// as it is, including slashes of its own.
TEST_F(RequestFrameTest, BodiesAndPaths) {
    Services& s = Start();
    s.GetService("user", "login", {}, nullptr);
    s.GetService("shop/gems/buy", "", {{"name", "Ana & Bo=ñ x"}, {"b", "1"}}, nullptr);
    s.GetServiceSendScore("match", "", {{"points", "10"}}, nullptr);
    ASSERT_TRUE(Settle());
    // With no fields of its own, the body is the uuid alone.
    EXPECT_EQ(server.Last("POST", "/user/login").body, std::string("uuid=") + kDevice);
    EXPECT_EQ(server.Last("POST", "/user/login").Header("Content-Type"), "application/x-www-form-urlencoded");
    // Form encoding turns a space into +, & into %26 and = into %3D, and writes ñ as its two UTF-8
    // bytes, C3 B1. The uuid follows the caller's fields, which keep their order.
    EXPECT_EQ(server.Last("POST", "/shop/gems/buy").body,
              std::string("name=Ana+%26+Bo%3D%C3%B1+x&b=1&uuid=") + kDevice);
    // The score builder sends only the fields it was given, with no uuid added.
    EXPECT_EQ(server.Last("POST", "/match").body, "points=10");
}

TEST_F(RequestFrameTest, DirectRequestsHaveTheirOwnBodiesAndHeaders) {
    Services& s = Start();
    s.ClientForTests().SetSession("tok-2");
    server.On("PUT", "/user", 200, "{}");
    server.On("POST", "/social/ranking", 200, "[]");
    // An empty argument is left out of the body altogether, so one call sends only name and the
    // other only test_group.
    s.CambiaDeNombre("José & Ana", "");
    s.CambiaDeNombre("", "12");
    s.RankingSocial({"1234", "5678"});
    ASSERT_TRUE(Settle());

    auto puts = server.RequestsTo("PUT", "/user");
    ASSERT_EQ(puts.size(), 2u);
    // The two requests may be recorded in either order. Sorting by body puts name before
    // test_group, which fixes what each index means.
    std::sort(puts.begin(), puts.end(), [](auto& a, auto& b) { return a.body < b.body; });
    EXPECT_EQ(puts[0].body, "name=Jos%C3%A9+%26+Ana");
    EXPECT_EQ(puts[1].body, "test_group=12");
    for (auto& r : puts) {
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.Header("x-session"), "tok-2");
        EXPECT_TRUE(r.HasHeader("x-version"));
        EXPECT_FALSE(r.HasHeader("x-language"));
    }
    RecordedRequest ranking = server.Last("POST", "/social/ranking");
    // The whole text is compared, including the space before the colon and the ids written as bare
    // numbers without quotes.
    EXPECT_EQ(ranking.body, "{\"facebook_ids\" : [1234,5678]}");
    EXPECT_EQ(ranking.Header("Content-Type"), "application/json");
    // A name change applies itself; a test-group request does not touch the local group.
    EXPECT_TRUE(s.Profile().user == "José & Ana");
}

TEST_F(RequestFrameTest, SocialIdsThatAreNotNumbersStayOutOfTheBody) {
    // Ids go into the JSON unquoted, so the second entry would close the array and add a key of
    // its own. It is dropped whole, not cut down to 3, as is the empty string; the remaining ids
    // keep their order.
    EXPECT_EQ(Services::FacebookIdsBody({"12", "3],\"x\":[4", "", "56"}), "{\"facebook_ids\" : [12,56]}");
    EXPECT_EQ(Services::FacebookIdsBody({}), "{\"facebook_ids\" : []}");
}

TEST_F(RequestFrameTest, BaseAddressFollowsReleaseThenTheServersLink) {
    {
        // The inner block ends this reference's scope before ResetRuntime and the second Start, so
        // the release half cannot use the first instance by mistake.
        Services& s = Start();
        EXPECT_EQ(Services::ServerAddress(), server.Base());
        s.GetServiceMatch("config", "", {}, nullptr);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(server.Count("GET", "/config"), 1u);
    }
    ResetRuntime();
    server.ClearRecord();
    BackendConfig release = Config();
    // With this flag set the address comes from urlRELEASE, which here ends in /rel, instead of
    // urlDEV.
    release.release = true;
    Services& s = Start(release);
    EXPECT_EQ(Services::ServerAddress(), server.Base() + "/rel");
    // The raw strings join into a link of the server's base followed by /v2. Only urlRELEASE takes
    // the new value; urlDEV must stay as configured.
    server.On("GET", "/rel/config/url", 200, R"({"link":")" + server.Base() + R"(/v2","obsolete":"0"})");
    s.GetURl();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Services::ServerAddress(), server.Base() + "/v2");
    EXPECT_EQ(s.Client().Config().urlRELEASE, server.Base() + "/v2");
    EXPECT_EQ(s.Client().Config().urlDEV, server.Base());
    EXPECT_EQ(server.Count("GET", "/v2/config"), 1u);  // the configuration request went to the new link
}

TEST_F(RequestFrameTest, HttpErrorsAreLoggedAndTheCallbackDoesNotRun) {
    Services& s = Start();
    // The body is valid JSON, so it is the status alone that keeps the callback from running.
    server.On("GET", "/island", 500, R"({"error":"boom"})");
    lm::LogCapture log;
    bool called = false;
    s.GetServiceMatch("island", "", {}, [&](const Json&) { called = true; });
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("Service unavailable. Please try again later.001 # HTTP/1.1 500"));
    // The body of a failed reply is still kept as the last response.
    EXPECT_EQ(s.Client().LastResponse(), R"({"error":"boom"})");
    // Status 400 on the loading screen sets this flag, so it shows here that a 500 does not enter
    // that recovery path.
    EXPECT_FALSE(s.Flags().hasTryToRestoreSession);
}

TEST_F(RequestFrameTest, BadRepliesAreLoggedWithoutCrashing) {
    BackendConfig config = Config();
    // Small enough to refuse the 202-byte reply from /b, while the 41-byte reply from /c still
    // gets through to its handler.
    config.maxReplyBytes = 64;
    Services& s = Start(config);
    server.On("GET", "/a", 200, "not json at all");
    // This is a well-formed array holding one long number, so only its length can be the reason
    // for refusing it.
    server.On("GET", "/b", 200, "[" + std::string(200, '1') + "]");
    server.On("GET", "/c", 200, R"({"user":"Rival","points":{"nested":true}})");
    lm::LogCapture log;
    int called = 0;
    s.GetServiceMatch("a", "", {}, [&](const Json&) { ++called; });
    s.GetServiceMatch("b", "", {}, [&](const Json&) { ++called; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(log.Contains("is not JSON"));
    EXPECT_TRUE(log.Contains("refused"));

    // A strict read that fails stops the handler and is logged; the game goes on.
    s.GetServiceMatch("c", "", {}, [&](const Json& r) { s.GetMatchCB(r); });
    // The reply is handled inside Settle, so the flag is set before the handler runs even though
    // the request is already queued. A completed match reply clears it; this one stops first, so
    // it must remain true.
    s.StateForTests().flags.match = true;
    ASSERT_TRUE(Settle());
    // The name is read before the points, so it is already stored when the object found in points
    // stops the handler. Earlier writes are not rolled back.
    EXPECT_EQ(s.Match().rival, "Rival");
    EXPECT_EQ(s.Match().puntosRival, 248);
    EXPECT_TRUE(s.Flags().match);
    EXPECT_TRUE(log.Contains("stopped"));
}

TEST_F(RequestFrameTest, AReplyAfterItsScreenClosedOnlyUpdatesServices) {
    Services& s = Start();
    using Modalidad = RecordingController<MatchReplyTarget>;
    // The scene owns its controllers and destroys them when it closes, so the count lives in the
    // test and the controller holds only a pointer to it.
    struct Counting : Modalidad {
        int* calls;
        explicit Counting(int* c) : calls(c) {}
        void GetMatchCallback() override { ++*calls; }
    };
    int calls = 0;
    lm::SceneManager::Get().Register("ModalidadConMando",
                                     [&](lm::Scene& scene) { scene.AddController<Counting>(&calls); });
    Show("ModalidadConMando");
    pref::Tutorial1.Set(1);
    pref::GamesPlayed.Set(9);
    server.On("GET", "/match", 200, R"({"user":"Eva","points":300,"seed":77})");
    s.GetMatch();
    Show("Isla2");  // the player left before the reply
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 0);
    // The match data is stored although no controller was left to call.
    EXPECT_EQ(s.Match().seed, 77);

    // The same reply with the screen still open must call once. Without this half, the zero above
    // could also mean that the callback never runs at all.
    Show("ModalidadConMando");
    s.GetMatch();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 1);
}

// ---- 400 and 418 ----

TEST_F(RequestFrameTest, Status400OnTheLoadingScreenRegistersANamelessGuestAndPreloadsTheModeScreen) {
    // One refused sign-in sets off the whole chain: registration, a session taken from its reply,
    // the island request, and the mode screen loading in the background.
    Services& s = Start();
    // The rule for 400 depends on the current screen, so this must be showing before the reply
    // arrives.
    Show("Loading");
    server.On("POST", "/user/login", 400, R"({"error":"unknown device"})");
    server.On("POST", "/user/register", 200, Profile("tok-new", "user777"));
    server.On("GET", "/island", 200, Islands(1));
    lm::LogCapture log;
    s.Login(true);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(s.Flags().hasTryToRestoreSession);
    EXPECT_TRUE(log.Contains("User Not Linked"));
    ASSERT_EQ(server.Count("POST", "/user/register"), 1u);
    // Nameless means that the body has no name field, only the device's uuid.
    EXPECT_EQ(server.Last("POST", "/user/register").body, std::string("uuid=") + kDevice);
    // Asserted, not merely expected, because the next lines dereference it.
    ASSERT_TRUE(s.PreloadedModeScreen());
    EXPECT_EQ(s.PreloadedModeScreen()->sceneName, "Modalidad");
    EXPECT_FALSE(s.PreloadedModeScreen()->allowSceneActivation);
    EXPECT_EQ(Screen(), "Loading");  // held back until the islands are known
    EXPECT_TRUE(s.Flags().nuevoRegistro);
    EXPECT_TRUE(s.Flags().hazTutorial);
    EXPECT_EQ(s.Client().Session(), "tok-new");
    EXPECT_TRUE(s.Flags().islaOk);

    // This chooses casino 1 and lets the held screen activate; the change shows only after the
    // next frame.
    s.VeALaIslaQueToque();
    Frame();
    EXPECT_EQ(pref::casinoElegido.Get(), 1);
    EXPECT_EQ(Screen(), "Modalidad");
}

TEST_F(RequestFrameTest, ARegistrationRefusedWith400IsNotRepeatedForEver) {
    Services& s = Start();
    Show("Loading");
    server.On("POST", "/user/login", 400, "{}");
    server.On("POST", "/user/register", 400, "{}");
    s.Login(true);
    ASSERT_TRUE(Settle());
    // Extra frames after the client has settled give a late repeat the chance to show up in the
    // counts.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(server.Count("POST", "/user/login"), 1u);
    EXPECT_EQ(server.Count("POST", "/user/register"), 1u);
    EXPECT_FALSE(s.Flags().nuevoRegistro);

    // The loading screen's retry signs in again, and the 400 rule registers once more.
    s.StateForTests().flags.getUrlOk = s.StateForTests().flags.getConfigOk = true;
    // With both earlier startup steps marked as done, the retry goes on to the sign-in. Each count
    // rises from one to two, so a retry adds a single attempt and not a loop.
    s.RetryStartup();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("POST", "/user/login"), 2u);
    EXPECT_EQ(server.Count("POST", "/user/register"), 2u);
}

TEST_F(RequestFrameTest, Status400ElsewhereGoesBackToTheIslands) {
    Services& s = Start();
    pref::Tutorial1.Set(1);
    // The handler is called directly, so the island state is in place without a request. It
    // decides which screen the 400 leads back to, here Isla1_3D.
    s.GetIslandCB(Json::parse(Islands(1)));  // casino 2 locked
    Show("Tienda");
    server.On("POST", "/shop/chest/buy", 400, "{}");
    s.CompraCaja("1");
    ASSERT_TRUE(Settle());
    // Registering a guest belongs to the loading screen; a refused purchase must not create a new
    // user.
    EXPECT_EQ(server.Count("POST", "/user/register"), 0u);
    EXPECT_EQ(Screen(), "Isla1_3D");
}

TEST_F(RequestFrameTest, NetworkErrorsThatMerelyMentionTheCodesAreOrdinaryFailures) {
    // A transport that fails every request with a message holding both codes, and no HTTP status.
    struct FailingClient : lm::HttpClient {
        std::vector<std::pair<lm::HttpCallback, lm::HttpResponse>> queue;
        // Replies are queued and not delivered from inside Send, so callers see the same delay as
        // with a real transport. The id is the queue's new length, so it starts at 1.
        uint64_t Send(lm::HttpRequest, lm::HttpCallback done) override {
            lm::HttpResponse r;
            // 418 sits in the host name and 400 in the first three digits of 4000, while the
            // status is left unset. Recovery must go by the status, as a search of this text would
            // find either code.
            r.error = "Failed to connect to x418.example port 4000: Connection refused";
            queue.emplace_back(std::move(done), r);
            return queue.size();
        }
        void Cancel(uint64_t) override {}
        void Poll() override {
            // A callback may send another request, which would grow the vector while the loop
            // walks it. Moving the entries out first leaves such a request for the next poll.
            auto ready = std::move(queue);
            queue.clear();
            for (auto& [done, r] : ready)
                done(r);
        }
        size_t InFlight() const override { return queue.size(); }
    } failing;
    lm::HttpClient::Set(&failing);
    Services& s = Start();
    Show("Loading");
    lm::LogCapture log;
    s.Login(true);
    s.SendScore(5, "1");
    for (int i = 0; i < 5; ++i)
        Frame();
    // The failing client is local to this test, so the fixture's own client goes back before it is
    // destroyed.
    lm::HttpClient::Set(http.get());
    EXPECT_FALSE(s.Flags().hasTryToRestoreSession);
    EXPECT_FALSE(s.PreloadedModeScreen());
    // Failed requests must be counted as finished too, or the client would seem busy for ever.
    EXPECT_EQ(s.PendingRequests(), 0);
    EXPECT_TRUE(
        log.Contains("Service unavailable. Please try again later.001 # Failed to connect to x418.example"));
    EXPECT_TRUE(s.Flags().scoreCall);  // left set for a later sign-in to resume
}

TEST_F(RequestFrameTest, Status418DuringAScorePostSignsInOnceAndPostsTheSameScoreAgain) {
    Services& s = Start();
    s.StateForTests().profile.id = "42";
    // A 418 leads to a sign-in only if the refused request carried a session, so one has to exist
    // beforehand.
    s.ClientForTests().SetSession("old");
    // Replies for the same path are used in order: the first post gets 418 and the repeat gets
    // 200.
    server.On("POST", "/match", ScriptedReply{418, "{}"});
    server.On("POST", "/match",
              ScriptedReply{200, R"({"user":{"coins":5,"gems":6,"boosters":[],"booster_uses":7}})"});
    server.On("POST", "/user/login", 200, Profile("fresh"));
    server.On("GET", "/island", 200, Islands(3));
    // With a fixed clock both posts would carry the same timestamp, and the comparisons below
    // could not tell a newly signed request from a resent one.
    s.SetClock([this] { return now++; });  // every signature at a later second
    s.SendScore(1234, "2");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(server.Count("POST", "/user/login"), 1u);
    auto posts = server.RequestsTo("POST", "/match");
    ASSERT_EQ(posts.size(), 2u);
    // Points and result are the same as before, while timestamp, signature and session are new:
    // the post is rebuilt from the kept score, not sent again byte for byte.
    EXPECT_EQ(Field(posts[1].body, "points"), "1234");
    EXPECT_EQ(Field(posts[1].body, "result"), "2");
    EXPECT_NE(Field(posts[0].body, "signature"), Field(posts[1].body, "signature"));
    EXPECT_NE(Field(posts[0].body, "timestamp"), Field(posts[1].body, "timestamp"));
    EXPECT_EQ(posts[1].Header("x-session"), "fresh");
    EXPECT_FALSE(s.Flags().scoreCall);
    EXPECT_EQ(s.Wallet().userCoins, 5);
}

TEST_F(RequestFrameTest, Status418ResumesAPendingMatchRequestAndDropsOthers) {
    Services& s = Start();
    s.ClientForTests().SetSession("old");
    server.On("GET", "/match", ScriptedReply{418, "{}"});
    server.On("GET", "/match", ScriptedReply{200, R"({"user":"Eva","points":300})"});
    server.On("GET", "/ranking", 418, "{}");
    server.On("POST", "/user/login", 200, Profile());
    server.On("GET", "/island", 200, Islands(3));
    // GetMatch leaves its flag set until a reply is handled, and that flag tells the sign-in what
    // to resume. It is clear again once the second reply is in.
    s.GetMatch();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("GET", "/match"), 2u);
    EXPECT_FALSE(s.Flags().match);
    EXPECT_EQ(s.Match().rival, "Eva");

    // Starts the counts afresh. The ranking request has no such pending mark, so the 418 brings
    // one sign-in but no second ranking request.
    server.ClearRecord();
    s.GetRanking(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("POST", "/user/login"), 1u);
    EXPECT_EQ(server.Count("GET", "/ranking"), 1u);
}

TEST_F(RequestFrameTest, A418ToARequestSentWithoutASessionStartsNoSignIn) {
    Services& s = Start();
    server.On("POST", "/device/token", 418, "{}");
    // A match request would be resumed after a sign-in, so it is tested beside the token post:
    // even that must not start one without a session.
    server.On("GET", "/match", 418, "{}");
    server.On("POST", "/user/login", 200, Profile());
    lm::LogCapture log;
    s.PostTokenFirebase("tok");
    s.GetMatch();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("POST", "/user/login"), 0u);
    EXPECT_TRUE(s.Client().Session().empty());
    EXPECT_TRUE(log.Contains("was refused for want of a session"));
}

TEST_F(RequestFrameTest, ASignInRefusedWith418IsNotRetriedForEver) {
    Services& s = Start();
    server.On("POST", "/user/login", 418, "{}");
    // If a refused sign-in started another, the server would answer each with the same 418 and the
    // exchange would have no end.
    s.Login(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("POST", "/user/login"), 1u);
}

TEST_F(RequestFrameTest, SecretsSessionsAndSignaturesStayOutOfLogsAndTrace) {
    Services& s = Start();
    s.StateForTests().profile.id = "42";
    s.ClientForTests().SetSession("SESSION-TOKEN-XYZ");
    std::vector<std::string> traced;
    // The sink writes to a local vector by reference, so it has to be cleared before the test
    // returns.
    lm::Trace::SetSink([&](const Json& event) { traced.push_back(event.dump()); });
    lm::LogCapture log;
    // Both requests are made to fail so that the error messages are among the lines searched.
    server.On("POST", "/match", 500, "{}");
    server.On("POST", "/ad/collect", 418, "{}");
    s.SendScore(10, "1");
    s.GetFreeCoins("home");
    ASSERT_TRUE(Settle());
    lm::Trace::ClearSink();

    // Signatures are computed at run time, so they are collected from the bodies the server
    // received. Requests without that field, such as the sign-in, are skipped.
    std::vector<std::string> signatures;
    for (auto& r : server.Requests())
        if (Field(r.body, "signature") != "<absent>") signatures.push_back(Field(r.body, "signature"));
    // The score post and the coin request must each supply one. This and the next check keep the
    // search below from passing merely because it had nothing to look for.
    ASSERT_EQ(signatures.size(), 2u);
    ASSERT_FALSE(traced.empty());
    // Looks for each value anywhere in the line, so one embedded in a longer address or body is
    // found as well.
    auto leaks = [&](const std::string& line) {
        for (const std::string& secret : {std::string(kSecretDev), std::string("SESSION-TOKEN-XYZ")})
            if (line.find(secret) != std::string::npos) return true;
        for (auto& sig : signatures)
            if (line.find(sig) != std::string::npos) return true;
        return false;
    };
    for (auto& line : traced)
        EXPECT_FALSE(leaks(line)) << line;
    for (auto& line : log.Lines())
        EXPECT_FALSE(leaks(line)) << line;
    // The 418 led to a sign-in, the last request made; only its address is kept.
    EXPECT_EQ(s.Client().LastRequest(), server.Base() + "/user/login");
}
