#pragma once

#include <cstdint>
#include <vector>

namespace sfx {

// Small deterministic noise source, so every build renders byte-identical clips.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    // Uniform in [-1, 1).
    float Next();
    // Uniform in [0, 1).
    float Unit();

private:
    uint32_t state;
};

// A mono buffer that instruments add into. A looping buffer wraps whatever rings past its end back to the
// start, so music loops join without a click or a cut-off tail.
class Mixer {
public:
    static constexpr int kRate = 44100;

    Mixer(double seconds, bool loops, uint32_t noiseSeed = 1);

    void AddAt(long index, float value);
    long IndexOf(double seconds) const { return static_cast<long>(seconds * kRate + 0.5); }
    long Length() const { return static_cast<long>(samples.size()); }
    Noise& noise() { return noiseSource; }

    // Makes the clip ready to write: a one-shot clip fades out over its last few milliseconds so a ringing
    // tail never ends in a click; then the whole clip is scaled so its loudest sample sits at `peak` (0..1).
    void Finish(float peak);
    const std::vector<float>& Samples() const { return samples; }

private:
    std::vector<float> samples;
    bool loops;
    Noise noiseSource;
};

}  // namespace sfx
