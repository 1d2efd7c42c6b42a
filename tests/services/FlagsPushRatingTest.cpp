// Feature flags, the Firebase start-up with its fetch outcomes and messaging, the notification channel
// and the rating panel.
#include "ServicesFixture.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/AnalyticsLocalServices.h"
#include "platform/FirebaseLocal.h"
#include "platform/PushNotificationChannels.h"
#include "services/CloudMessagingInit.h"
#include "services/FirebaseInit.h"
#include "services/Valoracion.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"
#include "services/ZebPushManager.h"

namespace {

// Checks the start-up chain against a local Firebase whose outcomes are set through its options.
// StartFirebase registers that object and then creates the persistent ones, Run lets time pass,
// and the results are read from the service flags, the log and the recording sink. The rating
// tests need no Firebase and work on preferences and a few bare nodes.
class FlagsPushRating : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // This flag is static and outlives a test, so a successful start in one test would
        // otherwise look like success in the next.
        FirebaseInit::firebaseReady = false;
    }
    void TearDown() override {
        // The base goes first because the objects it clears away may still refer to the Firebase
        // object freed after it.
        ServicesTest::TearDown();
        firebase.reset();
    }
    void StartFirebase(lm::FirebaseLocal::Options options) {
        // The new object is registered before FirebaseInit and the others are created, so they
        // find it when they start.
        firebase = std::make_unique<lm::FirebaseLocal>(options);
        lm::FirebaseServices::Set(firebase.get());
        services = Persistent<Services>();
        Persistent<ZebAnalytics>();
        Persistent<FirebaseInit>();
    }
    std::unique_ptr<lm::FirebaseLocal> firebase;
    Services* services = nullptr;
};

TEST_F(FlagsPushRating, BuildValuesOfTheFlagsAndTheGroupLabel) {
    EXPECT_TRUE(VariablesRemotas::NuevoGamePlay());  // no object: the build values
    EXPECT_TRUE(VariablesRemotas::BoostersObligatorios());
    EXPECT_FALSE(VariablesRemotas::LayoutHome());
    // The label follows the nuevoGamePlay flag: "M" when it is on, "N" when it is off.
    EXPECT_EQ(ZebAnalytics::Grupo(), "M");
    auto* flags = Persistent<VariablesRemotas>();
    // Creating the object publishes it through `instance`; from then on the static getters read
    // its fields, so changing one changes the label.
    EXPECT_EQ(VariablesRemotas::instance, flags);
    flags->nuevoGamePlay = false;
    EXPECT_EQ(ZebAnalytics::Grupo(), "N");
}

TEST_F(FlagsPushRating, EveryFetchOutcomeStillLetsTheIslandHomeGoOn) {
    struct Case {
        lm::FirebaseLocal::FetchResult result;
        const char* taskLine;
        const char* statusLine;
    };
    // Two lines are expected per outcome, one for the task and one for the fetch status. Failure
    // and Throttled share the task line and differ only in the status. The throttled text is just
    // a beginning, because the log goes on after it.
    const Case cases[] = {
        {lm::FirebaseLocal::FetchResult::Success, "Fetch completed successfully!",
         "Remote data loaded and ready"},
        {lm::FirebaseLocal::FetchResult::Failure, "Fetch encountered an error.",
         "Fetch failed for unknown reason"},
        {lm::FirebaseLocal::FetchResult::Throttled, "Fetch encountered an error.", "Fetch throttled until "},
        {lm::FirebaseLocal::FetchResult::Canceled, "Fetch canceled.", "Latest Fetch call still pending."},
    };
    for (const Case& c : cases) {
        // Each outcome needs a fresh start, or the ready flags and objects of the previous one
        // would satisfy the checks.
        Reset();
        lm::LogCapture log;
        lm::FirebaseLocal::Options options;
        options.fetch = c.result;
        options.remoteValues = {{"prueba", 2}};
        StartFirebase(options);
        // Still false right after creation: the flag needs frames to run before it can change.
        EXPECT_FALSE(services->Flags().remoteOk);
        Run(1);
        EXPECT_TRUE(FirebaseInit::firebaseReady);
        // Expected for the failed, throttled and canceled fetches too, because it means the
        // start-up is over, not that values arrived.
        EXPECT_TRUE(services->Flags().remoteOk) << c.taskLine;
        EXPECT_TRUE(log.Contains(c.taskLine)) << c.taskLine;
        EXPECT_TRUE(log.Contains(c.statusLine)) << c.statusLine;
        EXPECT_TRUE(log.Contains("RemoteConfig configured and ready!"));
        // The flags never take the fetched values.
        EXPECT_EQ(firebase->RemoteConfigValue("prueba"),
                  c.result == lm::FirebaseLocal::FetchResult::Success ? 2 : 1);
    }
}

TEST_F(FlagsPushRating, WithoutFirebaseNothingDependsOnIt) {
    lm::LogCapture log;
    lm::FirebaseLocal::Options options;
    options.dependencies = lm::FirebaseDependencyStatus::UnavailableMissing;
    StartFirebase(options);
    // Longer than the single second that is enough for a working start, so the flags checked below
    // are not merely late.
    Run(3);
    EXPECT_FALSE(FirebaseInit::firebaseReady);
    EXPECT_FALSE(services->Flags().remoteOk);
    EXPECT_TRUE(services->Flags().tokenFCM.empty());
    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_EQ(sink->Count("firebase", "first_open"), 0);
}

TEST_F(FlagsPushRating, TokenArrivesLaterAndMessagesAreLogged) {
    lm::FirebaseLocal::Options options;
    // The token is due after 2 s: the first Run of 1 s ends before it, and the next 2 s carry the
    // clock past it.
    options.tokenSeconds = 2;
    options.token = "token-abcdefghijklmnop";
    StartFirebase(options);
    Persistent<CloudMessagingInit>();
    Run(1);
    EXPECT_TRUE(services->Flags().tokenFCM.empty());
    // Capturing begins before the token arrives, so the line that reports it is included in the
    // search for the token text.
    lm::LogCapture log;
    Run(2);
    EXPECT_EQ(services->Flags().tokenFCM, "token-abcdefghijklmnop");
    EXPECT_TRUE(log.Contains("Received Registration Token: "));
    EXPECT_FALSE(log.Contains("abcdefghijklmnop"));  // the token itself stays out of the log
    firebase->InjectMessage({"sender-7", {}});
    EXPECT_TRUE(log.Contains("Received a new message from: sender-7"));
}

TEST_F(FlagsPushRating, NotificationChannelIsRegisteredOnStart) {
    lm::PushNotificationChannels channels;
    lm::PushNotificationChannels::Set(&channels);
    Persistent<ZebPushManager>();
    // Unregistered before the checks, since a failed ASSERT returns early and would leave a
    // pointer to the local object behind.
    lm::PushNotificationChannels::Set(nullptr);
    ASSERT_EQ(channels.Channels().size(), 1u);
    const lm::NotificationChannel& c = channels.Channels()[0];
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "Default Channel");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.importance, 3);
}

TEST_F(FlagsPushRating, RatingPromptRule) {
    // The panel opens when four conditions hold together: the game is not yet rated, the casino is
    // 3, 6 or 9, the panel was not already declined there, and the casino has exactly one win.
    // Each refused row breaks one of them.
    struct Case {
        int valorado, casino, sacado, ganadas;
        bool opens;
    };
    const Case cases[] = {
        {0, 3, 0, 1, true},  {0, 6, 0, 1, true},  {0, 9, 0, 1, true},
        {0, 4, 0, 1, false}, {0, 3, 0, 2, false},  // a second win without an answer does not ask again
        {0, 3, 1, 1, false}, {1, 3, 0, 1, false}, {0, 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Declines and wins are stored per casino, so values from an earlier row would otherwise
        // carry over into a later one with the same casino.
        lm::Prefs::DeleteAll();
        pref::juegoValorado.Set(c.valorado);
        pref::casinoElegido.Set(c.casino);
        pref::rateSacado.Set(c.casino, c.sacado);
        pref::partidaGanada.Set(c.casino, c.ganadas);
        EXPECT_EQ(Valoracion::TocaValorar(), c.opens) << c.valorado << c.casino << c.sacado << c.ganadas;
    }
}

TEST_F(FlagsPushRating, RatingPanelButtons) {
    lm::Node root("Isla");
    Valoracion panel;
    panel.panel = root.AddChild("Valoracion");
    lm::Node* nodes[7];
    // This order fixes the position of each digit in the text that `shown` builds.
    const char* names[7] = {"subtitulo",   "estrellitas",  "ahoraNoButton",   "ValoranosButton",
                            "mejorarText", "cerrarButton", "comentarioButton"};
    for (int i = 0; i < 7; ++i)
        nodes[i] = panel.panel->AddChild(names[i]);
    panel.subtitulo = nodes[0];
    panel.estrellitas = nodes[1];
    panel.ahoraNoButton = nodes[2];
    panel.ValoranosButton = nodes[3];
    panel.mejorarText = nodes[4];
    panel.cerrarButton = nodes[5];
    panel.comentarioButton = nodes[6];
    auto shown = [&] {
        std::string s;
        for (auto* n : nodes)
            s += n->ActiveSelf() ? '1' : '0';
        return s;
    };

    pref::casinoElegido.Set(3);
    pref::partidaGanada.Set(3, 1);
    panel.Abrir();
    EXPECT_TRUE(panel.Abierto());
    // The first four nodes make up the question and the last three the follow-up, so declining has
    // to swap the two groups completely.
    EXPECT_EQ(shown(), "1111000");
    panel.AhoraNo();
    EXPECT_EQ(shown(), "0000111");
    // The decline is stored for casino 3 alone, which is enough to stop the prompt there even
    // though the single win remains.
    EXPECT_EQ(pref::rateSacado.Get(3), 1);
    EXPECT_FALSE(Valoracion::TocaValorar());
    panel.Comentario();
    panel.Cerrar();
    EXPECT_FALSE(panel.Abierto());

    // Declined in casino 3, the first win in casino 6 still asks.
    pref::casinoElegido.Set(6);
    pref::partidaGanada.Set(6, 1);
    EXPECT_TRUE(Valoracion::TocaValorar());
    panel.Abrir();
    // Rating marks the game as rated and closes the panel by itself, with no call to Cerrar.
    panel.Valorar();
    EXPECT_EQ(pref::juegoValorado.Get(), 1);
    EXPECT_FALSE(panel.Abierto());
    // The support page comes first, from Comentario, and the shop page second, from Valorar.
    EXPECT_EQ(device.opened, (std::vector<std::string>{panel.urlSoporte, panel.urlTienda}));
}

}  // namespace
