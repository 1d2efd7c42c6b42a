/*
 * Turns a Song's text patterns into timed calls to its voices and to the drum instruments, all
 * adding into one Mixer. RenderSong lays the melody over the whole piece first, then goes bar by
 * bar through chords, bass and drums, so melody notes may be held across bar lines while chord and
 * bass patterns start afresh in each bar. Note and chord names become MIDI numbers here, and
 * NoteHz turns those into frequencies just before a voice is called.
 */
#include "Song.h"

#include <cctype>
#include <sstream>

#include "Instruments.h"

namespace sfx {

namespace {

int PitchClass(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return -1;
    }
}

std::vector<std::string> MelodySteps(const std::string& melody) {
    std::vector<std::string> steps;
    std::istringstream in(melody);
    std::string token;
    while (in >> token) {
        if (token != "|") steps.push_back(token);
    }
    return steps;
}

// Number of steps a note started at `step` lasts: itself plus the holds that follow it.
int HeldSteps(const std::string& pattern, size_t step) {
    int length = 1;
    for (size_t i = step + 1; i < pattern.size() && pattern[i] == '.'; ++i)
        ++length;
    return length;
}

// Walks all steps of the song, reusing the melody from its start when it runs out. Without a lead
// voice or any steps it adds nothing.
void RenderMelody(Mixer& mix, const Song& song, double at) {
    if (!song.lead) return;
    const std::vector<std::string> steps = MelodySteps(song.melody);
    if (steps.empty()) return;
    const int total = song.bars * 16;
    const double stepSeconds = song.StepSeconds();
    for (int s = 0; s < total; ++s) {
        const std::string& token = steps[static_cast<size_t>(s) % steps.size()];
        const int midi = ParseNote(token);
        // Holds and rests land here too: "." and "-" are too short to be note names, so ParseNote
        // returns -1.
        if (midi < 0) continue;
        int length = 1;
        // The modulo lets a hold continue into the next repeat of the melody, but never past the
        // end of the song.
        while (s + length < total && steps[static_cast<size_t>(s + length) % steps.size()] == ".")
            ++length;
        song.lead(mix, at + s * stepSeconds, NoteHz(midi), length * stepSeconds * 0.95, song.leadGain);
    }
}

void RenderBar(Mixer& mix, const Song& song, int bar, double barStart) {
    const double stepSeconds = song.StepSeconds();
    const std::vector<int> triad =
        song.chords.empty() ? std::vector<int>{}
                            : ParseChord(song.chords[static_cast<size_t>(bar) % song.chords.size()]);
    // Restarts with each bar, so an arpeggio begins on the chord's root every time.
    size_t arpeggio = 0;
    for (size_t s = 0; s < 16; ++s) {
        const double at = barStart + static_cast<double>(s) * stepSeconds;
        // A pattern shorter than the bar counts as rests from its end on.
        const char c = s < song.chordPattern.size() ? song.chordPattern[s] : '-';
        if (song.chord && !triad.empty() && (c == 'x' || c == 'a')) {
            const double length = HeldSteps(song.chordPattern, s) * stepSeconds * 0.9;
            if (c == 'x') {
                for (int note : triad)
                    song.chord(mix, at, NoteHz(note), length, song.chordGain);
            } else {
                // Climbs the triad, then climbs it again an octave higher: C (60 64 67) gives 60
                // 64 67 72 76 79 and starts over. The call below lifts all of these by another
                // octave.
                const int note = triad[arpeggio % triad.size()] + (arpeggio >= triad.size() ? 12 : 0);
                arpeggio = (arpeggio + 1) % (triad.size() * 2);
                song.chord(mix, at, NoteHz(note + 12), length, song.chordGain);
            }
        }
        const char b = s < song.bassPattern.size() ? song.bassPattern[s] : '-';
        if (song.bass && !triad.empty() && (b == 'R' || b == 'F' || b == 'O')) {
            // The bass needs a chord for its root, so a bar with no chord or an unknown one leaves
            // both chord and bass silent while the drums play on.
            const int root = triad.front() - 12;
            const int note = b == 'R' ? root : b == 'F' ? root + 7 : root + 12;
            song.bass(mix, at, NoteHz(note), HeldSteps(song.bassPattern, s) * stepSeconds * 0.9,
                      song.bassGain);
        }
        auto hit = [&](const std::string& pattern) -> float {
            if (s >= pattern.size()) return 0.0f;
            return pattern[s] == 'x' ? 1.0f : pattern[s] == 'o' ? 0.45f : 0.0f;
        };
        // A gain of zero means no hit, so the instrument is not called at all.
        if (float k = hit(song.kick)) Kick(mix, at, song.drumGain * k);
        if (float n = hit(song.snare)) Snare(mix, at, song.drumGain * 0.6f * n);
        if (float h = hit(song.hat)) HiHat(mix, at, song.drumGain * 0.25f * h);
    }
}

}  // namespace

int ParseNote(const std::string& name) {
    if (name.size() < 2) return -1;
    int pc = PitchClass(name[0]);
    if (pc < 0) return -1;
    size_t pos = 1;
    if (name[pos] == '#') {
        ++pc;
        ++pos;
    } else if (name[pos] == 'b') {
        --pc;
        ++pos;
    }
    if (pos >= name.size() || !std::isdigit(static_cast<unsigned char>(name[pos]))) return -1;
    const int octave = name[pos] - '0';
    // C4 gives 12 * 5 + 0 = 60. Accidentals may leave the octave: Cb4 is 59, the same key as B3.
    return 12 * (octave + 1) + pc;
}

std::vector<int> ParseChord(const std::string& name) {
    if (name.empty()) return {};
    int pc = PitchClass(name[0]);
    if (pc < 0) return {};
    size_t pos = 1;
    if (pos < name.size() && name[pos] == '#') {
        ++pc;
        ++pos;
    } else if (pos < name.size() && name[pos] == 'b') {
        --pc;
        ++pos;
    }
    const bool minor = pos < name.size() && name[pos] == 'm';
    // The double modulo brings a flattened C back into range: Cb has pc -1, which becomes 11, so
    // the root is 71 and then 59 after the octave drop below.
    int root = 60 + ((pc % 12) + 12) % 12;
    if (root > 66) root -= 12;  // keep every chord between F#3 and F#4 so changes move smoothly
    return {root, root + (minor ? 3 : 4), root + 7};
}

void RenderSong(Mixer& mix, const Song& song, double at) {
    RenderMelody(mix, song, at);
    const double barSeconds = 16 * song.StepSeconds();
    for (int bar = 0; bar < song.bars; ++bar)
        RenderBar(mix, song, bar, at + bar * barSeconds);
}

}  // namespace sfx
