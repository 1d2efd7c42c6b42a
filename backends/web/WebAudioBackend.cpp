/*
 * Plays clips through the page and keeps a clock entry for each voice it starts. Play records
 * start time, length and pitch under the page's voice number, and IsPlaying judges from these
 * alone whether the voice has ended. A clip that has run out keeps its entry until IsPlaying or
 * Stop is called for it.
 */
#include "backends/web/WebAudioBackend.h"

#include <emscripten.h>

#include <string>

#include "platform/Log.h"
#include "platform/Time.h"

// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(int, lumora_js_audio_play, (const char* clip, int loop, float volume, float pitch),
      { return LumoraAudio.play(UTF8ToString(clip), !!loop, volume, pitch); });
EM_JS(void, lumora_js_audio_stop, (int voice), { LumoraAudio.stop(voice); });
EM_JS(void, lumora_js_audio_volume, (int voice, float volume), { LumoraAudio.setVolume(voice, volume); });
EM_JS(void, lumora_js_audio_pitch, (int voice, float pitch), { LumoraAudio.setPitch(voice, pitch); });
EM_JS(float, lumora_js_audio_length, (const char* clip), { return LumoraAudio.length(UTF8ToString(clip)); });
// clang-format on

namespace lm::web {

int WebAudioBackend::Play(std::string_view clip, bool loop, float volume, float pitch) {
    const std::string name(clip);
    const float length = ClipLength(clip);
    // An unknown clip has no length and is not sent to the page; 0 doubles as the "no voice"
    // result.
    const int voice = length > 0 ? lumora_js_audio_play(name.c_str(), loop ? 1 : 0, volume, pitch) : 0;
    if (voice == 0) {
        Log::Warning("sound: no clip ", name);
        return 0;
    }
    // The clock multiplies by the pitch, so a stored 0 would keep the voice playing forever.
    voices[voice] = {Time::RealtimeSinceStartup(), length, pitch > 0 ? pitch : 1, loop};
    return voice;
}

void WebAudioBackend::Stop(int voice) {
    voices.erase(voice);
    lumora_js_audio_stop(voice);
}

bool WebAudioBackend::IsPlaying(int voice) {
    auto it = voices.find(voice);
    if (it == voices.end()) return false;
    const Voice& v = it->second;
    // Pitch shortens the run: a 3 second clip at pitch 1.5 ends after 2 seconds, as 2 * 1.5 is no
    // longer below 3.
    if (v.loop || (Time::RealtimeSinceStartup() - v.startedAt) * v.pitch < v.length) return true;
    voices.erase(it);
    lumora_js_audio_stop(voice);  // the page lets go of it too
    return false;
}

void WebAudioBackend::SetVolume(int voice, float volume) {
    lumora_js_audio_volume(voice, volume);
}

void WebAudioBackend::SetPitch(int voice, float pitch) {
    // A pitch of zero or less leaves the clock at its last rate, though the page still receives
    // the value.
    if (auto it = voices.find(voice); it != voices.end() && pitch > 0) it->second.pitch = pitch;
    lumora_js_audio_pitch(voice, pitch);
}

bool WebAudioBackend::HasClip(std::string_view clip) {
    return ClipLength(clip) > 0;
}

float WebAudioBackend::ClipLength(std::string_view clip) {
    // A string_view need not end in a zero, which the page's UTF8ToString looks for.
    const std::string name(clip);
    return lumora_js_audio_length(name.c_str());
}

}  // namespace lm::web
