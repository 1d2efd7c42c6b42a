/*
 * Instruments sum their sound into one float buffer through AddAt, drawing randomness from a small
 * xorshift generator. Finish must come last, because it fades the tail and then scales whatever
 * has been added.
 */
#include "Mixer.h"

#include <algorithm>
#include <cmath>

namespace sfx {

float Noise::Next() {
    return Unit() * 2.0f - 1.0f;
}

float Noise::Unit() {
    // Xorshift can never leave zero, so the constructor swaps out a zero seed. Only the top 24
    // bits are kept; a float holds them exactly, so the result stays below 1.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

Mixer::Mixer(double seconds, bool loops, uint32_t noiseSeed)
    : samples(static_cast<size_t>(seconds * kRate + 0.5), 0.0f), loops(loops), noiseSource(noiseSeed) {}

void Mixer::AddAt(long index, float value) {
    const long length = Length();
    if (length == 0) return;
    if (loops) {
        index %= length;
        // The remainder keeps the sign of the index: in 100 samples, -1 becomes 99.
        if (index < 0) index += length;
    } else if (index < 0 || index >= length) {
        return;
    }
    samples[static_cast<size_t>(index)] += value;
}

void Mixer::Finish(float peak) {
    if (!loops) {
        const long fade = std::min(Length(), static_cast<long>(0.015 * kRate));
        for (long i = 0; i < fade; ++i)
            samples[static_cast<size_t>(Length() - 1 - i)] *= static_cast<float>(i) / fade;
    }
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.0f) return;
    const float gain = peak / loudest;
    for (float& s : samples)
        s *= gain;
}

}  // namespace sfx
