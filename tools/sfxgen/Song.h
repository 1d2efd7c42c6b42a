#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Mixer.h"

namespace sfx {

// A short piece written as step patterns, sixteen steps (sixteenth notes) to a bar.
//
// Melody: whitespace-separated steps; a note name ("C5", "F#4", "Bb3") starts a note, "." holds it, "-"
// rests;
// "|" may separate bars for reading and is ignored. The melody repeats when it is shorter than the song.
// Chords: one name per bar ("C", "Am", "F#m"), repeated likewise.
// Patterns (one bar of 16 characters, every bar):
//   chordPattern  'x' strikes the whole chord, 'a' the next chord note (arpeggio), '.' holds, '-' rests
//   bassPattern   'R' root, 'F' fifth, 'O' root an octave up, '.' holds, '-' rests
//   drums         'x' hit, 'o' soft hit, anything else nothing
struct Song {
    using NoteVoice = std::function<void(Mixer&, double at, double hz, double length, float gain)>;

    double bpm = 120.0;
    int bars = 8;
    std::string melody;
    std::vector<std::string> chords;
    std::string chordPattern = "----------------";
    std::string bassPattern = "----------------";
    std::string kick = "----------------";
    std::string snare = "----------------";
    std::string hat = "----------------";
    NoteVoice lead;
    NoteVoice chord;
    NoteVoice bass;
    float leadGain = 0.5f;
    float chordGain = 0.25f;
    float bassGain = 0.45f;
    float drumGain = 0.5f;

    double StepSeconds() const { return 60.0 / bpm / 4.0; }
    double Seconds() const { return bars * 16 * StepSeconds(); }
};

// MIDI number of a note name such as "C5" or "Bb3"; -1 when the name is not a note.
int ParseNote(const std::string& name);
// The three MIDI notes of a triad around middle C ("Am" gives A3 C4 E4); empty for an unknown name.
std::vector<int> ParseChord(const std::string& name);

// Adds the whole song into the mixer, starting at `at` seconds.
void RenderSong(Mixer& mix, const Song& song, double at = 0.0);

}  // namespace sfx
