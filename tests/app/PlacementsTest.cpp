// The one table of rewarded-video placements holds the game and the server together: every placement
// the game can send is one the server's rules pay, rules that drift from it do not load, and the
// analytics token keys are placements of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ServerFixture.h"
#include "common/Placements.h"
#include "server/GameRules.h"
#include "services/ZebAnalytics.h"

namespace lm::server::test {
namespace {

using PlacementsAgainstTheServer = ServerFixture;

// Where the game takes a placement name from the configuration reply by position, the server's reply
// holds that placement there; and each placement the game sends is paid through "ad/collect".
TEST_F(PlacementsAgainstTheServer, EveryPlacementTheGameCanSendIsOneTheServerPays) {
    const json config = GameRules::Defaults().ClientConfig();
    Player p = SignUp("placements-1");
    int claims = 0;
    for (const placements::Placement& placement : placements::kPlacements) {
        const std::string name(placement.name), list(placements::ListOf(placement));
        if (list.empty()) continue;  // the daily video rewards have their own endpoint
        if (placement.slot >= 0) {
            EXPECT_EQ(config["ads"][list][static_cast<size_t>(placement.slot)]["name"], name) << name;
        }
        const Reply reply = Post(p, "/ad/collect",
                                 {{"timestamp", std::to_string(now_)},
                                  {"placement", name},
                                  {"signature", SignatureOf(AdCollectSignatureInput(
                                                    p.id, static_cast<int32_t>(now_.load()), name, kSecret))},
                                  {"type", list}});
        EXPECT_EQ(reply.status, 200) << name << ": " << reply.body.dump();
        ++claims;
    }
    EXPECT_EQ(claims, 7);
}

TEST(Placements, RulesThatDriftFromTheTableDoNotLoad) {
    struct Case {
        const char* what;
        void (*change)(json& ads);
        const char* fragment;
    } cases[] = {
        {"the slot machine's placement missing", [](json& ads) { ads["free_coins"].erase(4); },
         "lacks the placement \"rv_tragaperras\""},
        {"a placement read by position renamed", [](json& ads) { ads["free_coins"][0]["name"] = "home"; },
         "ads.free_coins[0] must be the placement"},
        {"two placements read by position swapped",
         [](json& ads) { std::swap(ads["free_coins"][1], ads["free_coins"][2]); }, "ads.free_coins[1]"},
        {"a placement the game never sends",
         [](json& ads) {
             ads["free_gems"].push_back({{"name", "shop_gems_2"}, {"gems", 1}});
         },
         "ads.free_gems[1].name \"shop_gems_2\" is not a placement"},
        {"a placement in a list that pays another prize",
         [](json& ads) {
             ads["free_gems"].push_back({{"name", "home_free_coins"}, {"gems", 1}});
         },
         "\"home_free_coins\" is not a placement the game sends in this list"},
    };
    const json defaults = GameRules::Defaults().Document();
    for (const Case& c : cases) {
        json document = defaults;
        c.change(document["ads"]);
        try {
            GameRules rules(document);
            ADD_FAILURE() << c.what << ": the rules loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(Placements, AnalyticsTokenKeysArePlacementsOfTheTable) {
    for (const std::string& key : ZebAnalytics::VideoTokenKeys()) {
        ASSERT_EQ(key.rfind("Video_Reward_", 0), 0u) << key;
        std::string rest = key.substr(std::string("Video_Reward_").size());
        if (rest.size() > 10 && rest.compare(rest.size() - 10, 10, "_completed") == 0)
            rest.resize(rest.size() - 10);
        if (rest == "other" || std::all_of(rest.begin(), rest.end(), ::isdigit)) continue;
        const placements::Placement* p = placements::Find(rest);
        ASSERT_NE(p, nullptr) << key << " names no placement";
        EXPECT_TRUE(p->ownAnalyticsToken) << key;
    }
    // The server's names choose the tokens; names of no placement share the common one.
    EXPECT_EQ(ZebAnalytics::VideoTokenKey("daily_bonus_video", "_completed"),
              "Video_Reward_daily_bonus_video_completed");
    EXPECT_EQ(ZebAnalytics::VideoTokenKey("lost_match_coins", ""), "Video_Reward_lost_match_coins");
    EXPECT_EQ(ZebAnalytics::VideoTokenKey("home", ""), "Video_Reward_other");
    EXPECT_EQ(ZebAnalytics::VideoTokenKey(std::string(placements::kSlotMachine), ""), "Video_Reward_other");
}

}  // namespace
}  // namespace lm::server::test
