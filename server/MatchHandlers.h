#pragma once
// Matches and challenges: a match is issued with a rival and a seed, its recorded inputs may follow, its
// signed score is checked against the pending match (replayed from those inputs) and decided by the client's
// own rule, then paid; a challenge pairs two players on one seed and settles the stake once both
// have played.
#include "match/modelo/Partida.h"
#include "server/Call.h"
#include "server/RivalScores.h"
#include "server/ServerContext.h"

namespace lm::server {

class GameServer;

class MatchHandlers {
public:
    explicit MatchHandlers(ServerContext& context) : context_(context) {}
    void Register(GameServer& server);

private:
    struct Score {
        int64_t points = 0;
        int64_t seed = 0;
        std::string result;
        int casino = 0;
        int cards = 0;
        int64_t challengeId = 0;
        int64_t boostersSpent = 0;
    };

    nlohmann::json NewMatch(Call& call);
    nlohmann::json PostScore(Call& call);
    nlohmann::json ScoreNormal(Call& call, const Score& score);
    nlohmann::json ScoreChallenge(Call& call, const Score& score);
    // The recorded inputs of the open match, kept until its score arrives.
    nlohmann::json PostInputs(Call& call);
    void CheckDeclaredSetup(Call& call, const partida::Configuracion& declared);
    // Records a score that does not count and answers with the refusal (its writes are kept).
    nlohmann::json RefuseScore(Call& call, const PendingMatch& match, const Score& score,
                               const std::string& reason);
    // The open normal match these values belong to; refused when there is none or they differ.
    PendingMatch OpenMatchFor(Call& call, int casino, int cards, int64_t seed);
    // The player's matches as the new-player rule counts them.
    int64_t CountedMatches(const Account& account) const;
    nlohmann::json NewChallenge(Call& call);
    nlohmann::json ListChallenges(Call& call);
    nlohmann::json ListRematches(Call& call);
    nlohmann::json MarkSeen(Call& call);

    Score ReadSignedScore(Call& call);
    // Refuses a match request past the rules' matches per hour.
    void CheckMatchesPerHour(Call& call);
    // Refuses a score that came sooner than a match can last, or that no play of this match could reach.
    void CheckPlausible(const PendingMatch& match, int64_t points) const;
    void SpendBoosters(Call& call, int64_t count, const std::string& reference);
    void SettleChallenge(StorageTransaction& tx, Challenge& challenge);
    nlohmann::json ChallengeJson(StorageTransaction& tx, const Challenge& challenge, int64_t viewer);
    bool SeedAccepted(const PendingMatch& match, int64_t seed) const;

    ServerContext& context_;
    RivalScores rivalScores_;
};

}  // namespace lm::server
