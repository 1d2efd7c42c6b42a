// The daily prizes on the island home with virtual time: the daily chest's buttons, countdown, one video a
// tap and the after-screen from the reply; the daily bonus pop-up's collect, collect with video and
// decline, and the hand-off to the prize wheel.
#include <gtest/gtest.h>

#include <string>

#include "EconomyFixture.h"
#include "backend/ScreenNames.h"
#include "economy/DailyChest.h"
#include "economy/DailyReward.h"
#include "economy/EconomyScreens.h"
#include "economy/PremiosDiariosLayout.h"
#include "progression/HomeLayoutScreen.h"
#include "server/GameRules.h"

namespace {

// Shared setup for the chest tests and, through the derived BonoDiario, the bonus tests. It
// installs its own ad objects, so video requests can be counted and rewards reported by hand.
class PremiosDiarios : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // The client gets its configuration from the same default rules that the chest test later
        // reads its expected amounts from, so the two sides agree without copied numbers.
        services->StateForTests().remote.Apply(lm::server::GameRules::Defaults().ClientConfig());
        services->StateForTests().profile.id = "42";
        // One text for each button state: the reward that can be taken, those already taken and
        // those still ahead.
        auto& d = *I18NDictionary::dicTranslator;
        d["unlocked"] = "Collect";
        d["collected"] = "Collected";
        d["locked"] = "Locked";
        // A ready video is the starting point because the bonus pop-up waits for one. The test
        // without videos turns this off after the pop-up has opened.
        videos.ready = true;
        lm::AdsPlatform::SetMediation(&videos);
        ads.useTappxDirect = false;
        ZebAds::instance = &ads;
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed and the pointer would dangle.
        ZebAds::instance = nullptr;
        EconomyTest::TearDown();
    }
    void OpenIsland() {
        // The screens are registered before the island opens, since a test may end by moving on to
        // the wheel.
        RegisterEconomyScreens();
        Open("Isla1_3D", [](lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home) {
            premios_diarios_layout::AgregaAIsla(escena, overlay, home);
        });
        Frame();
    }
    // Path prefix of one reward box, counted from 1: Reward(2) ends in "premio2/". Callers append
    // the child's name, which repeats the number.
    static std::string Reward(int k) {
        return "HomeIsland/dailyChestScreen/panel/premio" + std::to_string(k) + "/";
    }
    static DailyChest* Chest() { return lm::SceneManager::Get().Active()->GetController<DailyChest>(); }
    // A collect reply: the user after it and the series' next reward (none once used up).
    static lm::Json CollectReply(int next) {
        // 7200 seconds is what the countdown later shows as 02:00:00.
        lm::Json video = {{"blocked_until", 7200}};
        // Reward ids run from 1 to 4. CollectReply(5) therefore carries an empty object, which is
        // how the reply says that the series is over.
        video["next_reward"] =
            next <= 4 ? lm::Json{{"id", next}, {"type", 2}, {"amount", 3}} : lm::Json::object();
        return {
            {"user", {{"coins", 1300}, {"gems", 33}, {"booster_uses", 5}, {"boosters", lm::Json::array()}}},
            {"daily_video_reward", video}};
    }
    // Declared before `ads`, so it is destroyed after it.
    VideoSource videos;
    ZebAds ads;
};

TEST_F(PremiosDiarios, TheChestShowsTheServersRewardsAndButtonStates) {
    services->StateForTests().profile.nextRewardID = 2;
    // A little under 3662 seconds remain when the text is read, and the fraction is dropped: 3661
    // = 3600 + 60 + 1, shown as 01:01:01.
    services->StateForTests().profile.blocked_until = 3662;  // two frames pass as the island opens
    OpenIsland();
    EXPECT_FALSE(Shown("HomeIsland/dailyChestScreen"));
    Tap("HomeIsland/dailyChestButton");
    ASSERT_TRUE(Shown("HomeIsland/dailyChestScreen"));
    // Kept in a local so that the loop reads one set of rules. Its reward array counts from 0,
    // hence the k - 1 below.
    const lm::server::GameRules rules = lm::server::GameRules::Defaults();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        EXPECT_EQ(Text(Reward(k) + "rewardAmountText" + n),
                  "x" + std::to_string(rules["ads"]["daily_video_rewards"][k - 1]["amount"].get<int>()));
        // With reward 2 next, the lock covers reward 1, already taken, as well as 3 and 4. The
        // running countdown does not block reward 2: its button is tappable with an hour left.
        EXPECT_EQ(Shown(Reward(k) + "rewardButton" + n + "/button" + n + "Lock"), k != 2);
        EXPECT_EQ(Tappable(Reward(k) + "rewardButton" + n), k == 2);
        EXPECT_EQ(Text(Reward(k) + "rewardButton" + n + "/button" + n + "Text"), k < 2    ? "Collected"
                                                                                 : k == 2 ? "Collect"
                                                                                          : "Locked");
    }
    EXPECT_EQ(Text("HomeIsland/dailyChestScreen/panel/cuenta/chronoText"), "01:01:01");
    EXPECT_EQ(Text("HomeIsland/dailyChestButton/buttonChronoText"), "01:01:01");
    // Two seconds later 3659 whole seconds remain, which is 3600 + 59. This crosses a minute
    // boundary, so the minutes must change too.
    Seconds(2);
    EXPECT_EQ(Text("HomeIsland/dailyChestScreen/panel/cuenta/chronoText"), "01:00:59");
    Tap("HomeIsland/dailyChestScreen/panel/cerrar");
    EXPECT_FALSE(Shown("HomeIsland/dailyChestScreen"));
}

TEST_F(PremiosDiarios, OneVideoATapAndOneCollectUntilTheReply) {
    services->StateForTests().profile.nextRewardID = 1;
    OpenIsland();
    Tap("HomeIsland/dailyChestButton");
    // The count restarts here so that it covers the two taps alone, whatever was requested while
    // the island opened.
    videos.asked = 0;
    Tap(Reward(1) + "rewardButton1");
    Tap(Reward(1) + "rewardButton1");
    EXPECT_EQ(videos.asked, 1);
    EXPECT_EQ(ads.placementAd, "daily_video_rewards");
    EXPECT_FALSE(ads.sonGemas);
    // The video paid.
    ads.OnRewardedAdReceivedRewardEvent();
    // The collect is posted when the video reports its reward, not at the tap, and it names the
    // reward that was tapped.
    ASSERT_EQ(http->Count("/ad/daily/collect"), 1);
    EXPECT_NE(http->sent.back().body.find("reward_id=1"), std::string::npos);
    // A frame passes before the third tap, so the refusal is seen to last beyond the moment of the
    // reward. It holds while the reply is pending.
    Frame();
    videos.asked = 0;
    Tap(Reward(1) + "rewardButton1");
    EXPECT_EQ(videos.asked, 0);

    // The reply is delivered by hand: the waiting flag is lowered first, then the callback gets
    // the body directly.
    services->StateForTests().flags.esperandoCofreDiario = false;
    services->SendChestRewardsCB(CollectReply(2));
    EXPECT_TRUE(Shown("HomeIsland/afterAdScreen"));
    EXPECT_FALSE(Shown("HomeIsland/dailyChestScreen"));
    // The reply's next reward has type 2, which the after-screen shows as gems under "siguiente".
    EXPECT_TRUE(Shown("HomeIsland/afterAdScreen/panel/coinsReward"));
    EXPECT_TRUE(Shown("HomeIsland/afterAdScreen/panel/siguiente/gems"));
    EXPECT_FALSE(Shown("HomeIsland/afterAdScreen/panel/boosterReward"));
    EXPECT_EQ(Text("HomeIsland/barraSuperior/coinsUsuarioPill/coinsUsuario"), "1300");
    // No frame has run since the callback, so the countdown still shows the full 7200 seconds.
    EXPECT_EQ(Text("HomeIsland/dailyChestScreen/panel/cuenta/chronoText"), "02:00:00");
    Tap("HomeIsland/afterAdScreen/panel/continuar");
    EXPECT_TRUE(Shown("HomeIsland/dailyChestScreen"));
    // The reply moved the series on by one: reward 2 opens and reward 1 can't be taken again.
    EXPECT_TRUE(Tappable(Reward(2) + "rewardButton2"));
    EXPECT_FALSE(Tappable(Reward(1) + "rewardButton1"));
}

TEST_F(PremiosDiarios, AfterTheFourthRewardTheSeriesIsUsedUpAndTheAfterScreenStaysHidden) {
    services->StateForTests().profile.nextRewardID = 4;
    OpenIsland();
    Tap("HomeIsland/dailyChestButton");
    services->SendChestRewardsCB(CollectReply(5));
    // The reply held no id, so 5 is the client's own way of marking the end, one past the last
    // reward.
    EXPECT_EQ(services->Profile().nextRewardID, 5);
    EXPECT_FALSE(Shown("HomeIsland/afterAdScreen"));
    EXPECT_TRUE(Shown("HomeIsland/dailyChestScreen"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(Tappable(Reward(k) + "rewardButton" + std::to_string(k))) << k;
}

// Adds a bonus waiting to be collected to the chest setup. Each test then changes the one
// condition it is about.
class BonoDiario : public PremiosDiarios {
protected:
    void SetUp() override {
        PremiosDiarios::SetUp();
        auto& p = services->StateForTests().profile;
        p.dailyBonusActive = true;
        p.coinsDaily = 150;
        // The marker at 1 means that the bonus is still to be taken. Collecting sets it to 0,
        // while declining leaves it at 1.
        pref::marcador.Set(1);
        pref::yaPuedesDaily.Set(1);
    }
    // The home shows the pop-up once a video is ready.
    void OpenWithPopUp() {
        OpenIsland();
        Seconds(1.2f);
        // A failed ASSERT returns from this helper alone, so the calling test would still run on.
        ASSERT_TRUE(Shown("HomeIsland/ventanaDaily"));
        Frame();
    }
    // A plain character pointer, so callers wrap it in std::string before adding a child's name
    // with +.
    static constexpr const char* kVentana = "HomeIsland/ventanaDaily/panel/";
};

TEST_F(BonoDiario, ShowsTheDaysCoinsAndCollectsOnce) {
    OpenWithPopUp();
    EXPECT_EQ(Text(std::string(kVentana) + "normal/coins"), "150");
    EXPECT_EQ(Text(std::string(kVentana) + "video/coinsMultiplicadas"),
              std::to_string(services->Remote().coinsDailyVideo));
    // Two taps in a row must give one post. The button is then dead although the window is still
    // open.
    Tap(std::string(kVentana) + "normal/recogerBoton");
    Tap(std::string(kVentana) + "normal/recogerBoton");
    EXPECT_EQ(http->Count("/daily-bonus/collect"), 1);
    EXPECT_FALSE(Tappable(std::string(kVentana) + "normal/recogerBoton"));
    // The window closes about a second after the tap: still there at 0.9 s, gone at 1.1 s.
    Seconds(0.9f);
    EXPECT_TRUE(Shown("HomeIsland/ventanaDaily"));
    Seconds(0.2f);
    EXPECT_FALSE(Shown("HomeIsland/ventanaDaily"));
    EXPECT_EQ(pref::marcador.Get(), 0);
    EXPECT_EQ(Active(), "Isla1_3D");  // no wheel today
    services->GetDailyRewardSinVideoCB({{"user", {{"coins", 1150}, {"gems", 30}}}});
    EXPECT_EQ(Text("HomeIsland/barraSuperior/coinsUsuarioPill/coinsUsuario"), "1150");
}

TEST_F(BonoDiario, CollectWithVideoSendsNoBonusCollectAndHandsOverToTheWheel) {
    services->StateForTests().profile.show_roulette = true;
    OpenWithPopUp();
    videos.asked = 0;
    Tap(std::string(kVentana) + "video/recogerBotonVideo");
    EXPECT_EQ(videos.asked, 1);
    EXPECT_EQ(ads.placementAd, services->Remote().placementDaily);
    EXPECT_FALSE(ads.sonGemas);
    // Longer than the closing delay of about a second. The test reports no reward from the video,
    // so the hand-over to the wheel does not depend on that report.
    Seconds(1.1f);
    EXPECT_EQ(http->Count("/daily-bonus/collect"), 0);
    EXPECT_EQ(pref::marcador.Get(), 0);
    EXPECT_EQ(Active(), "Ruleta");
}

TEST_F(BonoDiario, WithNoVideoToShowThePopUpStaysForTheOtherCollect) {
    OpenWithPopUp();
    // Turned off only now, because the pop-up would not have opened without a ready video.
    videos.ready = false;
    Tap(std::string(kVentana) + "video/recogerBotonVideo");
    // Past the time at which a successful collect closes the window, so a late close would show up
    // here.
    Seconds(1.5f);
    EXPECT_TRUE(Shown("HomeIsland/ventanaDaily"));
    EXPECT_EQ(pref::marcador.Get(), 1);
    EXPECT_TRUE(Tappable(std::string(kVentana) + "normal/recogerBoton"));
}

TEST_F(BonoDiario, DecliningTwiceCountsAndLeavesTheBonusBehindTheDailyButton) {
    OpenWithPopUp();
    // The count goes from 1 to 2 to 3 with the two closes. Reopening through the button adds
    // nothing. At 2 the daily button is offered, at 3 it is gone, and the marker stays at 1
    // throughout.
    EXPECT_EQ(services->Profile().dailyVecesMostrado, 1);
    Tap(std::string(kVentana) + "cerrar");
    EXPECT_FALSE(Shown("HomeIsland/ventanaDaily"));
    EXPECT_EQ(services->Profile().dailyVecesMostrado, 2);
    EXPECT_EQ(pref::marcador.Get(), 1);
    EXPECT_TRUE(services->Flags().focusOnCasino);
    EXPECT_TRUE(Shown("HomeIsland/dailyButton"));
    EXPECT_EQ(http->Count("/daily-bonus/collect"), 0);

    // The daily button asks again for the pop-up, which waits for a video.
    Tap("HomeIsland/dailyButton");
    Seconds(1.2f);
    ASSERT_TRUE(Shown("HomeIsland/ventanaDaily"));
    Frame();
    Tap(std::string(kVentana) + "cerrar");
    EXPECT_EQ(services->Profile().dailyVecesMostrado, 3);
    EXPECT_FALSE(Shown("HomeIsland/dailyButton"));
    EXPECT_EQ(pref::marcador.Get(), 1);
}

TEST_F(BonoDiario, ThePopUpWaitsForTheMarker) {
    pref::marcador.Set(0);
    OpenIsland();
    // More than twice the 1.2 s that the other tests allow for the pop-up to open.
    Seconds(3);
    EXPECT_FALSE(Shown("HomeIsland/ventanaDaily"));
}

TEST_F(BonoDiario, OnTheHomeLayoutThePopUpOpensAtOnceAndTouchesNoIsland) {
    RegisterProgressionScreens();
    RegisterEconomyScreens();
    // The home is built first, because the daily prizes are added to the same scene.
    screens::Register(screens::kHomeLayout, [](lm::Scene& escena) {
        home_layout_screen::Construye(escena);
        premios_diarios_layout::AgregaAHomeLayout(escena);
    });
    lm::SceneManager::Get().Load(screens::kHomeLayout.str());
    // Two frames are enough here, against more than a second on the island. The paths also lack
    // the "HomeIsland/" prefix, so kVentana doesn't fit.
    Frame();
    Frame();
    ASSERT_NE(lm::SceneManager::Get().Active()->GetController<DailyReward>(), nullptr);
    ASSERT_NE(Node("ventanaDaily/panel/normal/coins"), nullptr);
    ASSERT_TRUE(Shown("ventanaDaily"));
    EXPECT_EQ(Text("ventanaDaily/panel/normal/coins"), "150");
    Tap("ventanaDaily/panel/video/recogerBotonVideo");
    Seconds(1.1f);
    EXPECT_FALSE(Shown("ventanaDaily"));
    EXPECT_EQ(pref::marcador.Get(), 0);
    EXPECT_EQ(http->Count("/daily-bonus/collect"), 0);
    // The profile was not told to show the wheel, so the collect ends on the same screen.
    EXPECT_EQ(Active(), "HomeLayout");
}

}  // namespace
