#pragma once
// The prize of each daily mission, in one table shared by the game and the server: the game's collect
// buttons pay these, and the server pays a mission collect only when its kind and amount are a row here,
// so a tampered client cannot claim any amount under a cap.
#include <array>
#include <cstdint>

namespace lm::missions {

struct MissionPrize {
    int day;         // 1..3 of the three-day cycle
    int block;       // 1..9: the panel's progress block
    int rewardType;  // 1 coins, 2 gems, 3 booster uses
    int64_t amount;
};

inline constexpr int kPerDay = 3;

inline constexpr std::array<MissionPrize, 9> kPrizes{{
    {1, 1, 1, 500},
    {1, 2, 2, 5},
    {1, 3, 3, 3},
    {2, 4, 1, 1000},
    {2, 5, 2, 10},
    {2, 6, 3, 5},
    {3, 7, 1, 2000},
    {3, 8, 2, 25},
    {3, 9, 3, 10},
}};

// Some mission pays exactly that kind and amount.
constexpr bool IsMissionPrize(int64_t rewardType, int64_t amount) {
    for (const MissionPrize& p : kPrizes)
        if (p.rewardType == rewardType && p.amount == amount) return true;
    return false;
}

}  // namespace lm::missions
