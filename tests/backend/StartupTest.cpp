// Start-up on the loading screen, the first screen, the start counters, and the naming panels.
#include <filesystem>
#include <fstream>

#include "BackendFixture.h"
#include "backend/BackendScreens.h"
#include "backend/CambioDeNombre.h"
#include "backend/LoadingManager.h"
#include "backend/RegisterManager.h"
#include "platform/SocialNetworkLocal.h"

using lm::Json;

namespace {

// Looked up anew at each call, because tests leave the loading screen or open it a second time,
// and a kept pointer would then belong to the earlier screen.
LoadingManager* Loading() {
    return lm::SceneManager::Get().FindController<LoadingManager>();
}

// Values come in mixed forms on purpose: "active" as a boolean and as the texts "False" and
// "true", and "coins" as the text "40". The tests check that each is read as the value it spells.
std::string ConfigReply() {
    return R"({"ads":{"free_coins":[{"name":"home","active":true},{"name":"lost","active":"False"},
               {"name":"shop","active":"true"},{"name":"daily","active":true,"coins":"40"}],
               "free_gems":[{"name":"gems_vid"}],"free_booster_uses":[{"name":"boost_vid"}],
               "daily_video_rewards":[{"amount":10},{"amount":20}]},
               "chests":[{"gem_price":5}],"challenge_prizes":[{"id":1}],"presents":[{"id":2}],
               "gem_shop_items":[{"id":9}],"config":{"social":{"show_social_section":"0"}}})";
}

}  // namespace

// These tests mostly run start-up as the player meets it: the loading screen creates Services and
// asks for the server address, the configuration, the login and the islands in turn. ScriptServer
// prepares a run that succeeds, and tests of failures script their own answers. Some tests call
// Start instead, when a single method matters and the screen does not.
class StartupTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        RegisterBackendScreens();
    }
    // The link in the first answer points back at the test server, so the later requests arrive
    // there too. `obsolete` is "0" to go on, "1" for a forced update and "2" for an update the
    // player may decline.
    void ScriptServer(const std::string& obsolete = "0") {
        server.On("GET", "/config/url", 200,
                  R"({"link":")" + server.Base() + R"(","obsolete":")" + obsolete +
                      R"(","store_url":"https://store.example/lumora"})");
        server.On("GET", "/config", 200, ConfigReply());
        server.On("POST", "/user/login", 200, Profile());
        server.On("GET", "/island", 200, Islands(5));
    }
    // Opens "Loading" with this test's settings; Services comes from the screen itself.
    void OpenLoading() {
        // The settings have to be in place before the screen is shown, because the screen builds
        // Services from them.
        SetBackendConfig(Config());
        Show("Loading");
        services = Services::instance;
        ASSERT_NE(services, nullptr);
        ASSERT_NE(Loading(), nullptr);
    }
    float Bar() const { return Loading()->rellenoBarra->image->fillAmount; }
    // Frames until the loading screen offers its retry (about its timeout in frame time).
    bool WaitForNotice() {
        // The bound of 600 frames makes a notice that never appears a failed assertion instead of
        // an endless loop.
        for (int i = 0; i < 600; ++i) {
            if (Loading()->sinConexion->ActiveSelf()) return true;
            if (http->InFlight() > 0) http->WaitForCompletion(0.05);  // other services' requests end first
            Frame();
        }
        return false;
    }
};

// Islands(5) makes casino 5 the last one unlocked, the highest that still belongs to the first
// island.
TEST_F(StartupTest, AKnownDeviceSignsInAndLandsOnTheIslandOfItsLastCasino) {
    ScriptServer();
    OpenLoading();
    ASSERT_TRUE(PumpUntil([] { return Screen() == "Isla1_3D"; }));
    Services& s = *services;
    EXPECT_TRUE(s.Flags().getUrlOk && s.Flags().getConfigOk && s.Flags().loginOk && s.Flags().islaOk);
    EXPECT_FALSE(s.Flags().hazTutorial);
    EXPECT_FALSE(s.Flags().nuevoRegistro);
    // A device the server already knows counts as having finished the tutorial, so all six keys
    // are set although nothing was played in this run.
    for (const pref::IntPref* key : {&pref::Tutorial1, &pref::Tutorial2, &pref::Tutorial3,
                                     &pref::TutorialInicio, &pref::focusOnCasino, &pref::buscarRival})
        EXPECT_EQ(key->Get(), 1) << key->Key();
    // Configuration stored as the screens read it.
    EXPECT_EQ(s.Remote().placementHome, "home");
    EXPECT_FALSE(s.Remote().lostActive);
    EXPECT_TRUE(s.Remote().shopActive);
    EXPECT_EQ(s.Remote().coinsDailyVideo, 40);
    EXPECT_EQ(s.Remote().placementBoosters, "boost_vid");
    EXPECT_EQ(s.Remote().placementGems, "gems_vid");
    EXPECT_EQ(s.Remote().dailyChestConfig.size(), 2u);
    EXPECT_EQ(s.Remote().config["social"]["show_social_section"], "0");
    // The start-up requests, once each and in order.
    std::vector<std::string> order;
    // Other requests may be recorded beside these four, so the list is narrowed to the start-up
    // paths before the order is compared.
    for (auto& r : server.Requests())
        if (r.path == "/config/url" || r.path == "/config" || r.path == "/user/login" || r.path == "/island")
            order.push_back(r.method + " " + r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"GET /config/url", "GET /config", "POST /user/login",
                                               "GET /island"}));
}

// Each failure leaves the bar at the last step that succeeded: 0.3 after the address, 0.6 after
// the configuration. A retry repeats the failed request and keeps the results before it.
TEST_F(StartupTest, TheBarShowsEachStepAndARetryResumesWhereStartUpStopped) {
    server.On("GET", "/config/url", 200, R"({"link":")" + server.Base() + R"(","obsolete":"0"})");
    // Replies scripted one by one are served in turn: the first request for the configuration gets
    // the 503 and the second gets the 200. The login below works the same way.
    server.On("GET", "/config", ScriptedReply{503, "{}"});
    server.On("GET", "/config", ScriptedReply{200, ConfigReply()});
    server.On("POST", "/user/login", ScriptedReply{500, "{}"});
    server.On("POST", "/user/login", ScriptedReply{200, Profile()});
    server.On("GET", "/island", 200, Islands(7));
    OpenLoading();
    EXPECT_EQ(Bar(), 0.0f);
    ASSERT_TRUE(Settle());
    EXPECT_FLOAT_EQ(Bar(), 0.3f);
    // The failure alone does not raise the notice. It comes up after a further stretch of frames,
    // which WaitForNotice runs.
    EXPECT_FALSE(Loading()->sinConexion->ActiveSelf());
    ASSERT_TRUE(WaitForNotice());

    Loading()->Reintentar();
    EXPECT_FALSE(Loading()->sinConexion->ActiveSelf());
    ASSERT_TRUE(Settle());
    EXPECT_FLOAT_EQ(Bar(), 0.6f);
    // The address was obtained before the failure, so its count stays at 1 while the configuration
    // reaches 2.
    EXPECT_EQ(server.Count("GET", "/config/url"), 1u);
    EXPECT_EQ(server.Count("GET", "/config"), 2u);
    ASSERT_TRUE(WaitForNotice());

    Loading()->Reintentar();
    // Casino 7 is the last one unlocked, which lies on the second island.
    ASSERT_TRUE(PumpUntil([] { return Screen() == "Isla2"; }));
    EXPECT_EQ(server.Count("GET", "/config"), 2u);
    EXPECT_EQ(server.Count("POST", "/user/login"), 2u);
}

// The rejected login leads to a registration that sends nothing but the device id. With the
// tutorial still ahead, the mode screen comes up instead of an island, even though the islands
// were scripted.
TEST_F(StartupTest, AnUnknownDeviceBecomesANamelessGuestAndGoesToTheModeScreen) {
    server.On("GET", "/config/url", 200, R"({"link":")" + server.Base() + R"(","obsolete":"0"})");
    server.On("GET", "/config", 200, ConfigReply());
    server.On("POST", "/user/login", 400, R"({"error":"unknown"})");
    server.On("POST", "/user/register", 200, R"({"user":{"id":"77","name":"user77","coins":0,"gems":0,
        "test_group":0,"booster_uses":0,"boosters":[]},"show_roulette":false,"daily_bonus":false,
        "daily_video_reward":{"blocked_until":0}})");
    server.On("GET", "/island", 200, Islands(1));
    // The capture has to exist before the screen opens, or lines logged during start-up would be
    // missed.
    lm::LogCapture log;
    OpenLoading();
    ASSERT_TRUE(PumpUntil([] { return Screen() == "Modalidad"; }));
    Services& s = *services;
    EXPECT_EQ(server.Last("POST", "/user/register").body, std::string("uuid=") + kDevice);
    EXPECT_TRUE(s.Flags().nuevoRegistro);
    EXPECT_TRUE(s.Flags().hazTutorial);
    // Registering is not counted as a login: the flag stays false although start-up went through.
    EXPECT_FALSE(s.Flags().loginOk);
    EXPECT_EQ(pref::casinoElegido.Get(), 1);
    // The key must be missing altogether, not just zero, since nothing may mark the tutorial as
    // done for a new player.
    EXPECT_FALSE(pref::Tutorial1.Exists());
    EXPECT_TRUE(log.Contains("no ticket"));
    EXPECT_EQ(s.Profile().dailyGameTimer, 0);
    EXPECT_FALSE(s.Profile().dailyNotDone);
}

// A forced update offers no way on, while an optional one holds start-up until
// ContinueWithoutUpdate is called. In both cases the configuration is not requested while the
// pop-up waits.
TEST_F(StartupTest, ObsoleteVersions) {
    ScriptServer("1");
    OpenLoading();
    ASSERT_TRUE(Settle());
    LoadingManager& loading = *Loading();
    EXPECT_TRUE(loading.UpdatePopUp->ActiveSelf());
    EXPECT_FALSE(loading.botonContinue->ActiveSelf());
    EXPECT_EQ(loading.store, "https://store.example/lumora");
    EXPECT_EQ(server.Count("GET", "/config"), 0u);
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_FALSE(loading.sinConexion->ActiveSelf());  // waiting on the player, not on the server

    // The second half needs a fresh runtime and an empty record, or its counts would include the
    // first half's requests. Replace then swaps the address answer from "1" to "2" and leaves the
    // other replies in place.
    ResetRuntime();
    server.ClearRecord();
    server.Replace("GET", "/config/url", 200, R"({"link":")" + server.Base() + R"(","obsolete":"2"})");
    OpenLoading();
    ASSERT_TRUE(PumpUntil([] { return Loading()->UpdatePopUp->ActiveSelf(); }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Loading()->botonContinue->ActiveSelf());
    // Checked before continuing, so that the count of 1 further down can only come from the
    // player's choice.
    EXPECT_EQ(server.Count("GET", "/config"), 0u);
    Loading()->ContinueWithoutUpdate();
    ASSERT_TRUE(PumpUntil([] { return Screen() == "Isla1_3D"; }));
    EXPECT_EQ(server.Count("GET", "/config"), 1u);
    EXPECT_EQ(server.Count("POST", "/user/login"), 1u);
}

// What a real server answers a push-token upload that carries no session.
TEST_F(StartupTest, AForcedUpdateStopsStartUpAtItsPopUpWhateverArrivesLater) {
    ScriptServer("1");
    server.On("POST", "/device/token", 418, "{}");
    // Login is refused but registration would succeed, so a start-up that wrongly went on would
    // reach these paths and show up in the counts.
    server.On("POST", "/user/login", 400, R"({"error":"unknown"})");
    server.On("POST", "/user/register", 200, Profile());
    OpenLoading();
    ASSERT_TRUE(PumpUntil([] { return Loading()->UpdatePopUp->ActiveSelf(); }));
    // The token arrives while the pop-up is open, which gives the upload its token but not a
    // session. It must stay unsent.
    services->StateForTests().flags.tokenFCM =
        "tok:FCM/1";  // the push service hands over its token meanwhile
    // Runs well past the pop-up and lets pending requests finish, so that late answers get their
    // chance to move start-up on before the checks.
    for (int i = 0; i < 300; ++i) {
        if (http->InFlight() > 0) http->WaitForCompletion(0.05);
        Frame();
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Screen(), "Loading");
    EXPECT_TRUE(Loading()->UpdatePopUp->ActiveSelf());
    for (const char* path : {"/user/login", "/user/register", "/device/token"})
        EXPECT_EQ(server.Count("POST", path), 0u) << path;
    EXPECT_EQ(server.Count("GET", "/island"), 0u);
}

// The login and the islands would both answer well here, so a start-up that skipped over the
// failed configuration would leave the loading screen and be noticed.
TEST_F(StartupTest, AFailedConfigurationShowsTheNoticeInsteadOfTheIsland) {
    server.On("GET", "/config/url", 200, R"({"link":")" + server.Base() + R"(","obsolete":"0"})");
    server.On("GET", "/config", 503, "{}");
    server.On("POST", "/device/token", 418, "{}");
    server.On("POST", "/user/login", 200, Profile());
    server.On("GET", "/island", 200, Islands(3));
    OpenLoading();
    // Without a configuration there is no login and so no session; the token alone must not cause
    // an upload.
    services->StateForTests().flags.tokenFCM = "tok:FCM/1";
    ASSERT_TRUE(WaitForNotice());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Screen(), "Loading");
    EXPECT_TRUE(Loading()->sinConexion->ActiveSelf());
    EXPECT_FALSE(services->Flags().getConfigOk);
    EXPECT_EQ(server.Count("POST", "/user/login"), 0u);
    EXPECT_EQ(server.Count("POST", "/device/token"), 0u);
}

// A 200 is not enough to complete the step. When the handler stops halfway, the configuration
// still counts as missing: no login follows, and the retry asks for it again.
TEST_F(StartupTest, AConfigurationWhoseHandlerStoppedIsAskedForAgainOnRetry) {
    server.On("GET", "/config/url", 200, R"({"link":")" + server.Base() + R"(","obsolete":"0"})");
    // Parsing the good reply and altering one value keeps the rest valid, so nothing but "maybe"
    // can be what stops the handler.
    Json broken = Json::parse(ConfigReply());
    broken["ads"]["free_coins"][0]["active"] = "maybe";  // a strict read stops the handler
    server.On("GET", "/config", ScriptedReply{200, broken.dump()});
    server.On("GET", "/config", ScriptedReply{200, ConfigReply()});
    server.On("POST", "/user/login", 200, Profile());
    server.On("GET", "/island", 200, Islands(3));
    OpenLoading();
    ASSERT_TRUE(WaitForNotice());
    EXPECT_EQ(server.Count("POST", "/user/login"), 0u);
    Loading()->Reintentar();
    ASSERT_TRUE(PumpUntil([] { return Screen() == "Isla1_3D"; }));
    EXPECT_EQ(server.Count("GET", "/config"), 2u);
}

// Each island holds five casinos: 1 to 5, 6 to 10 and 11 to 15. The cases sit on both sides of
// each border, so a limit that is off by one shows up.
TEST_F(StartupTest, FirstScreenFollowsTheLastUnlockedCasino) {
    Services& s = Start();
    // Without Tutorial1 the mode screen is chosen and the chosen casino becomes 1, whatever is
    // unlocked.
    s.VeALaIslaQueToque();  // before the tutorial
    Frame();
    EXPECT_EQ(Screen(), "Modalidad");
    EXPECT_EQ(pref::casinoElegido.Get(), 1);

    pref::Tutorial1.Set(1);
    const std::pair<int, const char*> cases[] = {{1, "Isla1_3D"}, {5, "Isla1_3D"}, {6, "Isla2"},
                                                 {10, "Isla2"},   {11, "Isla3"},   {14, "Isla3"},
                                                 {15, "Isla3"}};
    for (auto [last, screen] : cases) {
        // The answer is handed straight to the handler, so no request is needed for each case.
        s.GetIslandCB(Json::parse(Islands(last)));
        EXPECT_EQ(s.GetUltimoCasinoDesbloquedado(), last);
        s.VeALaIslaQueToque();
        // The change of screen takes effect in a frame, so Screen() is read after one has run.
        Frame();
        EXPECT_EQ(Screen(), screen) << "last unlocked " << last;
    }
    // Casino 15 alone locked after 2 .. 14: the answer is 14.
    Json islands = Json::parse(Islands(15));
    // Island index 2 and casino index 4 stand for casino 2 * 5 + 4 + 1 = 15.
    islands[2]["casinos"][4]["unlocked"] = false;
    s.GetIslandCB(islands);
    EXPECT_EQ(s.GetUltimoCasinoDesbloquedado(), 14);
}

// The first start offers nothing and the second, an hour later, does. A start exactly 86400
// seconds after the first is still refused, and one 60 seconds later is accepted. That one comes
// just 82860 seconds after the offer, so the day is not measured from the offer.
TEST_F(StartupTest, InviteWindowAtMostOncePerDayFromTheSecondStart) {
    const std::pair<int64_t, bool> starts[] = {{1699963200, false},
                                               {1699963200 + 3600, true},
                                               {1699963200 + 7200, false},
                                               {1699963200 + 86400, false},
                                               {1699963200 + 86400 + 60, true}};
    for (auto [when, offered] : starts) {
        // The clock is set before Start, because the decision is made while Services starts.
        now = when;
        EXPECT_EQ(Start().Flags().sacarAmigo, offered) << "start at " << when;
        // Each round ends with a restart that keeps the preferences; the next start depends on
        // what the earlier ones stored.
        Restart();
    }
}

TEST_F(StartupTest, StartCountersAndDaysOfPlay) {
    // Set to 2 beforehand so that the reset on the first start can be told from a key that was 0
    // all along.
    pref::misionVolverARecoger2.Set(2);
    ScriptServer();
    OpenLoading();
    EXPECT_EQ(pref::sesion.Get(), 1);
    EXPECT_EQ(pref::misionVolverARecoger1.Get(), 0);
    // The zero has to be written: a missing key would read as 0 as well and pass the line above.
    EXPECT_TRUE(pref::misionVolverARecoger1.Exists());
    EXPECT_EQ(pref::misionVolverARecoger2.Get(), 0);
    // The first start stores its calendar date, with months counted from 1 and the year in full.
    EXPECT_EQ(pref::dayOne.Get(), 14);
    EXPECT_EQ(pref::monthOne.Get(), 11);
    EXPECT_EQ(pref::yearOne.Get(), 2023);
    EXPECT_EQ(pref::sesiones.Get(), 0);
    // Set again after the first start, so the last checks can tell whether a later start resets
    // it.
    pref::misionVolverARecoger2.Set(2);

    // `sesiones` grows by one for a start on a new day, however many days lie between. An hour
    // later it stays at 0, the next day gives 1, and two days after that gives 2, not 3.
    const std::pair<int64_t, int> later[] = {
        {1699963200 + 3600, 0}, {1699963200 + 86400, 1}, {1699963200 + 3 * 86400, 2}};
    for (auto [when, sesiones] : later) {
        Restart();
        now = when;
        OpenLoading();
        EXPECT_EQ(pref::sesiones.Get(), sesiones);
    }
    // `sesion` counts every start, the same day included: the first one and the three in the loop
    // make 4.
    EXPECT_EQ(pref::sesion.Get(), 4);
    EXPECT_EQ(pref::misionVolverARecoger2.Get(), 2);  // only the very first start resets them
    EXPECT_EQ(pref::dayOne.Get(), 14);
}

TEST_F(StartupTest, PushTokenIsUploadedOnceItAndASessionArriveUnlessAlreadyStored) {
    Services& s = Start();
    // Called once, before there is a token or a session. This one call keeps waiting for both, so
    // the upload further down needs no second call.
    s.MandaTokenFCM();
    // The frames give a premature upload time to happen; checking the count at once would prove
    // nothing.
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(server.Count("POST", "/device/token"), 0u);
    s.StateForTests().flags.tokenFCM = "tok:FCM/1";
    for (int i = 0; i < 90; ++i)
        Frame();
    EXPECT_EQ(server.Count("POST", "/device/token"), 0u);  // no session yet
    s.ClientForTests().SetSession("tok-1");
    ASSERT_TRUE(PumpUntil([&] { return server.Count("POST", "/device/token") == 1; }));
    // The token is percent-encoded in the form, the colon as %3A and the slash as %2F, but the
    // preference keeps it as it was received.
    EXPECT_EQ(server.Last("POST", "/device/token").body,
              std::string("type=1&token=tok%3AFCM%2F1&uuid=") + kDevice);
    EXPECT_EQ(pref::tokenFCM.Get(), "tok:FCM/1");

    // Another call finds the current token already stored, so the count stays at 1 even after many
    // frames.
    s.MandaTokenFCM();  // the stored token is the current one
    for (int i = 0; i < 40; ++i)
        Frame();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Count("POST", "/device/token"), 1u);
}

// ---- Naming panels ----

class NamePanelTest : public BackendTest {
protected:
    // A plain pointer to the object that `owned` keeps alive, for the tests to steer its answers.
    lm::SocialNetworkLocal* network = nullptr;
    std::unique_ptr<lm::SocialNetworkLocal> owned;
    void SetUp() override {
        BackendTest::SetUp();
        owned = std::make_unique<lm::SocialNetworkLocal>();
        network = owned.get();
        lm::SocialNetwork::Set(network);
        network->Init(nullptr, nullptr);
    }
    // The base class is torn down while the network is still registered. The global pointer is
    // cleared before the fixture, and `owned` with it, is destroyed, so it never points at a dead
    // object.
    void TearDown() override {
        BackendTest::TearDown();
        lm::SocialNetwork::Set(nullptr);
    }
    template <typename Panel>
    Panel* ShowPanel() {
        // The builder writes through a reference to this local variable, so it has to run inside
        // Show, before the function returns.
        Panel* panel = nullptr;
        lm::SceneManager::Get().Register(
            "Panel", [&](lm::Scene& scene) { panel = Panel::Build(scene, scene.Root()); });
        Show("Panel");
        return panel;
    }
    // Appends one character at a time, as a keyboard would, so the input's length limit acts on
    // each. The first byte gives the length in UTF-8: below 0xC0 one byte, from 0xC0 two, from
    // 0xE0 three, from 0xF0 four. The í of Lucía starts with 0xC3 and is appended as two bytes.
    static void Type(lm::Node* input, const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            size_t len = 1;
            // `char` may be signed, in which case 0xC3 would be negative and never reach the
            // comparison with 0xC0.
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0xC0) len = c >= 0xE0 ? (c >= 0xF0 ? 4 : 3) : 2;
            input->input->Append(text.substr(i, len));
            i += len;
        }
    }
};

TEST_F(NamePanelTest, RegistrationPanelEnablesOkOnlyWithANameAndShowsTheHandWhenEmpty) {
    Services& s = Start();
    server.On("POST", "/user/register", 200, Profile("t", "Lucía"));
    server.On("GET", "/island", 200, Islands(1));
    auto* panel = ShowPanel<RegisterManager>();
    // The button and the hand follow the text once per frame, so a frame has to run after each
    // change before they are checked.
    Frame();
    EXPECT_FALSE(panel->okButton->button->interactable);
    EXPECT_TRUE(panel->mano->ActiveSelf());
    Type(panel->inputUserName, "Lucía Fernández");  // 15 characters typed, 10 kept
    // The limit counts characters, not bytes: these 10 characters take 11 bytes, because í needs
    // two.
    EXPECT_EQ(panel->inputUserName->input->text, "Lucía Fern");
    Frame();
    EXPECT_TRUE(panel->okButton->button->interactable);
    EXPECT_FALSE(panel->mano->ActiveSelf());

    panel->RegisterAsGuest();
    // Checked while the request is still open: the button is off and shows a waiting text, which
    // keeps a second tap from registering twice.
    EXPECT_TRUE(panel->registrando);
    EXPECT_FALSE(panel->okButton->button->interactable);
    EXPECT_EQ(panel->okButton->Child("Text")->GetText(), "Loading...");
    ASSERT_TRUE(Settle());
    // The form encodes í as its two bytes and the space as a plus sign.
    EXPECT_EQ(Field(server.Last("POST", "/user/register").body, "name"), "Luc%C3%ADa+Fern");
    EXPECT_FALSE(panel->panel->ActiveSelf());  // finished: the panel closed
    // The name kept is the one in the server's reply, not the longer one that was typed.
    EXPECT_EQ(s.Profile().user, "Lucía");
}

TEST_F(NamePanelTest, AFailedNameChangeLetsThePlayerTryAgain) {
    Services& s = Start();
    s.StateForTests().profile.user = "user123";
    server.On("PUT", "/user", ScriptedReply{500, "{}"});
    server.On("PUT", "/user", ScriptedReply{200, "{}"});
    auto* panel = ShowPanel<CambioDeNombre>();
    // Three games played are enough for the offer. Opening the panel sets the count back to 0, so
    // the next offer has to be earned again.
    pref::partidasCambioDeNombre.Set(3);
    EXPECT_TRUE(CambioDeNombre::TocaOfrecer());
    panel->Abrir();
    EXPECT_EQ(pref::partidasCambioDeNombre.Get(), 0);
    Frame();
    EXPECT_FALSE(panel->okButton->button->interactable);
    Type(panel->inputUserName, "Marta");
    Frame();
    ASSERT_TRUE(panel->okButton->button->interactable);

    lm::LogCapture log;
    panel->RegisterAsGuest();
    EXPECT_FALSE(panel->okButton->button->interactable);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(log.Contains("HTTP/1.1 500"));
    // The failure ends the waiting state but keeps the panel open with the typed text, and the
    // profile keeps its old name. The player can press OK again without typing.
    EXPECT_FALSE(panel->registrando);
    EXPECT_TRUE(panel->okButton->button->interactable);
    EXPECT_EQ(panel->inputUserName->input->text, "Marta");
    EXPECT_TRUE(panel->Abierto());
    EXPECT_EQ(s.Profile().user, "user123");

    panel->RegisterAsGuest();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(panel->Abierto());
    EXPECT_EQ(pref::nombreYaCambiado.Get(), 1);
    // The reply was an empty object, so the new name can only come from the text that was typed.
    EXPECT_EQ(s.Profile().user, "Marta");
    EXPECT_FALSE(CambioDeNombre::TocaOfrecer());
}

TEST_F(NamePanelTest, LinkingTheSocialAccountSavesThePictureAndRegistersItsNameAndId) {
    Services& s = Start();
    server.On("POST", "/user/register/facebook", 200, R"({"user":{"name":"Alex Rivera"}})");
    auto* panel = ShowPanel<CambioDeNombre>();
    panel->Abrir();

    // The refusal comes first, to show that it sends nothing and leaves the same panel usable for
    // the second attempt.
    network->SetAcceptLogin(false);
    lm::LogCapture log;
    panel->FacebookLogin();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(log.Contains("User cancelled login"));
    EXPECT_EQ(server.Count("POST", "/user/register/facebook"), 0u);

    network->SetAcceptLogin(true);
    panel->FacebookLogin();
    // Waiting for the count first matters: linking takes several steps before its request goes
    // out, and Settle alone might find nothing pending yet.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("POST", "/user/register/facebook") == 1; }));
    ASSERT_TRUE(Settle());
    std::string body = server.Last("POST", "/user/register/facebook").body;
    EXPECT_EQ(Field(body, "name"), "Alex+Rivera");
    EXPECT_EQ(Field(body, "facebook_id"), network->Profile()["id"].get<std::string>());
    EXPECT_EQ(Field(body, "uuid"), kDevice);
    EXPECT_EQ(s.Profile().user, "Alex Rivera");
    EXPECT_EQ(pref::nombreYaCambiado.Get(), 1);
    EXPECT_FALSE(panel->Abierto());
    EXPECT_TRUE(s.Social().facebookYainiciado);
    // ASSERT stops the test here, since there would be no file to open with an empty path.
    ASSERT_FALSE(s.Profile().userImage.empty());
    std::ifstream png(s.Profile().userImage, std::ios::binary);
    // Prefilled with zeros, so a missing or short file fails the comparison. The eight bytes
    // expected are the signature that opens every PNG file.
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}
