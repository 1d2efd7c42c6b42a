// The mixer backend on SDL's dummy output device (real mixing, no sound card) and the fallback to
// silence when no device opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backends/sdl/SdlAudioBackend.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace lm::sdl {
namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
void WriteWav(const std::filesystem::path& file, double seconds, int rate = 22050) {
    // One mono 16-bit frame is two bytes: half a second at 22050 Hz is 11025 frames and 22050
    // bytes.
    const uint32_t frames = uint32_t(seconds * rate), bytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    // The numbers are written as they lie in memory, while WAV fields are little-endian, so this
    // helper relies on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own eight bytes: 36 remaining header bytes plus the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes in a fixed order: PCM, one channel, sample rate, bytes per
    // second, bytes per frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // A sawtooth that climbs from -5000 to 4800 in steps of 200 and starts again after 50 frames,
    // which is 441 Hz at the default rate.
    for (uint32_t i = 0; i < frames; ++i)
        u16(uint16_t(int16_t((i % 50) * 200 - 5000)));
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the mixer opens, since SDL picks its driver then.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = std::filesystem::temp_directory_path() / ("lumora-sdl-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Sounds");
        WriteWav(dir / "Sounds" / "Ding.wav", 0.5);
        WriteWav(dir / "Sounds" / "Song.wav", 3.0);
        savedRoots = Paths::AssetRoots();
        Paths::SetAssetRoots({dir.string()});
        std::string error;
        ASSERT_TRUE(mixer.Open(error)) << error;
    }
    // GoogleTest calls this even when the ASSERT in SetUp fails; savedRoots is filled before that
    // point, so the old roots come back either way.
    void TearDown() override {
        Paths::SetAssetRoots(savedRoots);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::vector<std::string> savedRoots;
    // GoogleTest builds a new fixture for each test, so no voice carries over from one test to the
    // next.
    SdlAudioBackend mixer;
};

TEST_F(MixerTest, ClipsPlayStopAndReportTheirLength) {
    EXPECT_TRUE(mixer.HasClip("Sounds/Ding"));
    EXPECT_NEAR(mixer.ClipLength("Sounds/Ding"), 0.5, 0.01);
    const int shot = mixer.Play("Sounds/Ding", false, 1, 1);
    // The song loops, so it can't run out while the test still expects it to be playing.
    const int song = mixer.Play("Sounds/Song", true, 0.5f, 1);
    // Voice numbers are positive, because 0 is the answer for a clip that could not be played.
    ASSERT_GT(shot, 0);
    ASSERT_GT(song, 0);
    EXPECT_NE(shot, song);
    EXPECT_TRUE(mixer.IsPlaying(shot));
    EXPECT_TRUE(mixer.IsPlaying(song));
    mixer.Stop(shot);
    EXPECT_FALSE(mixer.IsPlaying(shot));
    EXPECT_TRUE(mixer.IsPlaying(song));
    // A playing loop changes pitch in place and keeps going.
    mixer.SetPitch(song, 1.2f);
    mixer.SetVolume(song, 0.2f);
    EXPECT_TRUE(mixer.IsPlaying(song));
    mixer.SetPitch(song, 1.0f);
    EXPECT_TRUE(mixer.IsPlaying(song));
    mixer.Stop(song);
    EXPECT_FALSE(mixer.IsPlaying(song));
}

TEST_F(MixerTest, ManyOverlappingVoicesAndMissingClips) {
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i)
        voices.push_back(mixer.Play("Sounds/Ding", false, 1, i % 2 ? 1.5f : 1));
    // The clips last half a second, so the first voices should still sound when this loop reaches
    // them.
    for (int v : voices)
        EXPECT_TRUE(mixer.IsPlaying(v)) << v;  // more voices than the first channel count
    LogCapture log;
    // Asked for twice on purpose: both calls must return 0, but the missing clip is to be warned
    // about once.
    EXPECT_EQ(mixer.Play("Sounds/Nothing", false, 1, 1), 0);
    EXPECT_EQ(mixer.Play("Sounds/Nothing", false, 1, 1), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_FALSE(mixer.HasClip("Sounds/Nothing"));
    EXPECT_EQ(mixer.ClipLength("Sounds/Nothing"), 0);
}

TEST(Resample, PitchShortensOrStretchesAndInterpolates) {
    // Left holds 100 times the frame number and right its negative, so an output sample tells
    // which source position it was read from and whether the channels were mixed up.
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100; ++i)
        ramp.insert(ramp.end(), {int16_t(i * 100), int16_t(-i * 100)});
    // At pitch 2 output frame 10 reads source frame 20, hence 2000 and -2000. Samples are
    // interleaved, so frame n sits at 2n and 2n + 1.
    const auto faster = SdlAudioBackend::Resample(ramp.data(), 100, 2, 2.0f);
    ASSERT_EQ(faster.size(), 100u);  // 50 stereo frames
    EXPECT_EQ(faster[2 * 10], 2000);
    EXPECT_EQ(faster[2 * 10 + 1], -2000);
    // At half pitch 100 frames become 200, or 400 samples. Output frame 21 reads position 10.5,
    // between 1000 and 1100.
    const auto slower = SdlAudioBackend::Resample(ramp.data(), 100, 2, 0.5f);
    ASSERT_EQ(slower.size(), 400u);
    EXPECT_EQ(slower[2 * 21], 1050);  // halfway between frames 10 and 11
    EXPECT_TRUE(SdlAudioBackend::Resample(ramp.data(), 0, 2, 1.5f).empty());
}

TEST(AudioFallback, NoDeviceGivesTheSilentBackend) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may make the pointer stale; afterwards the pointer is just
    // compared with null.
    const std::string previous = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    std::unique_ptr<AudioBackend> backend = SdlAudioBackend::Create();
    // Create returns the base type, so the cast is what shows which backend came back.
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "silently"));
    EXPECT_EQ(backend->Play("Sounds/Nothing", false, 1, 1), 0);
    if (saved) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
}  // namespace lm::sdl
