#pragma once
// Prizes and purchases: rewarded videos, the daily video series and daily bonus, daily mission prizes, the
// roulette, and the shop's chests and coin exchange. Signed claims are checked before anything is paid.
#include "server/Call.h"
#include "server/ServerContext.h"

namespace lm::server {

class GameServer;

class RewardHandlers {
public:
    explicit RewardHandlers(ServerContext& context) : context_(context) {}
    void Register(GameServer& server);

private:
    nlohmann::json AdCollect(Call& call);
    nlohmann::json DailyVideoCollect(Call& call);
    nlohmann::json DailyBonusCollect(Call& call);
    nlohmann::json DailyMissionCollect(Call& call);
    nlohmann::json RoulettePrize(Call& call);
    nlohmann::json BuyChest(Call& call);
    nlohmann::json BuyCoins(Call& call);

    int64_t Timestamp(const Call& call) const;
    void MarkDailyBonusCollected(Account& account) const;
    nlohmann::json UserReply(Call& call);

    ServerContext& context_;
};

}  // namespace lm::server
