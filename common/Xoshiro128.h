#pragma once
// The match generator: xoshiro128** seeded through SplitMix64, with Lemire's unbiased ranges. The
// algorithm is fixed so that every build, on every platform, deals the same match from the same seed, in
// the game, the bot and the server alike.
#include <cstdint>

namespace lm {

class Xoshiro128 {
public:
    Xoshiro128() { Seed(0); }
    explicit Xoshiro128(int32_t seed) { Seed(seed); }

    void Seed(int32_t seed);
    void SetState(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3);
    uint32_t Next();
    int Range(int minInclusive, int maxInclusive);  // uniform in a..b, both included
    float Value();                                  // uniform in [0, 1)
    float Range(float minInclusive, float maxExclusive);

private:
    uint32_t s[4];
};

}  // namespace lm
