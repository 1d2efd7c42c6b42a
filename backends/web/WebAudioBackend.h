#pragma once
// Sound through the browser's Web Audio. The page unlocks audio on the first touch, as browsers
// require; until then clips keep time silently, like the silent backend. Clip lengths come from the
// site's clip table and a voice ends by the game's own clock, so timing never waits on a download and
// runs the same whether or not anything is heard.
#include <map>
#include <string_view>

#include "platform/Audio.h"

namespace lm::web {

class WebAudioBackend : public AudioBackend {
public:
    int Play(std::string_view clip, bool loop, float volume, float pitch) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetPitch(int voice, float pitch) override;
    bool HasClip(std::string_view clip) override;
    float ClipLength(std::string_view clip) override;

private:
    struct Voice {
        double startedAt;  // real seconds since start-up, by the game's clock
        float length;
        float pitch;
        bool loop;
    };
    std::map<int, Voice> voices;
};

}  // namespace lm::web
