#pragma once
// The game's generator: xoshiro128** seeded through SplitMix64, Lemire's unbiased ranges. The algorithm is
// fixed so that every build on every platform deals the same match from the same seed.
#include <cstdint>

namespace lm {

class Random {
public:
    Random() { Seed(0); }
    explicit Random(int32_t seed) { Seed(seed); }

    void Seed(int32_t seed);
    void SetState(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3);
    uint32_t Next();
    int Range(int minInclusive, int maxInclusive);  // uniform in a..b, both included
    float Value();                                  // uniform in [0, 1)
    float Range(float minInclusive, float maxExclusive);

    // The one generator the match and the game's random choices share. Seeded from the clock at
    // start-up and with the match seed when a match screen opens.
    static Random& Shared();

private:
    uint32_t s[4];
};

}  // namespace lm
