// Rewarded videos from the request to the prize claim, through the local ad sources.
#include "ServicesFixture.h"
#include "backend/Services.h"
#include "platform/AdsLocalSource.h"
#include "platform/Node.h"
#include "services/PublicidadTemporal.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

namespace {

// Stands in for the daily reward window and counts how often it is told to pay.
struct DailyWindow : lm::Controller, DailyVideoRewardTarget {
    int paid = 0;
    void RewardedAdCB() override { ++paid; }
};

// Runs the ad flow on two simulated sources, one for the direct network and one for mediation. The
// fixture owns both and hands the platform raw pointers, while requests to the server and
// analytics events are recorded in http and sink.
class AdsFlow : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        direct = std::make_unique<lm::AdsLocalSource>(lm::AdsLocalSource::Kind::DirectNetwork);
        mediation = std::make_unique<lm::AdsLocalSource>(lm::AdsLocalSource::Kind::Mediation);
        for (auto* source : {direct.get(), mediation.get()}) {
            // These lengths explain the waits in the tests: Run(2.1) outlasts a two second video,
            // and Run(0.6) outlasts a half second load.
            source->videoSeconds = 2;
            source->loadSeconds = 0.5f;
        }
        lm::AdsPlatform::SetDirectNetwork(direct.get());
        lm::AdsPlatform::SetMediation(mediation.get());
        services = Persistent<Services>();
        services->StateForTests().remote.placementHome = "home";
        services->StateForTests().remote.placementGems = "shop_gems";
        services->StateForTests().remote.placementBoosters = "boosters";
        Persistent<ZebAnalytics>();
        ads = Persistent<ZebAds>();
        // Drops whatever the set-up itself sent or logged, so the tests can compare complete event
        // lists.
        http.sent.clear();
        sink->events.clear();
    }
    void TearDown() override {
        ServicesTest::TearDown();  // the engine first: the panels live on its overlay
        direct.reset();
        mediation.reset();
    }
    // The "ad"/"collect" claims sent so far, as their form bodies.
    std::vector<std::string> Claims() const {
        std::vector<std::string> out;
        for (auto* r : http.To("/ad/collect"))
            out.push_back(r->body);
        return out;
    }
    static bool Has(const std::string& body, const std::string& field) {
        return body.find(field) != std::string::npos;
    }

    std::unique_ptr<lm::AdsLocalSource> direct, mediation;
    Services* services = nullptr;
    ZebAds* ads = nullptr;
};

TEST_F(AdsFlow, WatchedVideoClaimsThePrizeOfItsPlacement) {
    struct Case {
        std::string placement;
        bool gems;
        std::string type;
    };
    // The gems flag decides, even when the gems placement is named like another placement.
    const Case cases[] = {{"home", false, "type=free_coins"},
                          {"boosters", false, "type=free_booster_uses"},
                          {"shop_gems", true, "type=free_gems"},
                          {"home", true, "type=free_gems"}};
    for (const Case& c : cases) {
        http.sent.clear();
        sink->events.clear();
        ads->VerRewardedAd(c.placement, c.gems);
        ASSERT_NE(direct->Panel(), nullptr) << c.placement;
        // The panel is up but the video has not finished, so nothing may be claimed yet.
        EXPECT_TRUE(Claims().empty());
        Run(2.1);
        EXPECT_EQ(direct->Panel(), nullptr);
        std::vector<std::string> claims = Claims();
        ASSERT_EQ(claims.size(), 1u) << c.placement;
        EXPECT_TRUE(Has(claims[0], c.type)) << claims[0];
        EXPECT_TRUE(Has(claims[0], "placement=" + c.placement)) << claims[0];
        // This event follows the gems flag and not the prize: the boosters case claims booster
        // uses and still reports it once.
        EXPECT_EQ(sink->Count("firebase", "get_coins_by_rewarded"), c.gems ? 0 : 1);
        // The whole sequence is compared, so order counts: the request, the showing, then the
        // events of the finished video. The coins event, when there is one, comes just before the
        // completed one.
        std::vector<std::string> expected{"Reward_solicitado", "Reward_mostrado",
                                          "Video_Reward_" + c.placement};
        if (!c.gems) expected.push_back("get_coins_by_rewarded");
        expected.push_back("Video_Reward_" + c.placement + "_completed");
        expected.push_back("Reward_completed_M");
        EXPECT_EQ(sink->Names("firebase"), expected);
        direct->LoadRewarded("rewarded");  // the direct network loads only when asked
        // Without this wait the next case would find no video ready and its panel check would
        // fail.
        Run(0.6);
    }
}

TEST_F(AdsFlow, DailyVideoRewardsGoToTheirWindowNeverToACoinsClaim) {
    // The window has to exist before the video ends, since the reward is delivered to it and not
    // sent to the server.
    auto* window = Persistent<DailyWindow>();
    ads->VerRewardedAd("daily_video_rewards", false);
    Run(2.1);
    EXPECT_EQ(window->paid, 1);
    EXPECT_TRUE(Claims().empty());
    EXPECT_EQ(sink->Count("firebase", "get_coins_by_rewarded"), 0);
}

TEST_F(AdsFlow, NoVideoReadyLoadsOneForLaterAndClaimsNothing) {
    direct->mode = lm::AdsLocalSource::Mode::Ready;
    // Uses up the one loaded video. Nothing asks the direct network for another, so the next
    // request finds none.
    EXPECT_TRUE(ads->VerRewardedAd("home", false));
    Run(2.1);
    http.sent.clear();
    sink->events.clear();

    // The last video was used up: none ready now, and the caller is told so.
    EXPECT_FALSE(ads->VerRewardedAd("home", false));
    EXPECT_EQ(direct->Panel(), nullptr);
    EXPECT_EQ(sink->Names("firebase"),
              (std::vector<std::string>{"Reward_solicitado", "Reward_nohay", "Video_Reward_home"}));
    // The failed request itself started a load, and no call here asks for one, so after 0.6
    // seconds a video is ready for the next attempt.
    Run(0.6);
    EXPECT_TRUE(direct->IsRewardedReady("rewarded"));
    EXPECT_TRUE(Claims().empty());
}

TEST_F(AdsFlow, ClosedEarlyFailedOrDismissedPaysNothing) {
    ads->VerRewardedAd("home", false);
    // Only a quarter of the two second video has played when it is closed. The longer run
    // afterwards gives a late reward time to show up if one were still pending.
    Run(0.5);
    direct->ClosePanelEarly();
    Run(3);
    EXPECT_EQ(direct->Panel(), nullptr);

    // From here on requests go through mediation, whose mode picks the way each of them fails.
    ads->useTappxDirect = false;
    mediation->mode = lm::AdsLocalSource::Mode::DismissedEarly;
    ads->VerRewardedAd("home", false);
    Run(3);
    mediation->mode = lm::AdsLocalSource::Mode::FailsToShow;
    lm::LogCapture log;
    ads->VerRewardedAd("home", false);
    Run(3);
    EXPECT_TRUE(log.Contains("Rewarded failed to show. placementId: home, Reason: "));
    EXPECT_TRUE(Claims().empty());
    EXPECT_EQ(sink->Count("firebase", "Video_Reward_home_completed"), 0);
    // One for each of the three requests, including the one that failed to show: the event marks
    // the attempt to show, not a video that was seen.
    EXPECT_EQ(sink->Count("firebase", "Reward_mostrado"), 3);
}

TEST_F(AdsFlow, MediationPathShowsWhenReadyAndReportsTheEarnedReward) {
    ads->useTappxDirect = false;
    EXPECT_TRUE(ads->HayVideo());
    lm::LogCapture log;
    ads->VerRewardedAd("home", false);
    ASSERT_NE(mediation->Panel(), nullptr);
    // While the video is on screen none is available, although one was before the request.
    EXPECT_FALSE(ads->HayVideo());
    Run(2.1);
    EXPECT_TRUE(log.Contains("home Rewarded ad earned a reward!"));
    EXPECT_EQ(Claims().size(), 1u);
    Run(0.6);
    EXPECT_TRUE(ads->HayVideo());  // the mediation service loads the next one by itself
}

TEST_F(AdsFlow, WithoutTheDirectNetworksManagerOnlyTheRequestIsReported) {
    lm::AdsPlatform::SetDirectNetwork(nullptr);
    EXPECT_FALSE(ads->VerRewardedAd("home", false));
    // Unlike the case where a video is merely not ready, no "Reward_nohay" appears here.
    EXPECT_EQ(sink->Names("firebase"), (std::vector<std::string>{"Reward_solicitado", "Video_Reward_home"}));
    // The stored counter goes up with the request, even though no video was shown.
    EXPECT_EQ(lm::Prefs::GetInt("videosVistos"), 1);
    Run(3);
    EXPECT_TRUE(Claims().empty());
}

TEST_F(AdsFlow, ASecondRequestRedirectsTheFirstReward) {
    ads->VerRewardedAd("home", false);
    // The prize is chosen from these two fields when the video ends, not when it was requested.
    // The first request was for coins at "home", yet the claim asks for gems.
    ads->placementAd = "shop_gems";  // what a second request would leave behind
    ads->sonGemas = true;
    Run(2.1);
    ASSERT_EQ(Claims().size(), 1u);
    EXPECT_TRUE(Has(Claims()[0], "type=free_gems"));
}

}  // namespace

namespace {

TEST_F(ServicesTest, BillboardsTakeTurnsForAsLongAsTheScreenIsOpen) {
    lm::Node root("Isla2");
    PublicidadTemporal billboards;
    billboards.Valla1 = root.AddChild("Valla1");
    billboards.Valla2 = root.AddChild("Valla2");
    billboards.Valla3 = root.AddChild("Valla3");
    billboards.Valla2->SetActive(false);
    billboards.Valla3->SetActive(false);
    billboards.DelayTime = 2;
    billboards.Start();
    // One digit per billboard, 1 for shown, so "010" means that only the second is up.
    auto shown = [&] {
        return std::string{billboards.Valla1->ActiveSelf() ? '1' : '0',
                           billboards.Valla2->ActiveSelf() ? '1' : '0',
                           billboards.Valla3->ActiveSelf() ? '1' : '0'};
    };
    std::vector<std::string> seen;
    for (int step = 0; step < 4; ++step) {
        Run(2);
        seen.push_back(shown());
    }
    // Starting from "100", each step of one delay moves on by one billboard. The third step comes
    // back to the first and the fourth shows that the round goes on.
    EXPECT_EQ(seen, (std::vector<std::string>{"010", "001", "100", "010"}));
    // The rotation has no end of its own and the billboards are a local object, so it is stopped
    // before they go out of scope.
    billboards.StopAllRoutines();
}

}  // namespace
