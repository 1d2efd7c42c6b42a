/*
 * Synthesises single notes and drum hits sample by sample and adds them into a Mixer. Each voice
 * turns its start time into a sample index and its duration into a count, then loops over a tone
 * or noise source multiplied by an envelope and the gain. Voices whose pitch moves or whose wave
 * has corners carry a phase counted in cycles, and filtered voices carry a running value that
 * starts at zero for each note. Nothing but the mixer and its noise source outlives a call, and
 * Kick and WoodBlock finish by layering a Click on the same start.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sfx {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Held as a double so that n / kRate in the loops is a time in fractional seconds rather than an
// integer division.
constexpr double kRate = Mixer::kRate;

// One-pole low-pass coefficient for a cutoff in Hz.
double PoleFor(double cutoff) {
    // The result p is used as y += p * (x - y). Capping the cutoff at 0.45 of the sample rate
    // keeps it below half the rate, so p stays under about 0.94 even when a multiple of a high
    // note is passed in.
    return 1.0 - std::exp(-kTwoPi * std::min(cutoff, kRate * 0.45) / kRate);
}

// Removes the step of a naive square or saw at its jump, which keeps high notes free of aliasing hiss.
double PolyBlep(double phase, double step) {
    // `phase` must lie in 0..1 and `step` is the phase advance per sample. Just after the wrap the
    // correction runs from -1 up to 0, and just before it from 0 up to 1; everywhere else it is
    // zero. The two windows stay apart only while `step` is below one half.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator(Wave wave, double phase, double step) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has corners but no jump, so
            // it needs no correction.
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            // The square jumps twice per cycle: up at phase 0 and down at 0.5. The second
            // correction is shifted by half a cycle and subtracted because that jump goes the
            // other way. At phase 0 the result is 1 - 1 = 0, the middle of the jump.
            v += PolyBlep(phase, step);
            v -= PolyBlep(std::fmod(phase + 0.5, 1.0), step);
            return v;
        }
        case Wave::Saw:
            // The saw falls at the wrap, hence the minus: at phase 0 it gives -1 + 1 = 0, and just
            // before 1 it approaches 1 - 1 = 0, so both sides meet.
            return 2.0 * phase - 1.0 - PolyBlep(phase, step);
    }
    return 0.0;
}

// Attack, hold at full level for the note's length, then an exponential release.
double HoldEnvelope(double t, double attack, double length, double release) {
    // A zero attack skips this line, so there is no division by zero.
    if (t < attack) return t / attack;
    if (t < length) return 1.0;
    // The factor 4 brings the level to e^-4, about 2 %, after one `release`. Callers that render
    // two releases past the length therefore stop at about 0.03 %, too low for the cut to be
    // heard. The floor keeps a zero release from dividing by zero.
    return std::exp(-(t - length) / std::max(release, 1e-4) * 4.0);
}

// Fractions of a sample are dropped; a zero or negative duration gives a count for which the loops
// do nothing.
long Samples(double seconds) {
    return static_cast<long>(seconds * kRate);
}

}  // namespace

double NoteHz(double midi) {
    // Twelve semitones double the frequency, so 81 gives 880 Hz and 57 gives 220 Hz. Fractional
    // notes work too.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

void Bell(Mixer& mix, double at, double hz, double length, float gain, double ratio, double index) {
    // Even the shortest note rings for a full second. `decay` is derived from this time, so every
    // bell has fallen to e^-4.5, about 1 %, at its last sample whatever its length.
    const double ring = std::max(length, 0.2) + 0.8;
    const long start = mix.IndexOf(at);
    const long count = Samples(ring);
    const double decay = 4.5 / ring;
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double env = std::min(1.0, t / 0.002) * std::exp(-t * decay);
        // The modulation fades twice as fast as the loudness, so the overtones die first and a
        // purer tone remains. `index` is the initial swing of the phase in radians.
        const double mod = index * std::exp(-t * decay * 2.0) * std::sin(kTwoPi * hz * ratio * t);
        const double body = std::sin(kTwoPi * hz * t + mod) + 0.25 * std::sin(kTwoPi * hz * 2.0 * t);
        // The two sines can add up to 1.25, and 0.8 brings that back to 1, so `gain` is the peak
        // level.
        mix.AddAt(start + n, static_cast<float>(gain * env * body * 0.8));
    }
}

void Marimba(Mixer& mix, double at, double hz, double length, float gain) {
    // Keeps the ring between 0.5 and 1.2 seconds: a length of 0.1 gives 0.5, a length of 2 gives
    // 1.2. The fade rate does not depend on it.
    const double ring = std::min(std::max(length, 0.15) + 0.35, 1.2);
    const long start = mix.IndexOf(at);
    const long count = Samples(ring);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double env = std::min(1.0, t / 0.001) * std::exp(-t * 7.0);
        // The knock and the modulation below decay far faster than the note, so they colour only
        // the strike. After 0.1 seconds the knock is down to e^-6 of its start.
        const double knock = std::exp(-t * 60.0) * std::sin(kTwoPi * hz * 3.93 * t);
        const double mod = 0.9 * std::exp(-t * 30.0) * std::sin(kTwoPi * hz * 4.0 * t);
        const double body = std::sin(kTwoPi * hz * t + mod);
        mix.AddAt(start + n, static_cast<float>(gain * env * (body + 0.35 * knock)));
    }
}

void Pluck(Mixer& mix, double at, double hz, double length, float gain, float brightness) {
    // The delay line holds one period, so its whole number of samples sets the pitch. At least two
    // are needed for each sample to have a different neighbour to average with.
    const int period = std::max(2, static_cast<int>(kRate / hz + 0.5));
    std::vector<float> line(static_cast<size_t>(period));
    // The string starts as a burst of noise; circulating it through the line is what turns it into
    // a pitched tone.
    for (float& v : line)
        v = mix.noise().Next();
    const double ring = length + 0.6;
    const long start = mix.IndexOf(at);
    const long count = Samples(ring);
    // Maps brightness 0..1 to 0.5..1. At 1 the averaging vanishes and only the 0.996 loss remains;
    // at 0 each pass mixes 0.75 of the sample with 0.25 of its neighbour, which dulls the tone
    // quickly.
    const float keep = 0.5f + 0.5f * std::clamp(brightness, 0.0f, 1.0f);
    size_t pos = 0;
    float previous = 0.0f;
    for (long n = 0; n < count; ++n) {
        const float current = line[pos];
        const size_t next = (pos + 1) % line.size();
        // Averaging neighbours damps the string; `keep` decides how much top end survives each pass.
        line[pos] = 0.996f * (keep * current + (1.0f - keep) * 0.5f * (current + line[next]));
        const double t = n / kRate;
        const double env = t < length ? 1.0 : std::exp(-(t - length) * 10.0);
        // The output uses the value read before it was overwritten, averaged with the one before
        // it to soften the raw noise at the start.
        const float smooth = 0.5f * (current + previous);
        previous = current;
        mix.AddAt(start + n, static_cast<float>(gain * env * smooth));
        pos = next;
    }
}

void Lead(Mixer& mix, double at, double hz, double length, float gain, Wave wave) {
    const double release = 0.08;
    const long start = mix.IndexOf(at);
    const long count = Samples(length + release * 2.0);
    double phase = 0.0;
    double filtered = 0.0;
    // The cutoff follows the pitch at six times the note, so low and high notes keep a similar
    // tone colour.
    const double pole = PoleFor(hz * 6.0);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        // The vibrato sine starts at zero when it sets in, so the pitch does not jump. It sways by
        // 0.6 %, about a tenth of a semitone.
        const double vibrato = t > 0.15 ? 1.0 + 0.006 * std::sin(kTwoPi * 5.5 * (t - 0.15)) : 1.0;
        const double step = hz * vibrato / kRate;
        const double raw = Oscillator(wave, phase, step);
        // Phase is accumulated because the frequency changes: computing it as hz * t would make it
        // leap with each change. Wrapping keeps it in the range Oscillator needs.
        phase = std::fmod(phase + step, 1.0);
        filtered += pole * (raw - filtered);
        const double env = HoldEnvelope(t, 0.01, length, release) * (0.8 + 0.2 * std::exp(-t * 8.0));
        mix.AddAt(start + n, static_cast<float>(gain * env * filtered * 0.5));
    }
}

void Brass(Mixer& mix, double at, double hz, double length, float gain) {
    const double release = 0.12;
    const long start = mix.IndexOf(at);
    const long count = Samples(length + release * 2.0);
    // Two saws 0.6 % apart beat slowly against each other, about 2.6 times a second at 440 Hz, and
    // their unequal starting phases keep them from beginning in step.
    double phases[2] = {0.0, 0.37};
    const double detune[2] = {0.997, 1.003};
    double filtered = 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double swell = 1.0 - std::exp(-t / 0.04);
        const double vibrato = t > 0.25 ? 1.0 + 0.008 * std::sin(kTwoPi * 5.0 * (t - 0.25)) : 1.0;
        double raw = 0.0;
        for (int k = 0; k < 2; ++k) {
            const double step = hz * detune[k] * vibrato / kRate;
            raw += Oscillator(Wave::Saw, phases[k], step);
            phases[k] = std::fmod(phases[k] + step, 1.0);
        }
        // The cutoff climbs from 1.5 to 6.5 times the note as `swell` goes from 0 to 1, so the
        // coefficient has to be worked out again for each sample.
        filtered += PoleFor(hz * (1.5 + 5.0 * swell)) * (raw - filtered);
        const double env = HoldEnvelope(t, 0.02, length, release);
        mix.AddAt(start + n, static_cast<float>(gain * env * filtered * 0.35));
    }
}

void Bass(Mixer& mix, double at, double hz, double length, float gain) {
    const double release = 0.05;
    const long start = mix.IndexOf(at);
    const long count = Samples(length + release * 2.0);
    double phase = 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double step = hz / kRate;
        // Both waves read the same phase, so the sine reinforces the triangle's fundamental
        // without beating against it.
        const double v = 0.7 * Oscillator(Wave::Triangle, phase, step) + 0.5 * std::sin(kTwoPi * phase);
        phase = std::fmod(phase + step, 1.0);
        const double env = HoldEnvelope(t, 0.006, length, release) * (0.7 + 0.3 * std::exp(-t * 6.0));
        mix.AddAt(start + n, static_cast<float>(gain * env * v));
    }
}

void Pad(Mixer& mix, double at, double hz, double length, float gain) {
    const double release = 0.3;
    const long start = mix.IndexOf(at);
    const long count = Samples(length + release * 2.0);
    // Three saws, spread 0.6 % to either side of the note and started at different phases, blend
    // into a slowly moving chorus. Their sum can reach 3, which the 0.2 in the output scales to
    // 0.6.
    double phases[3] = {0.0, 0.31, 0.67};
    const double detune[3] = {0.994, 1.0, 1.006};
    double filtered = 0.0;
    const double pole = PoleFor(hz * 3.0);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        double raw = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double step = hz * detune[k] / kRate;
            raw += Oscillator(Wave::Saw, phases[k], step);
            phases[k] = std::fmod(phases[k] + step, 1.0);
        }
        filtered += pole * (raw - filtered);
        const double env = HoldEnvelope(t, 0.12, length, release);
        mix.AddAt(start + n, static_cast<float>(gain * env * filtered * 0.2));
    }
}

void Glide(Mixer& mix, double at, double fromHz, double toHz, double length, float gain, Wave wave,
           double attack, double release) {
    const long start = mix.IndexOf(at);
    const long count = Samples(length + release * 2.0);
    double phase = 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        // Capped at 1 so that the release stays on `toHz` instead of gliding past it. `length`
        // must be above zero.
        const double progress = std::min(t / length, 1.0);
        // Equal times cover equal musical intervals: from 200 to 800 Hz the halfway point is 400,
        // not 500. Both frequencies must be positive.
        const double hz = fromHz * std::pow(toHz / fromHz, progress);
        const double step = hz / kRate;
        const double v = Oscillator(wave, phase, step);
        phase = std::fmod(phase + step, 1.0);
        const double env = HoldEnvelope(t, attack, length, release);
        // The other waves are halved because their harmonics sound louder than a sine of the same
        // peak.
        mix.AddAt(start + n, static_cast<float>(gain * env * v * (wave == Wave::Sine ? 1.0 : 0.5)));
    }
}

void NoiseSweep(Mixer& mix, double at, double length, float gain, double fromCutoff, double toCutoff,
                double highPass, double attack) {
    const long start = mix.IndexOf(at);
    const long count = Samples(length);
    double low = 0.0;
    double rumble = 0.0;
    const double highPole = highPass > 0.0 ? PoleFor(highPass) : 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double progress = t / length;
        const double cutoff = fromCutoff * std::pow(toCutoff / fromCutoff, progress);
        low += PoleFor(cutoff) * (mix.noise().Next() - low);
        // A second low-pass follows what lies below `highPass`, and subtracting it leaves the band
        // above. With no high-pass its pole is zero and `rumble` stays at 0.
        rumble += highPole * (low - rumble);
        const double v = highPass > 0.0 ? low - rumble : low;
        // There is no tail after `length`, so the last 20 ms fade to zero inside it. `attack` is a
        // divisor and must be above zero.
        const double env = std::min(1.0, t / attack) * std::min(1.0, (length - t) / 0.02);
        mix.AddAt(start + n, static_cast<float>(gain * env * v));
    }
}

void Kick(Mixer& mix, double at, float gain) {
    const long start = mix.IndexOf(at);
    const long count = Samples(0.3);
    double phase = 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        // The pitch drops from 165 Hz towards 45 and is near 51 after 0.1 seconds; this fall gives
        // the thump.
        const double hz = 45.0 + 120.0 * std::exp(-t * 30.0);
        // Left unwrapped, since only a sine reads it.
        phase += hz / kRate;
        const double env = std::exp(-t * 11.0);
        mix.AddAt(start + n, static_cast<float>(gain * env * std::sin(kTwoPi * phase)));
    }
    Click(mix, at, gain * 0.3f, 0.002);
}

void Snare(Mixer& mix, double at, float gain) {
    const long start = mix.IndexOf(at);
    const long count = Samples(0.2);
    double low = 0.0;
    const double pole = PoleFor(1200.0);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double noise = mix.noise().Next();
        low += pole * (noise - low);
        // Noise minus its low-passed copy keeps what lies above roughly 1200 Hz. It fades more
        // slowly than the 190 Hz body, so the hit ends in rattle.
        const double rattle = (noise - low) * std::exp(-t * 22.0);
        const double body = std::sin(kTwoPi * 190.0 * t) * std::exp(-t * 30.0);
        mix.AddAt(start + n, static_cast<float>(gain * (0.6 * rattle + 0.5 * body)));
    }
}

void HiHat(Mixer& mix, double at, float gain, double decay) {
    const long start = mix.IndexOf(at);
    // Six decay times take the level to e^-6, about 0.25 %, before the loop stops.
    const long count = Samples(decay * 6.0);
    double low = 0.0;
    const double pole = PoleFor(7000.0);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        const double noise = mix.noise().Next();
        low += pole * (noise - low);
        mix.AddAt(start + n, static_cast<float>(gain * (noise - low) * std::exp(-t / decay)));
    }
}

void Clap(Mixer& mix, double at, float gain, double centre) {
    // A hand clap is a few very fast reflections of one burst of noise.
    const double offsets[3] = {0.0, 0.008, 0.017};
    for (double offset : offsets) {
        const long start = mix.IndexOf(at + offset);
        // The first two bursts last 10 ms and slightly overlap the next one; only the last gets a
        // 60 ms tail, with the slower decay chosen below.
        const long count = Samples(offset < 0.015 ? 0.01 : 0.06);
        double low = 0.0;
        double band = 0.0;
        for (long n = 0; n < count; ++n) {
            const double t = n / kRate;
            low += PoleFor(centre * 1.6) * (mix.noise().Next() - low);
            // Subtracting this lower low-pass from the higher one leaves a band around `centre`:
            // roughly 840 to 2240 Hz for 1400.
            band += PoleFor(centre * 0.6) * (low - band);
            const double decay = offset < 0.015 ? 250.0 : 45.0;
            mix.AddAt(start + n, static_cast<float>(gain * (low - band) * std::exp(-t * decay) * 2.0));
        }
    }
}

void WoodBlock(Mixer& mix, double at, double hz, float gain) {
    const long start = mix.IndexOf(at);
    const long count = Samples(0.12);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        // The upper partials are not whole multiples of `hz` and die sooner, which gives a dry
        // knock rather than a clear note.
        const double body = std::sin(kTwoPi * hz * t) * std::exp(-t * 45.0) +
                            0.5 * std::sin(kTwoPi * hz * 2.71 * t) * std::exp(-t * 70.0) +
                            0.25 * std::sin(kTwoPi * hz * 4.6 * t) * std::exp(-t * 110.0);
        mix.AddAt(start + n, static_cast<float>(gain * body));
    }
    Click(mix, at, gain * 0.4f, 0.0015);
}

// Unfiltered noise with an exponential fade, cut after six decay times: 24 ms at the default, 12
// ms when Kick calls it.
void Click(Mixer& mix, double at, float gain, double decay) {
    const long start = mix.IndexOf(at);
    const long count = Samples(decay * 6.0);
    for (long n = 0; n < count; ++n) {
        const double t = n / kRate;
        mix.AddAt(start + n, static_cast<float>(gain * mix.noise().Next() * std::exp(-t / decay)));
    }
}

}  // namespace sfx
