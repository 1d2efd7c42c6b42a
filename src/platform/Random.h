#pragma once
// The game's generator (the algorithm lives in common/Xoshiro128.h, shared with the match model and the
// server), and the process-wide one that the game's own random choices share.
#include <cstdint>

#include "common/Xoshiro128.h"

namespace lm {

class Random : public Xoshiro128 {
public:
    using Xoshiro128::Xoshiro128;

    // Seeded from the clock at start-up; decorations and the start-up's choices draw from it, never a
    // match's rules.
    static Random& Shared();
};

}  // namespace lm
