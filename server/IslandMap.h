#pragma once
// The island map a player is shown: every player's is the same but for which casinos are open, so its
// reply text is made once for each set of open casinos and shared by every request that needs it.
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "server/GameRules.h"

namespace lm::server {

class IslandMap {
public:
    explicit IslandMap(const GameRules& rules) : rules_(rules) {}

    // open[n] tells whether casino n is open (index 0 unused; as long as the casino count + 1).
    nlohmann::json Json(const std::vector<bool>& open) const;
    // The same as reply text, as ReplyText gives it.
    std::shared_ptr<const std::string> Text(const std::vector<bool>& open);

private:
    // Casinos open strictly in order, so a few sets are ever seen; the bound holds whatever the data.
    static constexpr size_t kMostKept = 256;

    const GameRules& rules_;
    std::shared_mutex lock_;
    std::map<std::vector<bool>, std::shared_ptr<const std::string>> texts_;
};

}  // namespace lm::server
