/*
 * Plays named clips on SDL2_mixer channels and identifies each started sound by a voice id, with 0
 * meaning that nothing started. Play caches the clip, picks a chunk resampled for the pitch and
 * starts it on a free channel. Channels are reused, so channelVoice records which voice started
 * last on each, and later calls check it before touching a channel. Chunks built here only point
 * into sample buffers, which must outlive playback.
 */
#include "backends/sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace lm::sdl {

namespace {

// Clamping and rounding to hundredths gives keys from 10 to 400: 1.234 becomes 123. Pitches with
// the same key share one resampled copy, and SetPitch treats them as equal.
int PitchKey(float pitch) {
    return int(std::lround(std::clamp(pitch, 0.1f, 4.f) * 100));
}
// Half volume gives 64 of 128. The clamp also keeps out negative values, which Mix_Volume takes as
// a query.
int MixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioBackend> SdlAudioBackend::Create() {
    auto mixer = std::make_unique<SdlAudioBackend>();
    std::string error;
    if (mixer->Open(error)) return mixer;
    Log::Warning("No audio device (", error, "): the game plays silently");
    return std::make_unique<SilentAudioBackend>();
}

// Calling it again after success changes nothing. On failure whatever was begun is shut down and
// mixerStarted cleared, so the destructor does not quit it twice.
bool SdlAudioBackend::Open(std::string& error) {
    if (open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    mixerStarted = true;
    // No format changes allowed: SDL converts behind the mixer, so every chunk is 16-bit stereo.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, kOutputChannels, 1024, nullptr, 0) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerStarted = false;
        return false;
    }
    channelCount = Mix_AllocateChannels(kFirstChannelCount);
    channelVoice.assign(channelCount, 0);
    open = true;
    return true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open) Mix_HaltChannel(-1);
    // Voices go before clips, because a chunk made by SetPitch may point into a clip's samples.
    for (Voice& v : voices)
        ReleaseVoice(v);
    for (auto& [name, clip] : clips) {
        for (auto& [key, pitched] : clip.pitched)
            Mix_FreeChunk(pitched.chunk);
        Mix_FreeChunk(clip.chunk);
    }
    if (open) Mix_CloseAudio();
    if (mixerStarted) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Output frame i blends the two source frames around i * pitch: at pitch 1.5, frame 1 lies halfway
// between source frames 1 and 2. Ten frames at pitch 2 become five. Empty input yields no frames,
// so frames - 1 is not reached with zero.
std::vector<int16_t> SdlAudioBackend::Resample(const int16_t* samples, size_t frames, int channels,
                                               float pitch) {
    pitch = std::clamp(pitch, 0.1f, 4.f);
    const size_t outFrames = frames == 0 ? 0 : std::max<size_t>(1, size_t(double(frames) / pitch));
    std::vector<int16_t> out(outFrames * channels);
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = double(i) * pitch;
        const size_t i0 = std::min(size_t(at), frames - 1), i1 = std::min(i0 + 1, frames - 1);
        const double t = at - double(i0);
        for (int c = 0; c < channels; ++c) {
            const double v = samples[i0 * channels + c] * (1 - t) + samples[i1 * channels + c] * t;
            out[i * channels + c] = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

// A name that fails goes into missing, so it is tried and logged once. Returned pointers stay
// valid as the map grows.
SdlAudioBackend::Clip* SdlAudioBackend::Load(std::string_view name) {
    if (auto it = clips.find(name); it != clips.end()) return &it->second;
    if (missing.count(name)) return nullptr;
    const std::string file = SilentAudioBackend::ResolveClip(name);
    Mix_Chunk* chunk = file.empty() ? nullptr : Mix_LoadWAV(file.c_str());
    if (!chunk || chunk->alen == 0) {
        if (chunk) Mix_FreeChunk(chunk);
        missing.emplace(name);
        if (file.empty()) {
            Log::Warning("Sound clip \"", name, "\" not found");
        } else {
            Log::Warning("Sound clip \"", name, "\" unreadable: ", file, " (", Mix_GetError(), ")");
        }
        return nullptr;
    }
    Clip& clip = clips[std::string(name)];
    clip.chunk = chunk;
    return &clip;
}

Mix_Chunk* SdlAudioBackend::ChunkFor(Clip& clip, float pitch, const int16_t** samples) {
    const int key = PitchKey(pitch);
    if (key == 100) {
        if (samples) *samples = reinterpret_cast<const int16_t*>(clip.chunk->abuf);
        return clip.chunk;
    }
    auto it = clip.pitched.find(key);
    if (it == clip.pitched.end()) {
        Pitched made;
        made.samples = Resample(reinterpret_cast<const int16_t*>(clip.chunk->abuf), clip.Frames(),
                                kOutputChannels, key / 100.f);
        made.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(made.samples.data()),
                                       Uint32(made.samples.size() * sizeof(int16_t)));
        // Moving the vector keeps its buffer, so the chunk built on made.samples stays valid
        // inside the map.
        it = clip.pitched.emplace(key, std::move(made)).first;
    }
    if (samples) *samples = it->second.samples.data();
    return it->second.chunk;
}

// Channel -1 asks for any free channel and may grow the pool from 16 to 32, 64 and 128; a given
// channel is tried just once. The result is negative on failure.
int SdlAudioBackend::StartChunk(Mix_Chunk* chunk, bool loop, int channel) {
    int started = Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    while (started < 0 && channel < 0 && channelCount < kMaxChannelCount) {
        // Every channel busy: open more rather than cut a sound short.
        channelCount = Mix_AllocateChannels(std::min(channelCount * 2, kMaxChannelCount));
        channelVoice.resize(channelCount, 0);
        started = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    return started;
}

int SdlAudioBackend::Play(std::string_view name, bool loop, float volume, float pitch) {
    if (!open) return 0;
    Clip* clip = Load(name);
    if (!clip) return 0;
    ReapFinished();
    Mix_Chunk* chunk = ChunkFor(*clip, pitch, nullptr);
    const int channel = StartChunk(chunk, loop, -1);
    if (channel < 0) {
        Log::Warning("Sound clip \"", name, "\" not played: ", Mix_GetError());
        return 0;
    }
    Mix_Volume(channel, MixVolume(volume));
    Voice voice;
    voice.id = nextId++;
    voice.channel = channel;
    voice.clip = std::string(name);
    voice.pitch = PitchKey(pitch) / 100.f;
    voice.loop = loop;
    voice.startedMs = SDL_GetTicks64();
    // Recorded before the loop below, so an earlier voice of this channel no longer owns it and
    // ReleaseVoice cannot halt the sound just started.
    channelVoice[channel] = voice.id;
    // Whatever voice had this channel before has finished.
    for (Voice& v : voices) {
        if (v.channel == channel) ReleaseVoice(v);
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return v.channel < 0; }),
                 voices.end());
    voices.push_back(std::move(voice));
    return voices.back().id;
}

SdlAudioBackend::Voice* SdlAudioBackend::Find(int id) {
    for (Voice& v : voices) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

// A voice entry can outlast its hold on a channel: once Play starts another voice there, the ids
// differ and the old one must leave the channel alone.
bool SdlAudioBackend::Owns(const Voice& voice) const {
    return voice.channel >= 0 && voice.channel < int(channelVoice.size()) &&
           channelVoice[voice.channel] == voice.id;
}

// Halts the channel only for a voice with its own chunk, which the mixer must stop reading before
// it is freed. On a shared chunk the sound would play on, so Stop halts it first. Channel -1 marks
// the entry for removal by the next erase.
void SdlAudioBackend::ReleaseVoice(Voice& voice) {
    if (voice.ownChunk) {
        if (Owns(voice)) Mix_HaltChannel(voice.channel);
        Mix_FreeChunk(voice.ownChunk);
        voice.ownChunk = nullptr;
    }
    voice.ownSamples.clear();
    voice.channel = -1;
}

void SdlAudioBackend::ReapFinished() {
    for (Voice& v : voices) {
        if (!Owns(v) || !Mix_Playing(v.channel)) ReleaseVoice(v);
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return v.channel < 0; }),
                 voices.end());
}

void SdlAudioBackend::Stop(int id) {
    Voice* v = Find(id);
    if (!v) return;
    if (Owns(*v)) Mix_HaltChannel(v->channel);
    ReleaseVoice(*v);
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& x) { return x.channel < 0; }),
                 voices.end());
}

bool SdlAudioBackend::IsPlaying(int id) {
    const Voice* v = Find(id);
    return v && Owns(*v) && Mix_Playing(v->channel);
}

void SdlAudioBackend::SetVolume(int id, float volume) {
    if (const Voice* v = Find(id); v && Owns(*v)) Mix_Volume(v->channel, MixVolume(volume));
}

void SdlAudioBackend::SetPitch(int id, float pitch) {
    Voice* v = Find(id);
    if (!v || PitchKey(pitch) == PitchKey(v->pitch)) return;
    if (!Owns(*v) || !Mix_Playing(v->channel)) return;
    Clip* clip = Load(v->clip);
    if (!clip) return;
    const uint64_t now = SDL_GetTicks64();
    const double frames = double(clip->Frames());
    // The position counts frames of the unpitched clip, so it carries over from one pitch to the
    // next. From frame 0, 500 ms at pitch 2 reaches 44100; dividing by a new pitch of 0.5 gives
    // frame 88200 of the new chunk.
    double at = v->startFrame + double(now - v->startedMs) / 1000.0 * kSampleRate * v->pitch;
    if (v->loop) {
        at = std::fmod(at, frames);
    } else if (at >= frames) {
        return;  // ends this very moment
    }
    const float newPitch = PitchKey(pitch) / 100.f;
    const int16_t* samples = nullptr;
    Mix_Chunk* full = ChunkFor(*clip, newPitch, &samples);
    const size_t pitchedFrames = full->alen / (sizeof(int16_t) * kOutputChannels);
    const size_t from = std::min(size_t(at / newPitch), pitchedFrames - 1);

    const int channel = v->channel;
    const int volume = Mix_Volume(channel, -1);
    // The mixer may still be reading the old chunk and ownSamples, so the channel stops before
    // either is released.
    Mix_HaltChannel(channel);
    if (v->ownChunk) Mix_FreeChunk(v->ownChunk);
    v->ownChunk = nullptr;
    v->ownSamples.clear();
    const int16_t* begin = samples + from * kOutputChannels;
    const size_t count = (pitchedFrames - from) * kOutputChannels;
    if (v->loop) {
        // The loop turned to begin where the sound is now, so it goes on round without a seam.
        v->ownSamples.assign(begin, begin + count);
        // With five frames and from = 3, the order becomes 3, 4, 0, 1, 2.
        v->ownSamples.insert(v->ownSamples.end(), samples, begin);
        v->ownChunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v->ownSamples.data()),
                                        Uint32(v->ownSamples.size() * sizeof(int16_t)));
    } else {
        // Nothing is copied: the chunk points into cached samples, which the clip keeps until the
        // backend is destroyed.
        v->ownChunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(begin)),
                                        Uint32(count * sizeof(int16_t)));
    }
    if (!v->ownChunk || StartChunk(v->ownChunk, v->loop, channel) < 0) {
        Log::Warning("Sound clip \"", v->clip, "\" could not change pitch: ", Mix_GetError());
        // The channel is already halted, so the sound ends here; the entry stays until a later
        // erase, and IsPlaying is false for it.
        ReleaseVoice(*v);
        return;
    }
    Mix_Volume(channel, volume);
    v->pitch = newPitch;
    v->startFrame = at;
    v->startedMs = now;
}

bool SdlAudioBackend::HasClip(std::string_view clip) {
    return !SilentAudioBackend::ResolveClip(clip).empty();
}

// Seconds at pitch 1, so 88200 frames give 2. The first call loads the clip.
float SdlAudioBackend::ClipLength(std::string_view name) {
    if (!open) return 0;
    const Clip* clip = Load(name);
    return clip ? float(clip->Frames()) / kSampleRate : 0;
}

}  // namespace lm::sdl
