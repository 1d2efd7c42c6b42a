#pragma once

#include "Mixer.h"

namespace sfx {

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midi);

enum class Wave { Sine, Triangle, Square, Saw };

// Every instrument adds one note into the mixer: `at` is the start in seconds, `gain` its loudness.
// Pitched instruments ring on after `length` for their natural release.

// Struck metal: frequency-modulated sine with a decaying brightness. `ratio` picks the timbre
// (3.5 bell, 1.4 gong, 2.76 coin).
void Bell(Mixer& mix, double at, double hz, double length, float gain, double ratio = 3.5,
          double index = 2.5);
// Mallet on wooden bars: short, warm, a little knock at the start.
void Marimba(Mixer& mix, double at, double hz, double length, float gain);
// Plucked string (Karplus–Strong); `brightness` 0..1.
void Pluck(Mixer& mix, double at, double hz, double length, float gain, float brightness = 0.5f);
// Soft chiptune-like lead with delayed vibrato.
void Lead(Mixer& mix, double at, double hz, double length, float gain, Wave wave = Wave::Square);
// Brass section: bright saw whose filter opens with the attack.
void Brass(Mixer& mix, double at, double hz, double length, float gain);
// Round bass note.
void Bass(Mixer& mix, double at, double hz, double length, float gain);
// Slow, soft chord layer.
void Pad(Mixer& mix, double at, double hz, double length, float gain);
// Tone with an exponential pitch glide from `fromHz` to `toHz` and a plain attack/decay envelope.
void Glide(Mixer& mix, double at, double fromHz, double toHz, double length, float gain, Wave wave,
           double attack = 0.005, double release = 0.03);
// Filtered noise whose low-pass cutoff glides; `highPass` removes rumble below that frequency.
void NoiseSweep(Mixer& mix, double at, double length, float gain, double fromCutoff, double toCutoff,
                double highPass = 0.0, double attack = 0.005);

// Percussion.
void Kick(Mixer& mix, double at, float gain);
void Snare(Mixer& mix, double at, float gain);
void HiHat(Mixer& mix, double at, float gain, double decay = 0.04);
void Clap(Mixer& mix, double at, float gain, double centre = 1400.0);
void WoodBlock(Mixer& mix, double at, double hz, float gain);
void Click(Mixer& mix, double at, float gain, double decay = 0.004);

}  // namespace sfx
