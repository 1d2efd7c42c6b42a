#pragma once
// Every rewarded-video placement the game can send, in one table shared by the game and the server. The
// server's rules are checked against it when they load (each placement the game claims through
// "ad/collect" must be offered, in the list that pays its kind of prize, at the position the game reads
// it from), and the game's analytics tokens and settings are named from it, so a name cannot drift
// between the two sides.
#include <array>
#include <string_view>

namespace lm::placements {

// What a completed video of the placement claims.
enum class Prize { Coins, BoosterUses, Gems, DailyVideoReward };

struct Placement {
    std::string_view name;
    Prize prize;
    // Its position in its list (ListOf, below) when the game takes the name from the configuration reply
    // by position (home, lost match, shop, daily bonus; booster uses; gems); -1 when the game names it.
    int slot;
    // Analytics gives its video events an Adjust token of their own; the others share one.
    bool ownAnalyticsToken;
};

inline constexpr std::string_view kSlotMachine = "rv_tragaperras";
inline constexpr std::string_view kDailyVideoRewards = "daily_video_rewards";

inline constexpr std::array kPlacements{
    Placement{"home_free_coins", Prize::Coins, 0, true},
    Placement{"lost_match_coins", Prize::Coins, 1, true},
    Placement{"shop_free_coins", Prize::Coins, 2, false},
    Placement{"daily_bonus_video", Prize::Coins, 3, true},
    Placement{kSlotMachine, Prize::Coins, -1, false},
    Placement{"match_booster_uses", Prize::BoosterUses, 0, false},
    Placement{"shop_free_gems", Prize::Gems, 0, false},
    Placement{kDailyVideoRewards, Prize::DailyVideoReward, -1, false},
};

// The placement of that name; null when the table has none.
constexpr const Placement* Find(std::string_view name) {
    for (const Placement& p : kPlacements)
        if (p.name == name) return &p;
    return nullptr;
}

// The rules' "ads" list that pays it, which is also the "type" of its "ad/collect" claim; empty for the
// daily video rewards, which have an endpoint of their own.
constexpr std::string_view ListOf(const Placement& p) {
    switch (p.prize) {
        case Prize::Coins:
            return "free_coins";
        case Prize::BoosterUses:
            return "free_booster_uses";
        case Prize::Gems:
            return "free_gems";
        case Prize::DailyVideoReward:
            break;
    }
    return {};
}

}  // namespace lm::placements
