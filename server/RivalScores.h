#pragma once
// The rival's simulated final score of the matches handed out, worked out once a match's hand-out has
// committed (outside the write lock) and taken when its score arrives, so that scoring, which runs under
// the lock, does not simulate the whole match again. A pure function of the match's set-up, so a value
// kept here can never be wrong, only missing; a missing one is simulated on the spot.
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "server/Storage.h"

namespace lm::server {

class RivalScores {
public:
    // Simulates the match's rival and keeps the score.
    void Prepare(const PendingMatch& match);
    // The kept score, or one simulated now.
    int Of(const PendingMatch& match);

private:
    // What the simulation reads of a match: seed, casino, cards, target, challenge or not.
    using Key = std::tuple<int64_t, int, int, int64_t, bool>;
    static Key KeyOf(const PendingMatch& match);
    // Matches are scored within minutes of their hand-out; more than this many open at once is not
    // worth keeping.
    static constexpr size_t kMostKept = 65536;

    std::mutex lock_;
    std::map<Key, int> scores_;
};

}  // namespace lm::server
