/*
 * Takes the next video reward from a reply, or records that the series has none left.
 */
#include "backend/PlayerProfile.h"

#include "backend/ReplyJson.h"

namespace player {

void PlayerProfile::ApplyNextReward(const lm::Json& video, int usedUp) {
    const lm::Json& next = reply::Field(video, "next_reward");
    if (next.is_object() && lm::JsonHas(next, "id")) {
        nextRewardID = lm::JsonToInt(reply::Field(next, "id"), "next_reward.id");
        nextRewardType = lm::JsonToInt(reply::Field(next, "type"), "next_reward.type");
        nextRewardAmount = lm::JsonToInt(reply::Field(next, "amount"), "next_reward.amount");
    } else if (usedUp == 0) {
        nextRewardID = nextRewardType = nextRewardAmount = 0;
    } else {
        // Only the id changes here; type and amount keep the values of the last reward read.
        nextRewardID = usedUp;
    }
}

}  // namespace player
