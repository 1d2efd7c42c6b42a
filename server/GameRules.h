#pragma once
// The economy as data: islands and casinos, prices, prizes and limits. Loaded from one JSON document
// (the built-in defaults or an operator's file) and checked once, so handlers can read it freely.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace lm::server {

using Json = nlohmann::json;

struct MatchConfig {
    int64_t coinsToPlay = 0;
    int64_t coinsPrize = 0;
    int64_t pointsPrize = 0;
    int64_t rivalMedian = 0;
    int64_t rivalSpread = 0;
};

struct Reward {
    int type = 1;  // 1 coins, 2 gems, 3 booster uses
    int64_t amount = 0;
};

class GameRules {
public:
    // Throws std::runtime_error naming the first missing or malformed rule.
    explicit GameRules(const Json& document);
    static GameRules Defaults();
    static GameRules FromFile(const std::string& path);

    const Json& Document() const { return document_; }
    // The remote configuration the client reads at start-up.
    Json ClientConfig() const;

    int CasinoCount() const { return static_cast<int>(casinoUnlockCoins_.size()); }
    int64_t UnlockCoins(int casino) const;
    // What unlocking the casino pays on top of opening it; nullopt when it pays nothing.
    std::optional<Reward> UnlockReward(int casino) const;
    // nullopt when the casino does not offer that card count.
    std::optional<MatchConfig> Match(int casino, int cards) const;
    int CardCounts(int casino) const;

    // The ads section entry of this placement in the list ("free_coins", "free_gems", ...), or null.
    const Json* Placement(const std::string& list, const std::string& name) const;
    const Json* FindById(const std::string& list, int64_t id) const;  // top-level list of objects with "id"

    // Whether (coins, gems) is what one sector of the wheel ("first" or "second") pays, or nothing.
    bool OnRouletteWheel(const std::string& wheel, int64_t coins, int64_t gems) const;
    static constexpr size_t kRouletteSectors = 12;

    const Json& operator[](const char* key) const { return document_.at(key); }

private:
    Json document_;
    std::vector<int64_t> casinoUnlockCoins_;                  // index casino - 1
    std::vector<std::optional<Reward>> casinoUnlockRewards_;  // index casino - 1
    std::vector<std::vector<MatchConfig>> casinoMatches_;     // index casino - 1, cards - 1
};

// The text of the built-in rules file.
extern const char* const kDefaultRulesJson;

}  // namespace lm::server
