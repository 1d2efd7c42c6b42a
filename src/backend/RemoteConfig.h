#pragma once
// What the configuration reply sets for the run: rewarded-video placements and whether each is on, the
// price and prize lists (chests, gem shop, challenge prizes, presents, daily video rewards) and the
// server's free-form "config" object, and the prize wheel's sector labels.
#include <string>
#include <vector>

#include "platform/Json.h"

namespace player {

// One sector label of the prize wheel: the amount and the icon it shows ("CoinRoulette" coins, "Gema" gems,
// "Booster" anything else the wheel cannot pay).
struct PremioRuleta {
    int cantidad = 0;
    std::string icono;
    bool operator==(const PremioRuleta&) const = default;
};

struct RemoteConfig {
    std::string placementHome, placementLost, placementShop, placementDaily;
    std::string placementBoosters, placementGems;
    bool homeActive = false, lostActive = false, shopActive = false, dailyActive = false;
    int coinsDailyVideo = 0;
    // The server replays each match from its recorded inputs ("match_verification"); only then are they sent.
    bool verificaPartidas = false;

    lm::Json chests = lm::Json::array();
    lm::Json gem_shop_items = lm::Json::array();
    lm::Json challenge_prizes = lm::Json::array();
    lm::Json presents = lm::Json::array();
    lm::Json dailyChestConfig = lm::Json::array();
    lm::Json config = lm::Json::object();
    lm::Json free_coins = lm::Json::array(), free_gems = lm::Json::array(),
             free_booster_uses = lm::Json::array();

    // The wheels' labels in sector order, 12 each; empty when the server sent no usable wheel.
    std::vector<PremioRuleta> ruletaF, ruletaS;

    // The configuration reply; a strict read that fails stops here, with what came before it kept.
    void Apply(const lm::Json& reply);
};

}  // namespace player
