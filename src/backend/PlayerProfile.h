#pragma once
// Who the player is and the daily state the sign-in brings: name, server id, test group, friend code,
// picture, the daily bonus, the daily video rewards' series and the daily match timer.
#include <string>

#include "platform/Json.h"

namespace player {

struct PlayerProfile {
    std::string user;  // the player's name
    std::string id;    // the server's account id
    int test_group = 0;
    std::string friend_code;
    std::string userImage;  // path of the player's picture file; empty when none was saved

    bool dailyBonusActive = false;
    int coinsDaily = 0;
    int diaDaily = 0;
    int dailyVecesMostrado = 1;
    int nextRewardID = 0;
    int nextRewardType = 0;
    int nextRewardAmount = 0;
    int blocked_until = 0;
    bool show_roulette = false;
    int dailyGameTimer = 0;
    bool dailyNotDone = false;
    int tiradas = 0;  // slot-machine spins left

    // The next reward of a "daily_video_reward" object; `usedUp` is the id set when the series has none.
    void ApplyNextReward(const lm::Json& video, int usedUp);
};

}  // namespace player
