#pragma once
// Decides a scored match by the client's own rule, with the same match model the client plays: the rival's
// final score is the simulated one on a normal end and the target after a quit, and a new player's first
// completed matches are rescued as the client rescues them. When the client sent its recorded inputs,
// the match is replayed from the set-up the server handed out and the score must be the one they give.
#include <cstdint>
#include <string>

#include "match/modelo/Partida.h"
#include "match/modelo/Resultado.h"
#include "server/Storage.h"

namespace lm::server {

struct MatchVerdict {
    bool replayed = false;  // the recorded inputs were replayed
    bool refused = false;   // the score does not count
    std::string reason;     // why it was refused
    partida::Desenlace outcome;
};

class MatchReferee {
public:
    // `countedMatches`: the player's completed matches so far, as the new-player rule counts them.
    // The set-up of a pending match as the server knows it (the client's declared part left at defaults).
    static partida::Configuracion SetupOf(const PendingMatch& match, int64_t countedMatches);
    // The rival's final score of a normal end with the set-up alone, as the client simulates it.
    static int SimulatedRivalScore(const PendingMatch& match);
    // A score that came without inputs: the client's result is taken when its rule can give it for this
    // score (on a normal end, or after a quit); otherwise the match is decided as a normal end.
    static MatchVerdict Unverified(const PendingMatch& match, int64_t points,
                                   const std::string& declaredResult, int64_t countedMatches);
    // The same with the rival's simulated score already worked out.
    static MatchVerdict Unverified(const PendingMatch& match, int64_t points,
                                   const std::string& declaredResult, int64_t countedMatches,
                                   int simulatedRivalScore);
    // A score whose inputs are stored with the match: replayed, and refused unless the replay gives it.
    static MatchVerdict Replayed(const PendingMatch& match, int64_t points, int64_t countedMatches);
};

}  // namespace lm::server
