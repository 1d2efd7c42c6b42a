#include "backend/RemoteConfig.h"

#include "backend/ReplyJson.h"

namespace player {

void RemoteConfig::Apply(const lm::Json& reply) {
    const lm::Json& ads = reply::Field(reply, "ads");
    free_coins = reply::Field(ads, "free_coins");
    free_gems = reply::Field(ads, "free_gems");
    free_booster_uses = reply::Field(ads, "free_booster_uses");
    chests = reply::Field(reply, "chests");

    std::string* names[] = {&placementHome, &placementLost, &placementShop, &placementDaily};
    bool* actives[] = {&homeActive, &lostActive, &shopActive, &dailyActive};
    for (int i = 0; i < 4; ++i) {
        const lm::Json& entry = reply::At(free_coins, i);
        *names[i] = reply::Text(reply::Field(entry, "name"));
        *actives[i] = lm::JsonToBool(reply::Field(entry, "active"), "ads.free_coins.active");
        if (i == 3) coinsDailyVideo = lm::JsonToInt(reply::Field(entry, "coins"), "ads.free_coins.coins");
    }
    placementBoosters = reply::Text(reply::Field(reply::At(free_booster_uses, 0), "name"));
    dailyChestConfig = reply::Field(ads, "daily_video_rewards");
    challenge_prizes = reply::Field(reply, "challenge_prizes");
    presents = reply::Field(reply, "presents");
    placementGems = reply::Text(reply::Field(reply::At(free_gems, 0), "name"));
    gem_shop_items = reply::Field(reply, "gem_shop_items");
    config = reply::Field(reply, "config");
    verificaPartidas = lm::JsonHas(reply, "match_verification") &&
                       lm::JsonToBool(reply["match_verification"], "match_verification");
}

}  // namespace player
