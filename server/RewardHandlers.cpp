/*
 * Pays prizes and shop purchases claimed by POST requests. Register binds the paths to handlers,
 * which read the fields they need, check the claim against the rules and the account's day marks,
 * book the payment through context_.Credit or context_.Pay and end in UserReply. Video, mission
 * and roulette claims pass CheckSignature before their daily limits are tested. A refusal is a
 * thrown ApiError, and marks on the Account have to be set before UserReply saves it.
 */
#include "server/RewardHandlers.h"

#include "common/DailyMissions.h"
#include "common/Signatures.h"
#include "server/ApiError.h"
#include "server/GameServer.h"

namespace lm::server {

using nlohmann::json;

namespace {

// Bounds for timestamps, reward ids, types and amounts. The signature lambdas cast the timestamp
// to int32_t, and within this range the cast keeps its value.
constexpr int64_t kInt32Max = 2147483647;
constexpr int64_t kInt32Min = -2147483647 - 1;

}  // namespace

// The lambdas capture this, so the RewardHandlers object must live as long as the server can call
// its routes.
void RewardHandlers::Register(GameServer& server) {
    server.Route("POST", "/ad/collect", Access::kSession, [this](Call& c) { return AdCollect(c); });
    server.Route("POST", "/ad/daily/collect", Access::kSession,
                 [this](Call& c) { return DailyVideoCollect(c); });
    server.Route("POST", "/daily-bonus/collect", Access::kSession,
                 [this](Call& c) { return DailyBonusCollect(c); });
    server.Route("POST", "/user/daily-mission/collect", Access::kSession,
                 [this](Call& c) { return DailyMissionCollect(c); });
    server.Route("POST", "/roulette/prize", Access::kSession, [this](Call& c) { return RoulettePrize(c); });
    server.Route("POST", "/shop/chest/buy", Access::kSession, [this](Call& c) { return BuyChest(c); });
    server.Route("POST", "/shop/gems/buy", Access::kSession, [this](Call& c) { return BuyCoins(c); });
}

int64_t RewardHandlers::Timestamp(const Call& call) const {
    return call.fields.Integer("timestamp", kInt32Min, kInt32Max);
}

// Saves the account before building the reply, so it belongs after the last change to the account.
json RewardHandlers::UserReply(Call& call) {
    call.Tx().SaveAccountState(call.Player());
    return json{{"user", context_.UserJson(call.Tx(), call.Player())}};
}

// Asks DailyBonusOffer for today's series day, where 0 means already collected, and stores it with
// today's date. It pays nothing: DailyBonusCollect pays the schedule's coins, AdCollect the
// placement's own prize.
void RewardHandlers::MarkDailyBonusCollected(Account& account) const {
    int64_t seriesDay = 0;
    context_.DailyBonusOffer(account, &seriesDay);
    if (seriesDay == 0) {
        throw ApiError(status::kConflict, "already_collected", "today's daily bonus was already collected");
    }
    account.dailyBonusDay = seriesDay;
    account.dailyBonusLastDay = context_.Today();
}

json RewardHandlers::AdCollect(Call& call) {
    Account& account = call.Player();
    const int64_t timestamp = Timestamp(call);
    const std::string placement = call.fields.Text("placement", 64);
    const std::string type = call.fields.Text("type", 32);
    const std::string signature = call.fields.Text("signature", 64);
    if (type != "free_coins" && type != "free_gems" && type != "free_booster_uses") {
        throw ApiError(status::kInvalid, "invalid_type",
                       "type is free_coins, free_gems or free_booster_uses");
    }
    // Looked up ahead of the signature check, so a claim for an unknown placement is refused
    // before CheckSignature records its signature.
    const json* entry = context_.Rules().Placement(type, placement);
    if (!entry)
        throw ApiError(status::kInvalid, "unknown_placement", "no such video placement for this prize");
    const std::string id = std::to_string(account.id);
    context_.CheckSignature(
        call.Tx(), account, timestamp,
        [&](const std::string& secret) {
            return AdCollectSignatureInput(id, static_cast<int32_t>(timestamp), placement, secret);
        },
        signature);
    if (!entry->value("active", true))
        throw ApiError(status::kConflict, "placement_inactive", "this video is not offered");
    const std::string kind = "ad_" + type;
    const int64_t limit = entry->value("daily_limit", int64_t{0});
    // Today() times 86400 is the day's first second: day 20000 starts at 1728000000. Kind and
    // placement must be the ones Credit books below, or earlier payments would not be counted. A
    // missing or zero limit means no daily cap.
    if (limit > 0 && call.Tx().CountLedger(account.id, kind, placement, context_.Today() * 86400) >= limit) {
        throw ApiError(status::kConflict, "limit_reached", "this video has paid its prizes for today");
    }
    // Such a video uses up the day's bonus. If that is already taken, the throw comes before
    // Credit and nothing is paid.
    if (entry->value("daily_bonus", false)) MarkDailyBonusCollected(account);
    context_.Credit(call.Tx(), account,
                    LedgerEntry{kind, entry->value("coins", int64_t{0}), entry->value("gems", int64_t{0}),
                                entry->value("booster_uses", int64_t{0}), placement});
    return UserReply(call);
}

json RewardHandlers::DailyVideoCollect(Call& call) {
    Account& account = call.Player();
    const int64_t timestamp = Timestamp(call);
    const int64_t rewardId = call.fields.Integer("reward_id", kInt32Min, kInt32Max);
    const std::string signature = call.fields.Text("signature", 64);
    const std::string id = std::to_string(account.id);
    context_.CheckSignature(
        call.Tx(), account, timestamp,
        [&](const std::string& secret) {
            return DailyVideoSignatureInput(id, static_cast<int32_t>(timestamp), rewardId, secret);
        },
        signature);
    context_.RefreshDailyVideo(account);
    const json& rewards = context_.Rules()["ads"]["daily_video_rewards"];
    // Reward ids start at 1, so with five rewards a next id of 6 means the series is finished.
    // This is tested first, to give that answer rather than wrong_reward.
    if (account.dailyVideoNext > static_cast<int64_t>(rewards.size())) {
        throw ApiError(status::kConflict, "series_used_up", "today's video rewards are all collected");
    }
    if (rewardId != account.dailyVideoNext) {
        throw ApiError(status::kConflict, "wrong_reward", "that is not the next video reward");
    }
    // The id now equals dailyVideoNext and is at most the list's size, so id 1 reads index 0 and
    // id 5 the last of five.
    const json& reward = rewards[static_cast<size_t>(rewardId - 1)];
    context_.Pay(call.Tx(), account, Reward{reward["type"].get<int>(), reward["amount"].get<int64_t>()},
                 "daily_video", std::to_string(rewardId));
    ++account.dailyVideoNext;
    json reply = UserReply(call);
    reply["daily_video_reward"] = context_.DailyVideoJson(account);
    return reply;
}

// Reads the offer before marking it, because afterwards DailyBonusOffer sees today's date and
// returns day 0 with 0 coins. When the bonus was already taken the mark throws, so that empty
// offer is not paid.
json RewardHandlers::DailyBonusCollect(Call& call) {
    Account& account = call.Player();
    int64_t seriesDay = 0;
    const Reward bonus = context_.DailyBonusOffer(account, &seriesDay);
    MarkDailyBonusCollected(account);
    context_.Pay(call.Tx(), account, bonus, "daily_bonus", std::to_string(seriesDay));
    return UserReply(call);
}

// The request names its own prize, so the amount must pass both the ceiling in the rules and
// IsMissionPrize, and the day's count limits how often one is paid.
json RewardHandlers::DailyMissionCollect(Call& call) {
    Account& account = call.Player();
    const json& rules = context_.Rules()["daily_missions"];
    const int64_t amount = call.fields.Integer("reward_amount", kInt32Min, kInt32Max);
    const int64_t type = call.fields.Integer("reward_type", kInt32Min, kInt32Max);
    const int64_t timestamp = Timestamp(call);
    const std::string signature = call.fields.Text("signature", 64);
    const std::string id = std::to_string(account.id);
    context_.CheckSignature(
        call.Tx(), account, timestamp,
        [&](const std::string& secret) {
            return DailyMissionSignatureInput(id, static_cast<int32_t>(timestamp), type, amount, secret);
        },
        signature);
    if (type < 1 || type > 3) throw ApiError(status::kInvalid, "invalid_type", "reward_type is 1, 2 or 3");
    // A type without a ceiling gets 0, which refuses every amount, since amounts start at 1.
    const int64_t ceiling = rules["max_amount"].value(std::to_string(type), int64_t{0});
    if (amount < 1 || amount > ceiling || !lm::missions::IsMissionPrize(type, amount)) {
        throw ApiError(status::kInvalid, "impossible_amount", "no mission pays that amount");
    }
    if (account.missionsDay != context_.Today()) {
        account.missionsDay = context_.Today();
        account.missionsCollected = 0;
    }
    if (account.missionsCollected >= rules["per_day"].get<int64_t>()) {
        throw ApiError(status::kConflict, "limit_reached", "today's mission prizes are all collected");
    }
    ++account.missionsCollected;
    context_.Pay(call.Tx(), account, Reward{static_cast<int>(type), amount}, "daily_mission",
                 std::to_string(type));
    return UserReply(call);
}

// One request carries the prizes of two wheels: the plain amounts are tested against the first,
// the subscription amounts against the second. All four enter the signature input separately and
// are added up only when paid.
json RewardHandlers::RoulettePrize(Call& call) {
    Account& account = call.Player();
    const json& rules = context_.Rules()["roulette"];
    const int64_t maxGems = rules["max_gems"].get<int64_t>();
    const int64_t maxCoins = rules["max_coins"].get<int64_t>();
    const int64_t gems = call.fields.Integer("gems", 0, maxGems);
    const int64_t premiumGems = call.fields.Integer("subscription_gems", 0, maxGems);
    const int64_t coins = call.fields.Integer("coins", 0, maxCoins);
    const int64_t premiumCoins = call.fields.Integer("subscription_coins", 0, maxCoins);
    const int64_t timestamp = Timestamp(call);
    const std::string signature = call.fields.Text("signature", 64);
    const std::string id = std::to_string(account.id);
    context_.CheckSignature(
        call.Tx(), account, timestamp,
        [&](const std::string& secret) {
            return RouletteSignatureInput(id, static_cast<int32_t>(timestamp), gems, premiumGems, coins,
                                          premiumCoins, secret);
        },
        signature);
    if (!context_.Rules().OnRouletteWheel("first", coins, gems) ||
        !context_.Rules().OnRouletteWheel("second", premiumCoins, premiumGems)) {
        throw ApiError(status::kInvalid, "not_on_wheel", "the prize is not a sector of the wheel");
    }
    if (account.rouletteLastDay == context_.Today()) {
        throw ApiError(status::kConflict, "already_spun", "the wheel was already spun today");
    }
    account.rouletteLastDay = context_.Today();
    context_.Credit(call.Tx(), account,
                    LedgerEntry{"roulette", coins + premiumCoins, gems + premiumGems, 0, ""});
    return UserReply(call);
}

// Takes the price first and fills the chest afterwards: with 20 gems and a price of 30, Credit
// throws not_enough_gems before anything is drawn or handed out.
json RewardHandlers::BuyChest(Call& call) {
    Account& account = call.Player();
    const int64_t chestId = call.fields.Integer("chest_id", 1, 1000);
    const json* chest = context_.Rules().FindById("chests", chestId);
    if (!chest) throw ApiError(status::kInvalid, "unknown_chest", "no such chest");
    const std::string reference = std::to_string(chestId);
    context_.Credit(call.Tx(), account,
                    LedgerEntry{"chest_price", 0, -(*chest)["gem_price"].get<int64_t>(), 0, reference});
    const int64_t coins =
        context_.RandomBetween((*chest)["coins_min"].get<int64_t>(), (*chest)["coins_max"].get<int64_t>());
    const int64_t gems = (*chest)["gems"].get<int64_t>();
    const int64_t usesEach = (*chest)["booster_uses"].get<int64_t>();
    int64_t boosterUses = 0;
    // Each booster of a tier goes to one kind of that tier, drawn at random.
    const json& tiers = context_.Rules()["booster_tiers"];
    for (const char* tier : {"common", "epic", "legendary"}) {
        const json& kinds = tiers[tier];
        const int64_t count = (*chest)[std::string(tier) + "_boosters"].get<int64_t>();
        // A tier without kinds hands out nothing, which also keeps the draw below from getting an
        // upper bound of -1.
        for (int64_t i = 0; i < count && !kinds.empty(); ++i) {
            const int kind =
                kinds[static_cast<size_t>(context_.RandomBetween(0, static_cast<int64_t>(kinds.size()) - 1))];
            call.Tx().AddBoosters(account.id, kind, usesEach);
            boosterUses += usesEach;
        }
    }
    // boosterUses is the sum of the AddBoosters calls above (two boosters of 3 uses make 6), so
    // the account's total grows by what the single kinds received.
    context_.Credit(call.Tx(), account, LedgerEntry{"chest_content", coins, gems, boosterUses, reference});
    json reply = UserReply(call);
    reply["chest"] = {{"coins", coins}, {"gems", gems}, {"booster_uses", boosterUses}};
    return reply;
}

// Sells coins for gems. Both sides sit in one entry, so when the gems fall short Credit throws and
// no coins are added.
json RewardHandlers::BuyCoins(Call& call) {
    Account& account = call.Player();
    const int64_t itemId = call.fields.Integer("item_id", 1, 1000000);
    const json* item = context_.Rules().FindById("gem_shop_items", itemId);
    if (!item) throw ApiError(status::kInvalid, "unknown_item", "no such shop item");
    context_.Credit(call.Tx(), account,
                    LedgerEntry{"gem_exchange", (*item)["coins"].get<int64_t>(),
                                -(*item)["gem_price"].get<int64_t>(), 0, std::to_string(itemId)});
    return UserReply(call);
}

}  // namespace lm::server
