// Checks the clip sets the asset build step generates: every effect and music clip the sound player names,
// and the number caller's 75 numbers and 8 single words in each of its seven languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The directory comes from a macro that the build has to define; without it the file does not
// compile.
const fs::path kGenerated = LUMORA_TEST_GENERATED_DIR;

// The numbers field is a file name prefix: "numeros" and 7 make "numeros_7.wav". The singles are
// whole names without the extension, so each language needs its own distinct ones.
struct CallerLanguage {
    const char* numbers;
    std::array<const char*, 8> singles;  // final 3, 2, 1, go, bingo, start 3, 2, 1
};

const CallerLanguage kCaller[] = {
    {"numeros", {"tres", "dos", "uno", "vamos", "bingo", "tresEmpezar", "dosEmpezar", "unoEmpezar"}},
    {"numerosFrances",
     {"tresFrances", "dosFrances", "unoFrances", "vamosFrances", "bingoFrances", "tresEmpezarFrances",
      "dosEmpezarFrances", "unoEmpezarFrances"}},
    {"numerosAleman",
     {"tresAleman", "dosAleman", "unoAleman", "vamosAleman", "bingoAleman", "tresEmpezarAleman",
      "dosEmpezarAleman", "unoEmpezarAleman"}},
    {"numerosItaliano",
     {"tresItaliano", "dosItaliano", "unoItaliano", "vamosItaliano", "bingoItaliano", "tresEmpezarItaliano",
      "dosEmpezarItaliano", "unoEmpezarItaliano"}},
    {"numerosPortugues",
     {"tresPortugues", "dosPortugues", "unoPortugues", "vamosPortugues", "bingoPortugues",
      "tresEmpezarPortugues", "dosEmpezarPortugues", "unoEmpezarPortugues"}},
    {"numerosJapones",
     {"tresJapones", "dosJapones", "unoJapones", "vamosJapones", "bingoJapones", "tresEmpezarJapones",
      "dosEmpezarJapones", "unoEmpezarJapones"}},
    {"numerosEnglish", {"three", "two", "one", "go", "bingoEnglish", "threeInit", "twoInit", "oneInit"}},
};

// Names without folder or extension; each must exist as a .wav file in the generated sounds
// folder. A clip added to the game is checked only after it is listed here.
const char* const kSoundClips[] = {
    "intro",          "gameplaySong",    "isla1Sound",  "casillaOk",  "fail",
    "beginButton",    "bonusDisponible", "marcaLibre",  "goldBall",   "tapWood",
    "bingo",          "scoring",         "avisoTiempo", "sumaTiempo", "doblePuntos",
    "notaDo",         "notaRe",          "notaMi",      "notaFa",     "notaSol",
    "notaLa",         "notaSi",          "aplauso",     "perder",     "sonidoBombo",
    "freeCoinsSound", "noadsSound",      "victoria",    "ding",       "candadoRoto",
    "ganaCoins",      "pierdeCoins",     "abrirCofre",  "ding1",      "musicaTragaperras",
};

// WAV stores numbers with the lowest byte first: 44 AC 00 00 in hex is 0xAC44, or 44100. The top
// byte is cast before the shift because a value of 0x80 or more would overflow a signed int.
uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A playable clip: a 16-bit PCM WAV with some sound in it. Returns an empty string when fine, else why not.
std::string ClipProblem(const fs::path& path) {
    // With an error code file_size reports failure instead of throwing, so a missing clip becomes
    // a result text and the remaining clips are still checked.
    std::error_code ec;
    const uintmax_t fileSize = fs::file_size(path, ec);
    if (ec) return "missing";
    // The header chunks sit in the first bytes; the data's length is checked against the file's size.
    std::ifstream in(path, std::ios::binary);
    // Reads 4096 bytes at most. The format chunk and the start of the data chunk must lie within
    // them, or the walk below ends without finding the data.
    std::vector<unsigned char> bytes(static_cast<size_t>(std::min<uintmax_t>(fileSize, 4096)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that delivers fewer bytes than asked for sets the fail state, so past this line the
    // buffer is full.
    if (!in) return "unreadable";
    // 44 bytes is the smallest usual header: 12 for RIFF and WAVE, 24 for the format chunk and 8
    // for the data chunk's own header.
    if (bytes.size() < 44) return "too short for a header";
    if (std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return "not a WAV file";
    // Walk the chunks: the format must be 16-bit PCM and the data must hold at least 50 ms at its rate.
    size_t pos = 12;
    uint32_t rate = 0;
    uint16_t channels = 0;
    // Goes on only while a whole chunk header, a four-letter id and a four-byte size, fits in the
    // buffer.
    while (pos + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + static_cast<long>(pos),
                             bytes.begin() + static_cast<long>(pos) + 4);
        const uint32_t size = ReadU32(&bytes[pos + 4]);
        if (id == "fmt ") {
            if (pos + 8 + 16 > bytes.size()) return "truncated format";
            const unsigned char* body = &bytes[pos + 8];
            // In the format body, offset 0 holds the encoding, where 1 is PCM, 2 the channels, 4
            // the sample rate and 14 the bits per sample.
            if (size < 16 || ReadU16(body) != 1 || ReadU16(body + 14) != 16) return "not 16-bit PCM";
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
        } else if (id == "data") {
            // The length check needs the rate and the channels, so the format chunk has to come
            // first; zero in either is rejected as well.
            if (rate == 0 || channels == 0) return "data before format";
            // Takes the smaller of the declared size and what the file really holds after this
            // header, so a cut-off file cannot pass on its declared size. The subtraction cannot
            // wrap, because the loop condition keeps pos + 8 within the file.
            const uintmax_t available = std::min<uintmax_t>(size, fileSize - pos - 8);
            // Two bytes per sample, and a twentieth of a second is 50 ms: 44100 Hz in mono needs
            // 44100 * 2 / 20 = 4410 bytes.
            if (available < rate * channels * 2 / 20) return "shorter than 50 ms";
            return "";
        }
        // Chunks are padded to an even length and the size leaves the padding out: a chunk of size
        // 5 takes 8 + 5 + 1 = 14 bytes.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return "no data chunk";
}

TEST(GeneratedClips, CallerHasEveryNumberAndSingleInSevenLanguages) {
    const fs::path voices = kGenerated / "voices";
    // The manifest stands for a finished voice build. Without it the test is skipped, while with
    // it a single missing clip is a failure.
    if (!fs::exists(voices / "manifest.txt")) GTEST_SKIP() << "voices not generated (build lumora_assets)";

    int numbers = 0;
    int singles = 0;
    for (const CallerLanguage& language : kCaller) {
        for (int n = 1; n <= 75; ++n) {
            const fs::path clip = voices / (std::string(language.numbers) + "_" + std::to_string(n) + ".wav");
            const std::string problem = ClipProblem(clip);
            // EXPECT lets the loops run on after a failure, so one run lists every faulty clip
            // with its path.
            EXPECT_EQ(problem, "") << clip;
            if (problem.empty()) ++numbers;
        }
        for (const char* name : language.singles) {
            const fs::path clip = voices / (std::string(name) + ".wav");
            const std::string problem = ClipProblem(clip);
            EXPECT_EQ(problem, "") << clip;
            if (problem.empty()) ++singles;
        }
    }
    // 525 numbers and 56 single words. The fixed 7 also catches a language dropped from the table,
    // which the loops alone would not notice.
    EXPECT_EQ(numbers, 7 * 75);
    EXPECT_EQ(singles, 7 * 8);
    // Index 0 is never called, so no clip is made for it.
    EXPECT_FALSE(fs::exists(voices / "numeros_0.wav"));
}

TEST(GeneratedClips, SoundPlayerHasEveryEffectAndMusicClip) {
    const fs::path sounds = kGenerated / "sounds";
    // The sounds have a manifest of their own, so this test can run when the voices were not
    // generated, and the other way round.
    if (!fs::exists(sounds / "manifest.txt")) GTEST_SKIP() << "sounds not generated (build lumora_assets)";
    for (const char* name : kSoundClips)
        EXPECT_EQ(ClipProblem(sounds / (std::string(name) + ".wav")), "") << name;
}

}  // namespace
