#pragma once
// Sound through SDL2_mixer: every voice on a mixer channel with its own volume; pitch by playing a
// resampled copy of the clip (made once per clip and pitch), switched in at the same place in the sound
// when the pitch of a playing voice changes.
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace lm::sdl {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Opens the default output device. False with `error` set when there is none.
    bool Open(std::string& error);
    // The mixer when an output device opens, otherwise the silent backend (the reason is logged).
    static std::unique_ptr<AudioBackend> Create();

    int Play(std::string_view clip, bool loop, float volume, float pitch) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetPitch(int voice, float pitch) override;
    bool HasClip(std::string_view clip) override;
    float ClipLength(std::string_view clip) override;

    // Interleaved 16-bit frames played `pitch` times faster (and higher), by linear interpolation.
    static std::vector<int16_t> Resample(const int16_t* samples, size_t frames, int channels, float pitch);

    static constexpr int kSampleRate = 44100;
    static constexpr int kOutputChannels = 2;
    static constexpr int kFirstChannelCount = 16;
    static constexpr int kMaxChannelCount = 128;

private:
    struct Pitched {
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;  // a view of `samples`
    };
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        std::map<int, Pitched> pitched;  // by pitch in hundredths
        size_t Frames() const { return chunk->alen / (sizeof(int16_t) * kOutputChannels); }
    };
    struct Voice {
        int id = 0;
        int channel = -1;
        std::string clip;
        float pitch = 1;
        bool loop = false;
        uint64_t startedMs = 0;
        double startFrame = 0;            // where in the unpitched clip the current chunk began
        std::vector<int16_t> ownSamples;  // a looping voice restarted mid-way: the loop turned to begin there
        Mix_Chunk* ownChunk = nullptr;
    };

    Clip* Load(std::string_view name);
    Mix_Chunk* ChunkFor(Clip& clip, float pitch, const int16_t** samples);
    int StartChunk(Mix_Chunk* chunk, bool loop, int channel);
    Voice* Find(int id);
    bool Owns(const Voice& voice) const;
    void ReleaseVoice(Voice& voice);
    void ReapFinished();

    bool open = false;
    bool mixerStarted = false;
    int channelCount = 0;
    std::map<std::string, Clip, std::less<>> clips;
    std::set<std::string, std::less<>> missing;
    std::vector<Voice> voices;
    std::vector<int> channelVoice;  // the voice each mixer channel last started
    int nextId = 1;
};

}  // namespace lm::sdl
