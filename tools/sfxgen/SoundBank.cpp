/*
 * Builds the game's clips from instrument calls and lists them in one table. Each recipe creates
 * its own Mixer, places sounds in it at times given in seconds and returns it without calling
 * Finish; the peak listed beside the recipe says how loud the clip should end up. Effects are laid
 * out by hand, while music fills in a Song, supplies small lambdas as its voices and lets
 * RenderSong place the notes. Every Mixer gets a fixed noise seed, so the random choices made here
 * repeat from run to run.
 */
#include "SoundBank.h"

#include <cmath>

#include "Instruments.h"
#include "Song.h"

namespace sfx {

namespace {

// The name must be one ParseNote accepts, because the -1 it returns otherwise goes on to NoteHz
// unchecked.
double Hz(const char* note) {
    return NoteHz(ParseNote(note));
}

// ---- interface effects ----

Mixer MakeTapWood() {
    // The arguments are the length in seconds, whether the clip loops, and the noise seed. A clip
    // that does not loop drops samples past its end, so the length also decides how much of a
    // ringing tail is kept.
    Mixer mix(0.18, false, 11);
    WoodBlock(mix, 0.0, 820.0, 0.9f);
    return mix;
}

Mixer MakeButton() {
    // A bubbly pop with a small glint on top: the ordinary button press.
    Mixer mix(0.22, false, 12);
    Glide(mix, 0.0, 520.0, 980.0, 0.06, 0.8f, Wave::Sine, 0.002, 0.03);
    Bell(mix, 0.03, Hz("E6"), 0.05, 0.18f, 2.0, 1.0);
    Click(mix, 0.0, 0.15f);
    return mix;
}

Mixer MakeBeginButton() {
    // Quick rising arpeggio over a soft whoosh: the match is about to start.
    Mixer mix(0.9, false, 13);
    NoiseSweep(mix, 0.0, 0.35, 0.25f, 600.0, 6000.0, 300.0, 0.15);
    const char* notes[] = {"C5", "E5", "G5", "C6", "E6"};
    // The plucks start 50 ms apart, from 0 to 0.20 s, so the bell at 0.25 s arrives in rhythm as a
    // sixth and highest note.
    for (int i = 0; i < 5; ++i)
        Pluck(mix, 0.05 * i, Hz(notes[i]), 0.12, 0.5f, 0.8f);
    Bell(mix, 0.25, Hz("C7"), 0.3, 0.2f);
    return mix;
}

Mixer MakeDing() {
    Mixer mix(1.4, false, 14);
    Bell(mix, 0.0, Hz("E6"), 0.6, 0.8f);
    // The same note an octave up, at under a fifth of the gain, so it colours the ding instead of
    // standing out as a second note.
    Bell(mix, 0.0, Hz("E7"), 0.3, 0.15f);
    return mix;
}

Mixer MakeDing1() {
    // The prize wheel's peg: a short, high tick that does not blur when repeated quickly.
    Mixer mix(0.12, false, 15);
    Bell(mix, 0.0, Hz("B6"), 0.02, 0.6f, 2.0, 1.2);
    Click(mix, 0.0, 0.3f, 0.0015);
    return mix;
}

Mixer MakeNoAds() {
    Mixer mix(1.0, false, 16);
    Bell(mix, 0.0, Hz("E6"), 0.25, 0.6f);
    // A fifth above the first bell and 120 ms later; the buffer sums whatever still rings of the
    // first.
    Bell(mix, 0.12, Hz("B6"), 0.4, 0.6f);
    return mix;
}

// ---- match effects ----

Mixer MakeCasillaOk() {
    // Bright two-note plink for a right daub.
    Mixer mix(0.45, false, 21);
    Marimba(mix, 0.0, Hz("C6"), 0.08, 0.7f);
    Marimba(mix, 0.055, Hz("G6"), 0.12, 0.7f);
    // Starts together with the second marimba note and doubles it faintly an octave higher.
    Bell(mix, 0.055, Hz("G7"), 0.05, 0.12f, 2.0, 1.0);
    return mix;
}

Mixer MakeFail() {
    // A dull "bonk" falling in pitch.
    Mixer mix(0.5, false, 22);
    Glide(mix, 0.0, 240.0, 120.0, 0.18, 0.7f, Wave::Square, 0.004, 0.05);
    // The second fall starts lower and softer than the first, so the two together keep sinking.
    Glide(mix, 0.17, 150.0, 90.0, 0.2, 0.6f, Wave::Triangle, 0.004, 0.08);
    return mix;
}

Mixer MakeBonusDisponible() {
    // Sparkling rising arpeggio: the energy bar is full.
    Mixer mix(1.2, false, 23);
    const char* notes[] = {"G5", "B5", "D6", "G6", "B6"};
    for (int i = 0; i < 5; ++i)
        Bell(mix, 0.07 * i, Hz(notes[i]), 0.2, 0.45f, 3.0, 1.5);
    NoiseSweep(mix, 0.0, 0.6, 0.08f, 3000.0, 12000.0, 4000.0, 0.2);
    return mix;
}

Mixer MakeMarcaLibre() {
    // Magic shimmer: a flurry of high pentatonic bells over a soft swell.
    Mixer mix(1.4, false, 24);
    const char* notes[] = {"C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7"};
    Noise& noise = mix.noise();
    for (int i = 0; i < 16; ++i) {
        // Unit stays below 1, so the product truncates to 0..7: a draw of 0.6 gives 4.8, then 4,
        // which is A6. The same note may come up twice in a row. The draws come from the mix's own
        // generator, so adding one earlier would change the whole flurry.
        const int pick = static_cast<int>(noise.Unit() * 8.0f) % 8;
        Bell(mix, 0.045 * i, Hz(notes[pick]), 0.1, 0.22f, 3.5, 1.2);
    }
    // Root and fifth only, with no third, under bells that are all taken from the C pentatonic
    // scale.
    Pad(mix, 0.0, Hz("C5"), 0.7, 0.6f);
    Pad(mix, 0.0, Hz("G5"), 0.7, 0.5f);
    return mix;
}

Mixer MakeGoldBall() {
    // Golden chime: a staggered major chord of bells over a warm low swell.
    Mixer mix(2.0, false, 25);
    const char* notes[] = {"C6", "E6", "G6", "C7"};
    for (int i = 0; i < 4; ++i)
        Bell(mix, 0.09 * i, Hz(notes[i]), 0.8, 0.45f);
    // Equal start and end frequencies make this glide a steady tone.
    Glide(mix, 0.0, Hz("C4"), Hz("C4"), 0.9, 0.25f, Wave::Sine, 0.2, 0.4);
    NoiseSweep(mix, 0.05, 0.9, 0.06f, 5000.0, 14000.0, 5000.0, 0.3);
    return mix;
}

Mixer MakeBingo() {
    // Big bright chord stab with a sparkle and a kick under it.
    Mixer mix(2.0, false, 26);
    Kick(mix, 0.0, 0.8f);
    // All five notes start at once and may sum past 1.0. The buffer holds floats, so nothing is
    // clipped here, and Finish can scale the total down afterwards.
    const char* chord[] = {"C4", "E4", "G4", "C5", "E5"};
    for (const char* note : chord)
        Brass(mix, 0.0, Hz(note), 0.7, 0.45f);
    const char* sparkle[] = {"C6", "E6", "G6", "C7"};
    for (int i = 0; i < 4; ++i)
        Bell(mix, 0.05 + 0.06 * i, Hz(sparkle[i]), 0.3, 0.3f);
    NoiseSweep(mix, 0.0, 1.2, 0.12f, 9000.0, 4000.0, 5000.0, 0.003);
    return mix;
}

Mixer MakeScoring() {
    // Counter tick, repeated every tenth of a second while the score counts up.
    Mixer mix(0.06, false, 27);
    // The whole clip is 0.06 s long, shorter than the gap between repeats, so one tick is over
    // before the next begins.
    Glide(mix, 0.0, 1700.0, 1500.0, 0.018, 0.5f, Wave::Square, 0.001, 0.008);
    return mix;
}

Mixer MakeAvisoTiempo() {
    // Two urgent beeps: the clock is about to run out.
    Mixer mix(0.55, false, 28);
    Glide(mix, 0.0, 988.0, 988.0, 0.1, 0.6f, Wave::Square, 0.002, 0.02);
    Glide(mix, 0.2, 988.0, 988.0, 0.1, 0.6f, Wave::Square, 0.002, 0.02);
    // The wood blocks share the start times of the two beeps and mark their onsets. A beep that is
    // moved needs its block moved as well.
    WoodBlock(mix, 0.0, 1600.0, 0.3f);
    WoodBlock(mix, 0.2, 1600.0, 0.3f);
    return mix;
}

Mixer MakeSumaTiempo() {
    // Rising sweep ending on a ding: time added.
    Mixer mix(1.1, false, 29);
    Glide(mix, 0.0, 380.0, 1500.0, 0.3, 0.45f, Wave::Triangle, 0.01, 0.05);
    NoiseSweep(mix, 0.0, 0.32, 0.15f, 800.0, 8000.0, 500.0, 0.1);
    // Enters at 0.3 s on A6, 1760 Hz in standard tuning, a little above the 1500 Hz the glide
    // climbs to.
    Bell(mix, 0.3, Hz("A6"), 0.4, 0.6f);
    return mix;
}

Mixer MakeDoblePuntos() {
    // Two bright jumps up an octave: points count double.
    Mixer mix(0.8, false, 30);
    Lead(mix, 0.0, Hz("G5"), 0.09, 0.6f);
    Lead(mix, 0.11, Hz("G6"), 0.16, 0.6f);
    Bell(mix, 0.11, Hz("D7"), 0.2, 0.25f);
    return mix;
}

Mixer MakeSonidoBombo() {
    // The ball cage turning: balls clattering over a low rumble, then the drawn ball popping out.
    Mixer mix(1.6, false, 31);
    NoiseSweep(mix, 0.0, 1.3, 0.25f, 220.0, 260.0, 60.0, 0.2);
    Noise& noise = mix.noise();
    for (int i = 0; i < 48; ++i) {
        // Start times are scattered from 0.05 s up to 1.25 s and come in no order. That does no
        // harm, since AddAt only sums and earlier samples can still be added to.
        const double at = 0.05 + 1.2 * noise.Unit();
        WoodBlock(mix, at, 1300.0 + 900.0 * noise.Unit(), 0.12f + 0.1f * noise.Unit());
    }
    // The last clatter starts before 1.25 s, so the pop at 1.3 s comes after all of them have
    // begun.
    Glide(mix, 1.3, 400.0, 900.0, 0.07, 0.6f, Wave::Sine, 0.002, 0.04);
    return mix;
}

// Shared body of the seven scale notes, which differ only in pitch. Doubling the frequency puts
// the quiet bell exactly an octave above the marimba.
Mixer MakeNota(const char* note) {
    Mixer mix(1.0, false, 40);
    Marimba(mix, 0.0, Hz(note), 0.4, 0.7f);
    Bell(mix, 0.0, Hz(note) * 2.0, 0.3, 0.15f, 2.0, 0.8);
    return mix;
}

// ClipRecipe::make is a plain function pointer without arguments, so every note needs a wrapper of
// its own.
Mixer MakeNotaDo() {
    return MakeNota("C5");
}
Mixer MakeNotaRe() {
    return MakeNota("D5");
}
Mixer MakeNotaMi() {
    return MakeNota("E5");
}
Mixer MakeNotaFa() {
    return MakeNota("F5");
}
Mixer MakeNotaSol() {
    return MakeNota("G5");
}
Mixer MakeNotaLa() {
    return MakeNota("A5");
}
Mixer MakeNotaSi() {
    return MakeNota("B5");
}

// ---- results and rewards ----

Mixer MakeAplauso() {
    // A crowd applauding: hundreds of claps of slightly different hands, swelling then dying away.
    const double length = 3.0;
    Mixer mix(length, false, 50);
    Noise& noise = mix.noise();
    for (int i = 0; i < 420; ++i) {
        // The exponent crowds the claps toward the start: a draw of 0.5 gives about 0.41, so that
        // clap falls near 1.12 s instead of 1.38 s. The factor 0.92 keeps all starts below 2.76 s,
        // leaving the last claps room to sound before the buffer ends.
        const double at = length * 0.92 * std::pow(noise.Unit(), 1.3);
        // Loudness rises in a straight line for 0.3 s, then decays exponentially, down to about
        // 0.41 at 1.3 s. Both branches give 1 at 0.3 s, so there is no jump where they meet.
        const double swell = at < 0.3 ? at / 0.3 : std::exp(-(at - 0.3) * 0.9);
        Clap(mix, at, static_cast<float>((0.25 + 0.25 * noise.Unit()) * swell), 900.0 + 900.0 * noise.Unit());
    }
    return mix;
}

Mixer MakePerder() {
    // Sad trombone: four falling notes, the last one long and wobbling.
    Mixer mix(2.6, false, 51);
    // Each note is a semitone below the one before, and the G3 further down completes the descent.
    const char* notes[] = {"Bb3", "A3", "Ab3"};
    for (int i = 0; i < 3; ++i)
        Brass(mix, 0.4 * i, Hz(notes[i]), 0.32, 0.7f);
    // The first three notes start at 0, 0.4 and 0.8 s, so 1.2 s keeps the same pace.
    const long start = mix.IndexOf(1.2);
    // The last note is rendered into a buffer of its own so that the wobble touches it alone;
    // scaling the main mix would also modulate what still rings of the earlier notes. Its 1.3 s
    // end at 2.5 s, inside the 2.6 s clip.
    Mixer wobble(1.3, false, 52);
    Brass(wobble, 0.0, Hz("G3"), 1.1, 0.7f);
    const auto& tail = wobble.Samples();
    for (size_t n = 0; n < tail.size(); ++n) {
        const double t = static_cast<double>(n) / Mixer::kRate;
        // Swings the volume between 0.5 and 1.0 four times a second.
        const double wah = 0.75 + 0.25 * std::sin(6.283185307179586 * 4.0 * t);
        mix.AddAt(start + static_cast<long>(n), static_cast<float>(tail[n] * wah));
    }
    return mix;
}

Mixer MakeVictoria() {
    // Fanfare: a snare roll into a brass call that lands on a held major chord and a cymbal.
    Mixer mix(3.4, false, 53);
    // The roll grows from a gain of 0.15 to 0.54, and its last hit at 0.52 s leads straight into
    // the first brass note at 0.6 s.
    for (int i = 0; i < 14; ++i)
        Snare(mix, 0.04 * i, 0.15f + 0.03f * i);
    struct Step {
        const char* note;
        double at, length;
    };
    // The last entry starts at 1.55 s. The chord, kick and noise sweep below repeat that time as a
    // literal, so all of them must change together.
    const Step call[] = {{"G4", 0.6, 0.12}, {"C5", 0.75, 0.12}, {"E5", 0.9, 0.12},
                         {"G5", 1.05, 0.3}, {"E5", 1.4, 0.12},  {"G5", 1.55, 1.2}};
    for (const Step& s : call) {
        Brass(mix, s.at, Hz(s.note), s.length, 0.6f);
        Bell(mix, s.at, Hz(s.note) * 2.0, s.length * 0.5, 0.12f);
    }
    for (const char* note : {"C4", "E4", "G4", "C5"})
        Brass(mix, 1.55, Hz(note), 1.2, 0.3f);
    Kick(mix, 1.55, 0.8f);
    NoiseSweep(mix, 1.55, 1.6, 0.15f, 12000.0, 5000.0, 5000.0, 0.003);
    return mix;
}

Mixer MakeGanaCoins() {
    // Cash register: the drawer's clunk, the bell's ka-ching, then coins settling.
    Mixer mix(1.6, false, 54);
    WoodBlock(mix, 0.0, 300.0, 0.5f);
    Click(mix, 0.0, 0.5f, 0.006);
    WoodBlock(mix, 0.07, 260.0, 0.4f);
    NoiseSweep(mix, 0.07, 0.18, 0.2f, 1500.0, 600.0, 200.0, 0.01);
    // Both bells strike at once. In standard tuning 2093 and 3136 Hz are C7 and G7, a fifth apart.
    Bell(mix, 0.2, 2093.0, 0.5, 0.55f, 2.76, 1.6);
    Bell(mix, 0.2, 3136.0, 0.5, 0.4f, 2.76, 1.6);
    Noise& noise = mix.noise();
    for (int i = 0; i < 10; ++i) {
        // The random part stays under 0.03 s, less than the 0.07 s spacing, so the coins keep
        // their order while sounding uneven. Their gain shrinks from 0.2 for the first to 0.05 for
        // the tenth.
        const double at = 0.35 + 0.07 * i + 0.03 * noise.Unit();
        Bell(mix, at, 2400.0 + 1800.0 * noise.Unit(), 0.05, 0.2f * static_cast<float>(1.0 - i / 12.0), 2.76,
             1.2);
    }
    return mix;
}

Mixer MakePierdeCoins() {
    // Coins slipping away: a short run of falling coin tings.
    Mixer mix(1.2, false, 55);
    Noise& noise = mix.noise();
    for (int i = 0; i < 7; ++i) {
        // Each coin is 15 percent lower than the last, from about 3200 Hz down to about 1200 Hz.
        // The random shift of at most 3 percent either way is too small to make a later coin sound
        // higher than an earlier one.
        const double hz = 3200.0 * std::pow(0.85, i) * (0.97 + 0.06 * noise.Unit());
        Bell(mix, 0.08 * i, hz, 0.06, 0.35f, 2.76, 1.4);
    }
    Glide(mix, 0.0, 700.0, 250.0, 0.5, 0.2f, Wave::Triangle, 0.01, 0.1);
    return mix;
}

Mixer MakeAbrirCofre() {
    // A chest opening: creaking hinge, the lid's thump, then treasure sparkling up.
    Mixer mix(2.0, false, 56);
    const long start = mix.IndexOf(0.0);
    const long creak = mix.IndexOf(0.45);
    // Position within the saw's cycle, from 0 up to 1. It is carried from sample to sample because
    // the pitch keeps changing; working it out afresh from the time and the current pitch would
    // distort the glide.
    double phase = 0.0;
    for (long n = 0; n < creak; ++n) {
        const double t = static_cast<double>(n) / Mixer::kRate;
        // The base pitch climbs from 110 to 137 Hz over the 0.45 s, and a wobble of 15 Hz either
        // way, nine times a second, makes it creak.
        const double hz = 110.0 + 60.0 * t + 15.0 * std::sin(6.283185307179586 * 9.0 * t);
        phase = std::fmod(phase + hz / Mixer::kRate, 1.0);
        const double saw = 2.0 * phase - 1.0;
        // Fades in over the first 50 ms and out over the last 50 ms, so the creak starts from
        // silence and is back near zero when the lid lands at 0.45 s.
        const double env = std::min(1.0, t / 0.05) * std::min(1.0, (0.45 - t) / 0.05);
        // A fresh random factor between 0.6 and 1.0 for every sample roughens the saw.
        mix.AddAt(start + n, static_cast<float>(0.12 * env * saw * (0.6 + 0.4 * mix.noise().Unit())));
    }
    Kick(mix, 0.45, 0.5f);
    WoodBlock(mix, 0.45, 180.0, 0.5f);
    const char* notes[] = {"C6", "E6", "G6", "C7", "E7", "G7"};
    for (int i = 0; i < 6; ++i)
        Bell(mix, 0.55 + 0.06 * i, Hz(notes[i]), 0.3, 0.35f);
    NoiseSweep(mix, 0.55, 0.9, 0.07f, 4000.0, 14000.0, 5000.0, 0.1);
    return mix;
}

Mixer MakeCandadoRoto() {
    // A padlock snapping: a metallic clank, a crack, and pieces dropping.
    Mixer mix(1.0, false, 57);
    Bell(mix, 0.0, 620.0, 0.12, 0.5f, 1.41, 3.0);
    Bell(mix, 0.0, 1130.0, 0.1, 0.35f, 1.41, 3.0);
    NoiseSweep(mix, 0.0, 0.09, 0.6f, 9000.0, 2000.0, 800.0, 0.001);
    Noise& noise = mix.noise();
    for (int i = 0; i < 6; ++i) {
        // The jitter stays below the 0.09 s spacing, so the pieces drop in order, each quieter
        // than the one before.
        const double at = 0.18 + 0.09 * i + 0.04 * noise.Unit();
        Bell(mix, at, 1800.0 + 1500.0 * noise.Unit(), 0.03, 0.18f * static_cast<float>(1.0 - i / 7.0), 1.41,
             2.0);
    }
    Bell(mix, 0.22, Hz("G6"), 0.3, 0.25f);
    return mix;
}

// ---- music ----

Mixer MakeIntro() {
    Song song;
    song.bpm = 120.0;
    song.bars = 4;
    song.chords = {"C", "Am", "F", "G"};
    // The second bar opens with holds, so the C6 at the end of the first bar rings on across the
    // bar line for six steps in all.
    song.melody =
        "G4 . C5 . E5 . G5 . . . E5 . G5 . C6 . | . . . . B5 . A5 . E5 . . . A5 . B5 . |"
        "C6 . . . A5 . F5 . C6 . . . D6 . . . | B5 . . . G5 . A5 . B5 . D6 . . . . .";
    // One strike held for the whole bar: 16 steps of 0.125 s, cut to 1.8 s by the renderer's
    // factor of 0.9.
    song.chordPattern = "x...............";
    song.bassPattern = "R.....R.R.....R.";
    song.kick = "x-------x-------";
    song.snare = "----x-------x-xo";
    song.hat = "x-x-x-x-x-x-x-x-";
    // Every lead note is a bell doubled by softer brass an octave lower.
    song.lead = [](Mixer& mix, double at, double hz, double length, float gain) {
        Bell(mix, at, hz, length, gain * 0.8f);
        Brass(mix, at, hz / 2.0, length, gain * 0.6f);
    };
    song.chord = [](Mixer& mix, double at, double hz, double length, float gain) {
        Pad(mix, at, hz, length, gain);
    };
    song.bass = [](Mixer& mix, double at, double hz, double length, float gain) {
        Bass(mix, at, hz, length, gain);
    };
    song.chordGain = 0.6f;
    // Four bars at 120 bpm take 8 s. The extra 2.8 s make room for the closing chord, which starts
    // exactly where a fifth bar would.
    Mixer mix(song.Seconds() + 2.8, false, 60);
    RenderSong(mix, song);
    // Land on the home chord.
    const double end = song.Seconds();
    for (const char* note : {"C4", "E4", "G4", "C5"})
        Brass(mix, end, Hz(note), 1.4, 0.3f);
    Bell(mix, end, Hz("C6"), 1.4, 0.5f);
    Bass(mix, end, Hz("C2"), 1.4, 0.5f);
    Kick(mix, end, 0.6f);
    NoiseSweep(mix, end, 2.0, 0.12f, 12000.0, 4000.0, 5000.0, 0.003);
    return mix;
}

Mixer MakeGameplaySong() {
    // The match: quick, bright four-on-the-floor pop in C, looping every 16 bars.
    Song song;
    song.bpm = 128.0;
    song.bars = 16;
    // Eight chords and eight bars of melody both fit twice into the 16 bars, so they stay lined up
    // on the second pass.
    song.chords = {"C", "G", "Am", "F", "C", "G", "F", "G"};
    song.melody =
        "E5 . G5 . C6 . . G5 - G5 A5 . G5 . E5 . | D5 . G5 . B5 . . G5 - G5 A5 . B5 . D6 . |"
        "C6 . B5 . A5 . E5 . - E5 A5 . B5 . C6 . | A5 . . . G5 . F5 . E5 . F5 . G5 . . . |"
        "E5 . G5 . C6 . . G5 - G5 A5 . G5 . E5 . | D5 . G5 . B5 . . D6 - D6 C6 . B5 . G5 . |"
        "A5 . C6 . F6 . . E6 - D6 C6 . A5 . F5 . | G5 . . . B5 . . . D6 . . . - - - -";
    // The chords fall halfway between the beats, while the kick marks each beat.
    song.chordPattern = "--x.--x.--x.--x.";
    song.bassPattern = "R.-RO.-RR.-RO.F.";
    song.kick = "x---x---x---x---";
    song.snare = "----x-------x---";
    song.hat = "o-x-o-x-o-x-o-xo";
    song.lead = [](Mixer& mix, double at, double hz, double length, float gain) {
        Lead(mix, at, hz, length, gain);
        // A faint bell an octave up and half as long brightens the start of each lead note.
        Bell(mix, at, hz * 2.0, length * 0.5, gain * 0.12f, 2.0, 0.8);
    };
    song.chord = [](Mixer& mix, double at, double hz, double length, float gain) {
        Pluck(mix, at, hz, length, gain, 0.7f);
    };
    song.bass = [](Mixer& mix, double at, double hz, double length, float gain) {
        Bass(mix, at, hz, length, gain);
    };
    song.leadGain = 0.45f;
    song.chordGain = 0.3f;
    // A looping buffer must be exactly as long as the song, here 30 s. Tails running past the end
    // then wrap onto the first beat, and any extra length would be heard as a gap at the seam.
    Mixer mix(song.Seconds(), true, 61);
    RenderSong(mix, song);
    return mix;
}

Mixer MakeIsla1Sound() {
    // The islands: relaxed tropical marimba and steel-drum arpeggios in F, looping every 16 bars.
    Song song;
    song.bpm = 100.0;
    song.bars = 16;
    song.chords = {"F", "Bb", "C", "F", "Dm", "Bb", "C", "F"};
    song.melody =
        "C5 . F5 . A5 . . . G5 . F5 . G5 . A5 . | Bb5 . . . A5 . G5 . F5 . . . D5 . . . |"
        "E5 . G5 . C6 . . . Bb5 . A5 . G5 . E5 . | F5 . . . . . . . - - - - C5 . D5 . |"
        "F5 . A5 . D6 . . . C6 . A5 . F5 . A5 . | G5 . . . F5 . D5 . Bb4 . D5 . F5 . . . |"
        "E5 . G5 . Bb5 . A5 . G5 . E5 . C5 . E5 . | F5 . . . . . . . - - - - - - - -";
    // Eight chord notes a bar run through a cycle of six, so the first two return at the end. On F
    // that is 77 81 84 89 93 96 77 81.
    song.chordPattern = "a.a.a.a.a.a.a.a.";
    song.bassPattern = "R.-R--F.R.-R--O.";
    song.kick = "x-------x-------";
    song.snare = "----o-------o---";
    song.hat = "o-x-o-x-o-x-o-x-";
    song.lead = [](Mixer& mix, double at, double hz, double length, float gain) {
        Marimba(mix, at, hz, length, gain);
    };
    song.chord = [](Mixer& mix, double at, double hz, double length, float gain) {
        Bell(mix, at, hz, length, gain, 2.0, 1.0);
    };
    song.bass = [](Mixer& mix, double at, double hz, double length, float gain) {
        Bass(mix, at, hz, length, gain);
    };
    song.leadGain = 0.6f;
    song.chordGain = 0.14f;
    song.drumGain = 0.35f;
    // At 100 bpm a bar lasts 2.4 s, so the loop is 38.4 s long.
    Mixer mix(song.Seconds(), true, 62);
    RenderSong(mix, song);
    return mix;
}

Mixer MakeMusicaTragaperras() {
    // The slot machine: fast and jingly, looping every 8 bars.
    Song song;
    song.bpm = 140.0;
    song.bars = 8;
    // Four chords and a four-bar melody, each heard twice within the eight bars.
    song.chords = {"G", "Em", "C", "D"};
    song.melody =
        "G5 . B5 . D6 . B5 . G5 . B5 . D6 . G6 . | E6 . D6 . B5 . G5 . E5 . G5 . B5 . . . |"
        "C6 . E6 . G6 . E6 . C6 . B5 . A5 . G5 . | F#5 . A5 . D6 . . . A5 . . . F#5 . . .";
    // A chord note on all 16 steps: two full cycles of six and four notes more, then back to the
    // root at the next bar.
    song.chordPattern = "aaaaaaaaaaaaaaaa";
    song.bassPattern = "R-O-R-O-R-O-R-O-";
    song.kick = "x---x---x---x---";
    song.snare = "----x-------x---";
    // The hats fill the steps between the even ones, so they never coincide with the kick, snare
    // or bass.
    song.hat = "-x-x-x-x-x-x-x-x";
    song.lead = [](Mixer& mix, double at, double hz, double length, float gain) {
        Lead(mix, at, hz, length, gain);
    };
    song.chord = [](Mixer& mix, double at, double hz, double length, float gain) {
        Marimba(mix, at, hz, length, gain);
    };
    song.bass = [](Mixer& mix, double at, double hz, double length, float gain) {
        Bass(mix, at, hz, length, gain);
    };
    song.leadGain = 0.4f;
    song.chordGain = 0.18f;
    Mixer mix(song.Seconds(), true, 63);
    RenderSong(mix, song);
    return mix;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. No clip is rendered here: the entries hold only function pointers, and the caller runs
// make when it wants the sound.
const std::vector<ClipRecipe>& SoundBank() {
    // The name is what the game loads and need not match the function: freeCoinsSound uses
    // MakeButton. The peaks set the balance between clips, so the scoring tick at 0.35 stays well
    // below bingo at 0.9.
    static const std::vector<ClipRecipe> bank = {
        {"intro", MakeIntro, 0.8f},
        {"gameplaySong", MakeGameplaySong, 0.7f},
        {"isla1Sound", MakeIsla1Sound, 0.7f},
        {"casillaOk", MakeCasillaOk, 0.85f},
        {"fail", MakeFail, 0.6f},
        {"beginButton", MakeBeginButton, 0.85f},
        {"bonusDisponible", MakeBonusDisponible, 0.85f},
        {"marcaLibre", MakeMarcaLibre, 0.85f},
        {"goldBall", MakeGoldBall, 0.85f},
        {"tapWood", MakeTapWood, 0.85f},
        {"bingo", MakeBingo, 0.9f},
        {"scoring", MakeScoring, 0.35f},
        {"avisoTiempo", MakeAvisoTiempo, 0.65f},
        {"sumaTiempo", MakeSumaTiempo, 0.85f},
        {"doblePuntos", MakeDoblePuntos, 0.7f},
        {"notaDo", MakeNotaDo, 0.95f},
        {"notaRe", MakeNotaRe, 0.95f},
        {"notaMi", MakeNotaMi, 0.95f},
        {"notaFa", MakeNotaFa, 0.95f},
        {"notaSol", MakeNotaSol, 0.95f},
        {"notaLa", MakeNotaLa, 0.95f},
        {"notaSi", MakeNotaSi, 0.95f},
        {"aplauso", MakeAplauso, 0.8f},
        {"perder", MakePerder, 0.7f},
        {"sonidoBombo", MakeSonidoBombo, 0.8f},
        {"freeCoinsSound", MakeButton, 0.6f},
        {"noadsSound", MakeNoAds, 0.8f},
        {"victoria", MakeVictoria, 0.9f},
        {"ding", MakeDing, 0.8f},
        {"candadoRoto", MakeCandadoRoto, 0.85f},
        {"ganaCoins", MakeGanaCoins, 0.85f},
        {"pierdeCoins", MakePierdeCoins, 0.8f},
        {"abrirCofre", MakeAbrirCofre, 0.85f},
        {"ding1", MakeDing1, 0.4f},
        {"musicaTragaperras", MakeMusicaTragaperras, 0.7f},
    };
    return bank;
}

}  // namespace sfx
