/*
 * Turns one JSON document into checked game rules and answers lookups on them. The constructor
 * walks the document section by section and throws at the first rule that is missing or out of
 * range, so a finished object has passed every check made there. While walking, it copies the
 * per-casino numbers into three parallel vectors, which the casino lookups index directly. The
 * other lookups search the stored document itself and may return pointers into it. Defaults and
 * FromFile differ only in where the text comes from.
 */
#include "server/GameRules.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/Placements.h"

namespace lm::server {

namespace {

// Returns a reference into the given object, not a copy, so the caller's document must outlive it.
// A parent that is not an object is reported the same way as a missing key.
const Json& Require(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) {
        throw std::runtime_error("rules: " + where + " lacks \"" + key + "\"");
    }
    return object.at(key);
}

// The type is tested before the number is read, so a string or a value written as 5.0, which
// parses as a float, ends in this message and not in a JSON type error. The minimum is inclusive
// and defaults to 0, which rules out negatives unless a caller says otherwise.
int64_t RequireInt(const Json& object, const char* key, const std::string& where, int64_t minimum = 0) {
    const Json& value = Require(object, key, where);
    if (!value.is_number_integer() || value.get<int64_t>() < minimum) {
        throw std::runtime_error("rules: " + where + "." + key + " must be an integer of at least " +
                                 std::to_string(minimum));
    }
    return value.get<int64_t>();
}

bool RequireBool(const Json& object, const char* key, const std::string& where) {
    const Json& value = Require(object, key, where);
    if (!value.is_boolean())
        throw std::runtime_error("rules: " + where + "." + key + " must be true or false");
    return value.get<bool>();
}

// Checks only the list and its length; the entries are left to the caller. A minimum of 0 still
// demands that the key is present and holds a list.
const Json& RequireArray(const Json& object, const char* key, const std::string& where, size_t minimum) {
    const Json& value = Require(object, key, where);
    if (!value.is_array() || value.size() < minimum) {
        throw std::runtime_error("rules: " + where + "." + key + " must be a list of at least " +
                                 std::to_string(minimum) + " entries");
    }
    return value;
}

// The two keys are parameters because the sections name their fields differently, for example
// "type" and "amount" or "reward_type" and "cost_amount". An amount of 0 is accepted, and an empty
// list passes, since the minimum length is RequireArray's concern.
void RequireRewardList(const Json& list, const std::string& where, const char* typeKey,
                       const char* amountKey) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const int64_t type = RequireInt(list[i], typeKey, at, 1);
        if (type > 3) throw std::runtime_error("rules: " + at + "." + typeKey + " must be 1, 2 or 3");
        RequireInt(list[i], amountKey, at, 0);
    }
}

// The game's placements (common/Placements.h): each one it claims through "ad/collect" is offered in the
// list that pays its prize, where the game reads it by position at that position; and each placement
// offered is one the game sends in that list, so a misspelt name fails here, not as a refused video.
void RequirePlacements(const Json& ads) {
    // The lists are read with the unchecked operator[], so the constructor must have passed all
    // three through RequireArray before calling this. A placement without a list is skipped, as no
    // entry has to offer it.
    for (const placements::Placement& p : placements::kPlacements) {
        const std::string list(placements::ListOf(p));
        if (list.empty()) continue;
        const std::string name(p.name);
        const Json& entries = ads[list];
        bool found = false;
        for (const Json& entry : entries)
            found = found || (entry.is_object() && entry.value("name", Json()) == name);
        // A slot of 0 or more fixes the position: with slot 2, entries[2] must carry the name, and
        // finding it in entries[0] is not enough. A negative slot accepts the name anywhere in the
        // list.
        if (p.slot >= 0) {
            const auto slot = static_cast<size_t>(p.slot);
            if (slot >= entries.size() || !entries[slot].is_object() ||
                entries[slot].value("name", Json()) != name)
                throw std::runtime_error("rules: ads." + list + "[" + std::to_string(slot) +
                                         "] must be the placement \"" + name +
                                         "\", which the game reads there");
        } else if (!found) {
            throw std::runtime_error("rules: ads." + list + " lacks the placement \"" + name +
                                     "\", which the game sends");
        }
    }
    // The opposite direction: each configured entry must be a known placement and belong to this
    // very list, so a valid name put in the wrong list is refused too.
    for (const char* list : {"free_coins", "free_booster_uses", "free_gems"}) {
        const Json& entries = ads[list];
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string at = "ads." + std::string(list) + "[" + std::to_string(i) + "]";
            const Json& name = Require(entries[i], "name", at);
            const placements::Placement* p =
                name.is_string() ? placements::Find(name.get<std::string>()) : nullptr;
            // The name is printed with dump because it may be a number or null here, not just a
            // string.
            if (!p || placements::ListOf(*p) != list)
                throw std::runtime_error("rules: " + at + ".name " + name.dump() +
                                         " is not a placement the game sends in this list");
        }
    }
}

// The reward is optional, but once the key is present it must be complete. Its amount starts at 1,
// since a casino that pays nothing extra is expressed by leaving the key out.
std::optional<Reward> ReadUnlockReward(const Json& casino, const std::string& at) {
    if (!casino.contains("unlock_reward")) return std::nullopt;
    const std::string where = at + ".unlock_reward";
    Reward reward;
    reward.type = static_cast<int>(RequireInt(casino["unlock_reward"], "reward_type", where, 1));
    if (reward.type > 3) throw std::runtime_error("rules: " + where + ".reward_type is 1, 2 or 3");
    reward.amount = RequireInt(casino["unlock_reward"], "reward_amount", where, 1);
    return reward;
}

}  // namespace

// Works on document_, the object's own copy, so nothing depends on the caller's JSON afterwards.
// Sections are checked parent first, because later steps read the children without testing for
// them. A throw at any point means that no GameRules object comes into being.
GameRules::GameRules(const Json& document) : document_(document) {
    const Json& islands = RequireArray(document_, "islands", "rules", 3);
    if (islands.size() != 3) throw std::runtime_error("rules: exactly three islands are needed");
    for (size_t i = 0; i < islands.size(); ++i) {
        const std::string where = "islands[" + std::to_string(i) + "]";
        RequireInt(islands[i], "id", where, 1);
        const Json& casinos = RequireArray(islands[i], "casinos", where, 5);
        if (casinos.size() != 5) throw std::runtime_error("rules: " + where + " needs exactly five casinos");
        for (size_t k = 0; k < casinos.size(); ++k) {
            const std::string at = where + ".casinos[" + std::to_string(k) + "]";
            // Casinos are numbered from 1 straight through the islands. With five on each island,
            // islands[1].casinos[2] lands at index 1 * 5 + 2 = 7 and is casino 8. The three
            // vectors get exactly one entry per casino, even when there is no unlock reward, or
            // their indexes would drift apart.
            casinoUnlockCoins_.push_back(RequireInt(casinos[k], "unlock_coins", at));
            casinoUnlockRewards_.push_back(ReadUnlockReward(casinos[k], at));
            const Json& items = RequireArray(casinos[k], "match_config_items", at, 1);
            if (items.size() > 3)
                throw std::runtime_error("rules: " + at + " offers at most three card counts");
            std::vector<MatchConfig> configs;
            // The position in the list is the card count less one, so the order of the items in
            // the document matters: the first is the one-card match, the second the two-card
            // match.
            for (size_t c = 0; c < items.size(); ++c) {
                const std::string item = at + ".match_config_items[" + std::to_string(c) + "]";
                MatchConfig m;
                m.coinsToPlay = RequireInt(items[c], "coins_to_play", item);
                m.coinsPrize = RequireInt(items[c], "coins_prize", item);
                m.pointsPrize = RequireInt(items[c], "points_prize", item);
                // The median must be at least 1, while the spread may be 0.
                m.rivalMedian = RequireInt(items[c], "rival_median", item, 1);
                m.rivalSpread = RequireInt(items[c], "rival_spread", item);
                configs.push_back(m);
            }
            casinoMatches_.push_back(std::move(configs));
        }
    }
    const Json& account = Require(document_, "account", "rules");
    RequireInt(account, "start_coins", "account");
    RequireInt(account, "start_gems", "account");
    RequireInt(account, "start_booster_uses", "account");
    RequireArray(account, "start_boosters", "account", 0);
    RequireInt(account, "name_max_length", "account", 1);
    // Only presence is checked here, not the type; the same holds for the other plain Require
    // calls whose result is dropped.
    Require(account, "guest_name_prefix", "account");
    const Json& match = Require(document_, "match", "rules");
    RequireInt(match, "max_points_per_card", "match", 1);
    RequireInt(match, "lifetime_seconds", "match", 1);
    RequireInt(match, "signature_window_seconds", "match", 1);
    RequireInt(match, "new_player_matches", "match");
    RequireBool(match, "verify_matches", "match");
    RequireBool(match, "accept_unverified_scores", "match");
    RequireArray(match, "client_seed_schedule", "match", 0);
    RequireArray(match, "rival_first_names", "match", 1);
    const Json& ads = Require(document_, "ads", "rules");
    RequireArray(ads, "free_coins", "ads", 4);
    RequireArray(ads, "free_gems", "ads", 1);
    RequireArray(ads, "free_booster_uses", "ads", 1);
    RequirePlacements(ads);
    RequireRewardList(RequireArray(ads, "daily_video_rewards", "ads", 4), "ads.daily_video_rewards", "type",
                      "amount");
    const Json& chests = RequireArray(document_, "chests", "rules", 3);
    for (size_t i = 0; i < chests.size(); ++i) {
        const std::string at = "chests[" + std::to_string(i) + "]";
        for (const char* key : {"id", "gem_price", "common_boosters", "epic_boosters", "legendary_boosters",
                                "booster_uses", "coins_min", "coins_max", "gems"}) {
            RequireInt(chests[i], key, at);
        }
        // Both bounds were proved to be integers in the loop above, so they can be read directly.
        // Equal bounds are allowed.
        if (chests[i]["coins_min"].get<int64_t>() > chests[i]["coins_max"].get<int64_t>()) {
            throw std::runtime_error("rules: " + at + " has coins_min above coins_max");
        }
    }
    RequireArray(document_, "gem_shop_items", "rules", 1);
    RequireRewardList(RequireArray(document_, "challenge_prizes", "rules", 4), "challenge_prizes",
                      "reward_type", "cost_amount");
    RequireRewardList(RequireArray(document_, "presents", "rules", 2), "presents", "reward_type",
                      "reward_amount");
    RequireInt(document_, "presents_per_day", "rules");
    RequireArray(document_, "daily_bonus", "rules", 1);
    const Json& roulette = Require(document_, "roulette", "rules");
    const int64_t maxCoins = RequireInt(roulette, "max_coins", "roulette");
    const int64_t maxGems = RequireInt(roulette, "max_gems", "roulette");
    for (const char* wheel : {"first", "second"}) {
        const std::string where = std::string("roulette.") + wheel;
        const Json& sectors = RequireArray(roulette, wheel, "roulette", kRouletteSectors);
        if (sectors.size() != kRouletteSectors)
            throw std::runtime_error("rules: " + where + " must have " + std::to_string(kRouletteSectors) +
                                     " sectors");
        for (size_t i = 0; i < sectors.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const int64_t type = RequireInt(sectors[i], "reward_type", at, 1);
            // The wheel only pays what the client can credit: coins or gems, within the claim's limits.
            if (type > 2) throw std::runtime_error("rules: " + at + ".reward_type must be 1 or 2");
            const int64_t amount = RequireInt(sectors[i], "reward_amount", at, 1);
            // Type 1 is held against max_coins and type 2 against max_gems. If max_gems were 50, a
            // gem sector of 50 would pass and one of 51 would be refused.
            if (amount > (type == 1 ? maxCoins : maxGems))
                throw std::runtime_error("rules: " + at + ".reward_amount is above the roulette's maximum");
        }
    }
    const Json& missions = Require(document_, "daily_missions", "rules");
    RequireInt(missions, "per_day", "daily_missions");
    Require(missions, "max_amount", "daily_missions");
    RequireRewardList(RequireArray(document_, "milestones", "rules", 0), "milestones", "reward_type",
                      "reward_amount");
    const Json& rankings = Require(document_, "rankings", "rules");
    RequireInt(rankings, "list_size", "rankings", 1);
    RequireRewardList(RequireArray(rankings, "weekly_prizes", "rankings", 0), "rankings.weekly_prizes",
                      "prize_type", "amount");
    RequireRewardList(RequireArray(rankings, "monthly_prizes", "rankings", 0), "rankings.monthly_prizes",
                      "prize_type", "amount");
    RequireRewardList(RequireArray(document_, "invitation_prizes", "rules", 0), "invitation_prizes",
                      "reward_type", "reward_amount");
    Require(document_, "config", "rules");
    Require(document_, "version", "rules");
    Require(document_, "booster_tiers", "rules");
}

GameRules GameRules::Defaults() {
    return GameRules(Json::parse(kDefaultRulesJson));
}

// Parsing runs with exceptions off, so broken JSON comes back as a discarded value and can be
// reported with the file's path. Rules that parse but break a requirement throw from the
// constructor instead.
GameRules GameRules::FromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("rules: cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    Json document = Json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) throw std::runtime_error("rules: " + path + " is not valid JSON");
    return GameRules(document);
}

// Builds the client's view as a new document, so the edits below never touch the rules themselves.
// Sections are picked by name: a new top-level section stays on the server until it is added here.
// From "match" only the verify_matches flag goes out, under another key, and the roulette's
// maximums are left out.
Json GameRules::ClientConfig() const {
    Json ads = Json::object();
    for (const char* list : {"free_coins", "free_gems", "free_booster_uses"}) {
        Json entries = Json::array();
        for (const Json& entry : document_["ads"][list]) {
            Json copy = entry;
            // These two fields are removed from the copy while all others pass through, so any new
            // field on a placement reaches the client unless it is erased here as well.
            copy.erase("daily_limit");
            copy.erase("daily_bonus");
            entries.push_back(copy);
        }
        ads[list] = entries;
    }
    ads["daily_video_rewards"] = document_["ads"]["daily_video_rewards"];
    Json chests = Json::array();
    for (const Json& chest : document_["chests"]) {
        // Chests work the other way round: fields are listed one by one, and coins_min, coins_max
        // and gems are not among those sent.
        chests.push_back({{"id", chest["id"]},
                          {"gem_price", chest["gem_price"]},
                          {"common_boosters", chest["common_boosters"]},
                          {"epic_boosters", chest["epic_boosters"]},
                          {"legendary_boosters", chest["legendary_boosters"]},
                          {"booster_uses", chest["booster_uses"]}});
    }
    return Json{{"ads", ads},
                {"chests", chests},
                {"gem_shop_items", document_["gem_shop_items"]},
                {"challenge_prizes", document_["challenge_prizes"]},
                {"presents", document_["presents"]},
                {"config", document_["config"]},
                {"match_verification", document_["match"]["verify_matches"]},
                {"roulette",
                 {{"first", document_["roulette"]["first"]}, {"second", document_["roulette"]["second"]}}}};
}

// Coins and gems must match one sector as a pair. With a coin sector of 500, (500, 0) is accepted,
// while (500, 5) and (250, 0) are not. The wheel must be one that exists in the document, since
// operator[] on constant JSON does not check for a missing key.
bool GameRules::OnRouletteWheel(const std::string& wheel, int64_t coins, int64_t gems) const {
    // Claiming nothing from a wheel is always allowed: a collect tapped before its prize was shown.
    if (coins == 0 && gems == 0) return true;
    for (const Json& sector : document_["roulette"][wheel]) {
        const int64_t amount = sector["reward_amount"].get<int64_t>();
        const bool isCoins = sector["reward_type"].get<int64_t>() == 1;
        if (isCoins ? (coins == amount && gems == 0) : (gems == amount && coins == 0)) return true;
    }
    return false;
}

std::optional<Reward> GameRules::UnlockReward(int casino) const {
    if (casino < 1 || casino > CasinoCount()) return std::nullopt;
    return casinoUnlockRewards_[static_cast<size_t>(casino - 1)];
}

// An unknown casino gives 0, the same answer as a casino that costs nothing, so a caller that must
// tell them apart has to check the number against CasinoCount first.
int64_t GameRules::UnlockCoins(int casino) const {
    if (casino < 1 || casino > CasinoCount()) return 0;
    return casinoUnlockCoins_[static_cast<size_t>(casino - 1)];
}

// Both numbers start at 1 and are checked before the subtraction, so 0 cannot turn into a huge
// index. If casino 8 lists two items, Match(8, 2) returns its second and Match(8, 3) returns
// nullopt.
std::optional<MatchConfig> GameRules::Match(int casino, int cards) const {
    if (casino < 1 || casino > CasinoCount()) return std::nullopt;
    const auto& configs = casinoMatches_[static_cast<size_t>(casino - 1)];
    if (cards < 1 || cards > static_cast<int>(configs.size())) return std::nullopt;
    return configs[static_cast<size_t>(cards - 1)];
}

int GameRules::CardCounts(int casino) const {
    if (casino < 1 || casino > CasinoCount()) return 0;
    return static_cast<int>(casinoMatches_[static_cast<size_t>(casino - 1)].size());
}

// The pointer leads into document_ and is valid only as long as this object lives. The list must
// be one of those in the ads section, because it is looked up without a check.
const Json* GameRules::Placement(const std::string& list, const std::string& name) const {
    for (const Json& entry : document_["ads"][list]) {
        if (entry.value("name", std::string()) == name) return &entry;
    }
    return nullptr;
}

// The constructor does not demand an id in every list, so an entry without an integer id is passed
// over rather than treated as an error. If two entries share an id, the first wins. The result
// points into document_, as with Placement.
const Json* GameRules::FindById(const std::string& list, int64_t id) const {
    for (const Json& entry : document_[list]) {
        if (entry.contains("id") && entry["id"].is_number_integer() && entry["id"].get<int64_t>() == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace lm::server
