#pragma once
// Weekly and monthly rankings of trophies, worldwide and by country. When a period has closed its prizes
// are paid once, in the same transaction that marks the period settled, and each winner is told once.
#include <map>
#include <mutex>

#include "server/Call.h"
#include "server/ServerContext.h"

namespace lm::server {

class GameServer;

class RankingHandlers {
public:
    explicit RankingHandlers(ServerContext& context) : context_(context) {}
    void Register(GameServer& server);

    // kind 1: weeks from Monday 00:00 UTC; kind 2: calendar months in UTC.
    static int64_t PeriodStart(int kind, int64_t now);
    static int64_t PeriodEnd(int kind, int64_t now);
    static void AddTrophies(ServerContext& context, StorageTransaction& tx, const Account& account,
                            int64_t trophies);
    // Pays the prizes of every closed period not yet settled.
    static void SettleClosedPeriods(ServerContext& context, StorageTransaction& tx);

private:
    nlohmann::json Ranking(Call& call);
    nlohmann::json RankingObject(StorageTransaction& tx, const Account& account, int kind);

    ServerContext& context_;
    std::mutex settleLock_;
    std::map<int, int64_t> settledBefore_;  // per kind: periods before this start are known to be settled
};

}  // namespace lm::server
