/*
 * Keeps time for sounds without a device and routes channel playback to whichever backend is
 * installed. A channel holds at most one voice id from the backend, with 0 meaning none, and
 * passes that id back to stop, query or adjust the sound. The silent backend turns a clip name
 * into a file, reads the length from its header and stores the clock time at which each voice
 * ends. Lengths are cached by clip name, so a file is parsed only on the first request.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace lm {

namespace {

// Builds the value byte by byte, so host byte order and alignment do not matter: 44 AC 00 00 gives
// 44100. The top byte is widened first because a promoted int shifted by 24 could reach the sign
// bit.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint64_t Le64(const unsigned char* p) {
    return Le32(p) | (uint64_t(Le32(p + 4)) << 32);
}

// Walks the chunks up to "data" and divides its size by the byte rate: 352800 bytes at 176400 per
// second is 2 seconds. "fmt " has to come first, or the rate is still 0 and so is the result.
float WavLength(std::ifstream& in) {
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12)) return 0;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return 0;
    uint32_t byteRate = 0;
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return 0;
        uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
            byteRate = Le32(fmt + 8);
            // Skips any format bytes past the 16 already read, plus the pad byte that follows an
            // odd-sized chunk; a size of 18 skips 2.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
        if (!in) return 0;
    }
}

// Ogg: the last page's granule position counts samples at the stream's rate (48 kHz for Opus).
float OggLength(std::ifstream& in) {
    in.seekg(0, std::ios::end);
    std::streamoff fileSize = in.tellg();
    if (fileSize < 64) return 0;
    std::vector<unsigned char> head(static_cast<size_t>(std::min<std::streamoff>(fileSize, 512)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return 0;
    if (std::memcmp(head.data(), "OggS", 4) != 0) return 0;
    double rate = 0, preSkip = 0;
    // The bound keeps the furthest read, bytes i + 12 to i + 15, inside the buffer. In Vorbis the
    // rate follows a 7-byte signature, a 4-byte version and a channel count.
    for (size_t i = 0; i + 16 < head.size(); ++i) {
        if (std::memcmp(&head[i], "\x01vorbis", 7) == 0) {
            rate = Le32(&head[i + 12]);
            break;
        }
        if (std::memcmp(&head[i], "OpusHead", 8) == 0) {
            rate = 48000;
            // Opus decoders discard this many leading samples, so they do not count towards the
            // length.
            preSkip = Le16(&head[i + 10]);
            break;
        }
    }
    if (rate <= 0) return 0;
    // An Ogg page is at most 65307 bytes, so a tail of 65536 reaches back to the header of a final
    // page that ends the file.
    std::streamoff tailSize = std::min<std::streamoff>(fileSize, 65536);
    std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
    in.seekg(fileSize - tailSize);
    if (!in.read(reinterpret_cast<char*>(tail.data()), tailSize)) return 0;
    // Searches backwards so that the first match is the last page. Starting 14 bytes from the end
    // leaves room for the granule field, and testing before the decrement lets index 0 be visited
    // without wrapping.
    for (size_t i = tail.size() >= 14 ? tail.size() - 14 : 0; i-- > 0;) {
        if (std::memcmp(&tail[i], "OggS", 4) == 0) {
            uint64_t granule = Le64(&tail[i + 6]);
            if (granule == ~uint64_t(0)) continue;  // a page with no finished packet
            // For Opus, a granule of 96312 with a pre-skip of 312 gives 96000 / 48000 = 2 seconds.
            return static_cast<float>(std::max(0.0, (static_cast<double>(granule) - preSkip) / rate));
        }
    }
    return 0;
}

struct AudioState {
    SilentAudioBackend silent;
    AudioBackend* backend = nullptr;
};

// Allocated on first use and never freed, so a channel destroyed during static teardown can still
// reach a backend.
AudioState& State() {
    static AudioState* state = new AudioState();
    return *state;
}

}  // namespace

// ---- SilentAudioBackend --------------------------------------------------------------------------

std::string SilentAudioBackend::ResolveClip(std::string_view clip) {
    // The order sets precedence: with both Ding.ogg and Ding.wav present, the Ogg file wins.
    for (const char* ext : {".ogg", ".wav", ".mp3", ".opus"}) {
        std::string path = Paths::FindAsset(std::string(clip) + ext);
        if (!path.empty()) return path;
    }
    return Paths::FindAsset(clip);  // a name that carries its extension
}

float SilentAudioBackend::ReadClipLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    float length = WavLength(in);
    if (length > 0) return length;
    // The failed WAV attempt may have left error flags set, and seekg does nothing until they are
    // cleared.
    in.clear();
    in.seekg(0);
    return OggLength(in);
}

// Caches misses as -1 too, so a missing clip is not searched for again, even if its file appears
// later. A file that exists but cannot be measured counts as 1 second, which keeps HasClip true
// for it.
float SilentAudioBackend::ClipLength(std::string_view clip) {
    auto it = lengths.find(clip);
    if (it == lengths.end()) {
        std::string file = ResolveClip(clip);
        float length = -1;
        if (!file.empty()) {
            length = ReadClipLength(file);
            if (length <= 0) length = kDefaultLength;
        }
        it = lengths.emplace(std::string(clip), length).first;
    }
    return it->second < 0 ? 0 : it->second;
}

bool SilentAudioBackend::HasClip(std::string_view clip) {
    return ClipLength(clip) > 0;
}

int SilentAudioBackend::Play(std::string_view clip, bool loop, float /*volume*/, float pitch) {
    float length = ClipLength(clip);
    if (length <= 0) {
        if (reportedMissing.insert(std::string(clip)).second)
            Log::Warning("Sound clip \"", clip, "\" not found");
        return 0;
    }
    double now = Time::RealtimeSinceStartup();
    // Ended voices are dropped at each new start, which keeps the list short; loops stay until
    // Stop removes them.
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [now](const Voice& v) { return !v.loop && v.endsAt <= now; }),
                 voices.end());
    // The floor prevents division by zero or a negative pitch. A 2-second clip at pitch 0.5 lasts
    // 4 seconds.
    float speed = pitch > 0.01f ? pitch : 0.01f;
    voices.push_back({nextId, now + length / speed, loop});
    return nextId++;
}

void SilentAudioBackend::Stop(int voice) {
    voices.erase(
        std::remove_if(voices.begin(), voices.end(), [voice](const Voice& v) { return v.id == voice; }),
        voices.end());
}

bool SilentAudioBackend::IsPlaying(int voice) {
    // An id that was stopped or already dropped is not found and counts as not playing.
    for (auto& v : voices)
        if (v.id == voice) return v.loop || Time::RealtimeSinceStartup() < v.endsAt;
    return false;
}

// ---- AudioChannel --------------------------------------------------------------------------------

AudioChannel::~AudioChannel() {
    Stop();
}

void AudioChannel::Play() {
    AudioBackend& backend = Audio::Backend();
    // Stopping comes before the empty-clip check, so Play() with no clip still silences the
    // channel.
    if (voice) backend.Stop(voice);
    voice = 0;
    if (clip.empty()) return;
    Trace::Emit("sound", {{"channel", name}, {"clip", clip}, {"loop", loop}, {"volume", volume}});
    voice = backend.Play(clip, loop, volume, pitch);
}

// The voice id is not kept, so Stop, IsPlaying and later volume or pitch changes do not affect a
// one-shot. A volume of 0.5 scaled by 3 is clamped to 1.
void AudioChannel::PlayOneShot(std::string_view oneShotClip, float volumeScale) {
    if (oneShotClip.empty()) return;
    float v = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    Trace::Emit("sound",
                {{"channel", name}, {"clip", std::string(oneShotClip)}, {"oneShot", true}, {"volume", v}});
    Audio::Backend().Play(oneShotClip, false, v, pitch);
}

void AudioChannel::Stop() {
    if (voice) Audio::Backend().Stop(voice);
    voice = 0;
}

bool AudioChannel::IsPlaying() const {
    return voice != 0 && Audio::Backend().IsPlaying(voice);
}

void AudioChannel::SetVolume(float v) {
    // The clamped value is kept for later plays and also applied to the current voice, if there is
    // one.
    volume = std::clamp(v, 0.0f, 1.0f);
    if (voice) Audio::Backend().SetVolume(voice, volume);
}

void AudioChannel::SetPitch(float p) {
    pitch = std::clamp(p, 0.1f, 4.0f);
    if (voice) Audio::Backend().SetPitch(voice, pitch);
}

// ---- Audio ---------------------------------------------------------------------------------------

AudioBackend& Audio::Backend() {
    AudioState& st = State();
    return st.backend ? *st.backend : st.silent;
}

void Audio::SetBackend(AudioBackend* backend) {
    // The backend must outlive its use here, including by channel destructors. Voice ids belong to
    // the backend that issued them, so stop channels before swapping.
    State().backend = backend;
}

}  // namespace lm
