/*
 * Copies a configuration reply into RemoteConfig section by section. Absent sections arrive as
 * null, while the active flags, daily coins and match_verification are read strictly and can stop
 * Apply midway. The order of assignments therefore decides what is already updated when a read
 * fails. Both wheels go through LeeRueda, which returns a full wheel or an empty one.
 */
#include "backend/RemoteConfig.h"

#include "backend/ReplyJson.h"
#include "platform/Log.h"

namespace player {

namespace {

constexpr size_t kSectoresRuleta = 12;

// A wheel of the "roulette" section; a wheel that is not 12 readable sectors gives none, so the wheel
// screen shows no prize the server would not pay.
std::vector<PremioRuleta> LeeRueda(const lm::Json& sectores, const char* rueda) {
    std::vector<PremioRuleta> premios;
    if (!sectores.is_array() || sectores.size() != kSectoresRuleta) {
        lm::Log::Warning("config: roulette.", rueda, " is not a wheel of 12 sectors");
        return premios;
    }
    for (const lm::Json& sector : sectores) {
        const lm::Json& tipo = reply::Field(sector, "reward_type");
        const lm::Json& cantidad = reply::Field(sector, "reward_amount");
        if (!tipo.is_number_integer() || !cantidad.is_number_integer()) {
            lm::Log::Warning("config: roulette.", rueda, " has a sector without type or amount");
            // One bad sector drops the whole wheel, including those already collected, because
            // skipping it would shift the later positions.
            return {};
        }
        const int t = tipo.get<int>();
        // Type 2 with amount 5 becomes {5, "Gema"}; any integer other than 1 or 2 gives "Booster".
        premios.push_back({cantidad.get<int>(), t == 1 ? "CoinRoulette" : t == 2 ? "Gema" : "Booster"});
    }
    return premios;
}

}  // namespace

void RemoteConfig::Apply(const lm::Json& reply) {
    // The parameter hides the namespace of the same name, but lookup before :: ignores variables,
    // so reply::Field still resolves.
    const lm::Json& ads = reply::Field(reply, "ads");
    free_coins = reply::Field(ads, "free_coins");
    free_gems = reply::Field(ads, "free_gems");
    free_booster_uses = reply::Field(ads, "free_booster_uses");
    chests = reply::Field(reply, "chests");

    // Both arrays follow the order of free_coins: 0 home, 1 lost, 2 shop, 3 daily. Reordering one
    // alone would pair names with the wrong flags.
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
    const lm::Json& ruleta = reply::Field(reply, "roulette");
    ruletaF = LeeRueda(reply::Field(ruleta, "first"), "first");
    ruletaS = LeeRueda(reply::Field(ruleta, "second"), "second");
    // The key test must come first: an absent key then means false and never reaches the strict
    // read.
    verificaPartidas = lm::JsonHas(reply, "match_verification") &&
                       lm::JsonToBool(reply["match_verification"], "match_verification");
}

}  // namespace player
