#pragma once
// Weekly and monthly rankings of trophies, worldwide and by country. When a period has closed its prizes
// are paid once, in the same transaction that marks the period settled, and each winner is told once.
#include <map>
#include <mutex>
#include <string>
#include <tuple>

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
    // A top list as the reply carries it, written out once and shared by every read of the same rankings.
    struct SharedList {
        uint64_t version = 0;
        std::string text;
    };
    using ListKey = std::tuple<int, int64_t, std::string>;  // kind, period start, country ("" worldwide)

    nlohmann::json Ranking(Call& call);
    // The ranking object of one period kind, as JSON text.
    std::string RankingObject(StorageTransaction& tx, const Account& account, int kind);
    std::string TopList(StorageTransaction& tx, int kind, int64_t start, const std::string& country);

    ServerContext& context_;
    std::mutex listsLock_;
    std::map<ListKey, SharedList> lists_;
    std::mutex settleLock_;
    std::map<int, int64_t> settledBefore_;  // per kind: periods before this start are known to be settled
};

}  // namespace lm::server
