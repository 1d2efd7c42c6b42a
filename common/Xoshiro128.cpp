/*
 * A xoshiro128 generator whose four-word state is filled from one seed or set directly. Every
 * number comes from Next, so equal states and equal calls give equal sequences. Integer ranges may
 * take more than one draw, which shifts whatever is drawn afterwards.
 */
#include "common/Xoshiro128.h"

namespace lm {

namespace {
// k must lie in 1..31, since a shift by 32 is undefined.
inline uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

inline uint64_t SplitMix64(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Xoshiro128::Seed(int32_t seed) {
    // Going through uint32_t avoids sign extension: seed -1 becomes 0xFFFFFFFF.
    uint64_t x = static_cast<uint32_t>(seed);
    uint64_t z1 = SplitMix64(x);
    uint64_t z2 = SplitMix64(x);
    s[0] = static_cast<uint32_t>(z1);
    s[1] = static_cast<uint32_t>(z1 >> 32);
    s[2] = static_cast<uint32_t>(z2);
    s[3] = static_cast<uint32_t>(z2 >> 32);
}

void Xoshiro128::SetState(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3) {
    s[0] = s0;
    s[1] = s1;
    s[2] = s2;
    s[3] = s3;
}

uint32_t Xoshiro128::Next() {
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes below.
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Xoshiro128::Range(int minInclusive, int maxInclusive) {
    if (maxInclusive < minInclusive) {
        int t = minInclusive;
        minInclusive = maxInclusive;
        maxInclusive = t;
    }
    uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(maxInclusive) - minInclusive + 1);
    if (n == 0)
        return static_cast<int>(static_cast<int64_t>(minInclusive) + Next());  // the whole 32-bit range
    uint64_t m = static_cast<uint64_t>(Next()) * n;
    uint32_t l = static_cast<uint32_t>(m);
    if (l < n) {
        // Redrawing low halves below t removes bias: for n = 6, t is 4. Equal bounds still use one
        // draw.
        uint32_t t = static_cast<uint32_t>(-n) % n;  // (2^32 - n) mod n
        while (l < t) {
            m = static_cast<uint64_t>(Next()) * n;
            l = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Xoshiro128::Value() {
    // The 24 bits kept fit a float exactly, so the largest result, 16777215/16777216, stays below
    // 1.
    return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
}

float Xoshiro128::Range(float minInclusive, float maxExclusive) {
    return minInclusive + Value() * (maxExclusive - minInclusive);
}

}  // namespace lm
