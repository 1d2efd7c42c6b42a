/*
 * Builds the island map from the rules and keeps its text for each set of open casinos. Text looks
 * under a shared lock first, and on a miss renders Json without a lock and stores the result under
 * an exclusive one.
 */
#include "server/IslandMap.h"

#include <mutex>

#include "server/Call.h"

namespace lm::server {

using nlohmann::json;

json IslandMap::Json(const std::vector<bool>& open) const {
    json islands = json::array();
    size_t number = 0;
    for (const json& island : rules_["islands"]) {
        json casinos = json::array();
        for (const json& casino : island["casinos"]) {
            // Runs on across islands: after an island of three casinos the next begins at 4. It
            // must match the indexes of open.
            ++number;
            json items = json::array();
            for (const json& item : casino["match_config_items"]) {
                items.push_back({{"coins_to_play", item["coins_to_play"]},
                                 {"coins_prize", item["coins_prize"]},
                                 {"points_prize", item["points_prize"]}});
            }
            json entry = {{"id", number},
                          {"unlocked", number < open.size() && open[number]},
                          {"unlock_coins", casino["unlock_coins"]},
                          {"match_config_items", items}};
            if (auto reward = rules_.UnlockReward(static_cast<int>(number))) {
                // The client reads the amount as text and the kind as a number.
                entry["reward_amount"] = std::to_string(reward->amount);
                entry["reward_type"] = reward->type;
            }
            casinos.push_back(std::move(entry));
        }
        islands.push_back({{"id", island["id"]}, {"casinos", casinos}});
    }
    return islands;
}

std::shared_ptr<const std::string> IslandMap::Text(const std::vector<bool>& open) {
    {
        std::shared_lock<std::shared_mutex> reading(lock_);
        const auto found = texts_.find(open);
        if (found != texts_.end()) return found->second;
    }
    // Two threads may render the same set at once; emplace keeps the first text, and the other
    // caller returns its equal copy.
    auto text = std::make_shared<const std::string>(ReplyText(Json(open)));
    std::unique_lock<std::shared_mutex> writing(lock_);
    // Callers still holding a text keep it alive through their shared_ptr.
    if (texts_.size() >= kMostKept) texts_.clear();
    texts_.emplace(open, text);
    return text;
}

}  // namespace lm::server
