/*
 * Keeps simulated rival scores in a map between hand-out and scoring: Prepare stores one under
 * KeyOf's tuple and Of removes and returns it. Both simulate without holding lock_, which guards
 * the map alone.
 */
#include "server/RivalScores.h"

#include "server/MatchReferee.h"

namespace lm::server {

RivalScores::Key RivalScores::KeyOf(const PendingMatch& match) {
    return Key{match.inputs.empty() ? match.seed : match.inputsSeed, match.casino, match.cards,
               match.rivalPoints, match.challengeId != 0};
}

void RivalScores::Prepare(const PendingMatch& match) {
    const int score = MatchReferee::SimulatedRivalScore(match);
    std::lock_guard<std::mutex> guard(lock_);
    // A full map is emptied whole; Of then simulates the dropped scores again, so only time is
    // lost.
    if (scores_.size() >= kMostKept) scores_.clear();
    scores_[KeyOf(match)] = score;
}

int RivalScores::Of(const PendingMatch& match) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = scores_.find(KeyOf(match));
        if (found != scores_.end()) {
            const int score = found->second;
            // Each match is scored once.
            scores_.erase(found);
            return score;
        }
    }
    return MatchReferee::SimulatedRivalScore(match);
}

}  // namespace lm::server
