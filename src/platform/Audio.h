#pragma once
// Audio playback on channels with volume and pitch. Clips are named by their path under the asset folder
// without extension ("Sounds/Ding", "Voices/Spanish/numero_12"); the backend resolves and caches them.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a clip; returns a voice id (> 0), or 0 when the clip is missing (logged once per clip).
    virtual int Play(std::string_view clip, bool loop, float volume, float pitch) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void SetPitch(int voice, float pitch) = 0;
    virtual bool HasClip(std::string_view clip) = 0;
    virtual float ClipLength(std::string_view clip) = 0;  // seconds; 0 when missing
};

// Plays nothing but keeps time: a clip "plays" for its length on the real clock. Used headless and when
// no audio device exists.
class SilentAudioBackend : public AudioBackend {
public:
    int Play(std::string_view clip, bool loop, float volume, float pitch) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) override;
    void SetVolume(int, float) override {}
    void SetPitch(int, float) override {}
    bool HasClip(std::string_view clip) override;
    float ClipLength(std::string_view clip) override;

    // The file a clip name stands for ("Sounds/Ding" -> ".../Sounds/Ding.ogg"), or empty.
    static std::string ResolveClip(std::string_view clip);
    // Length in seconds read from a WAV or Ogg (Vorbis, Opus) file header; 0 when it cannot be read.
    static float ReadClipLength(const std::string& file);
    static constexpr float kDefaultLength = 1.0f;  // a clip whose length cannot be read

private:
    struct Voice {
        int id;
        double endsAt;
        bool loop;
    };
    std::vector<Voice> voices;
    int nextId = 1;
    std::map<std::string, float, std::less<>> lengths;  // by clip name; -1 when missing
    std::set<std::string, std::less<>> reportedMissing;
};

// One source: a clip, a volume, a pitch and a loop flag, like a speaker placed in the scene.
class AudioChannel {
public:
    explicit AudioChannel(std::string name = "channel") : name(std::move(name)) {}
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    std::string clip;
    bool loop = false;

    void Play();  // plays `clip`, replacing what was playing
    void PlayOneShot(std::string_view oneShotClip, float volumeScale = 1);  // overlaps, keeps `clip`
    void Stop();
    bool IsPlaying() const;
    float Volume() const { return volume; }
    void SetVolume(float v);
    float Pitch() const { return pitch; }
    void SetPitch(float p);
    const std::string& Name() const { return name; }

private:
    std::string name;
    float volume = 1, pitch = 1;
    int voice = 0;
};

class Audio {
public:
    static AudioBackend& Backend();
    static void SetBackend(AudioBackend* backend);  // not owned; null installs the silent backend
};

}  // namespace lm
