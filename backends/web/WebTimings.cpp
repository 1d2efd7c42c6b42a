#include "backends/web/WebTimings.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "platform/Scene.h"

// The body is JavaScript, kept as written.
// clang-format off
EM_JS(void, lumora_js_publish_timings, (const char* json),
      { window.lumoraTimings = JSON.parse(UTF8ToString(json)); });
// Keeps what the page drew in this frame beside its time, for the benchmark's look at slow frames.
EM_JS(void, lumora_js_note_match_frame, (double totalMs, double gameMs, double still, const char* changed),
      { LumoraPage.noteMatchFrame(totalMs, gameMs, still, UTF8ToString(changed)); });
// clang-format on

namespace lm::web {

namespace {

// A command in a few words: what it is, where, how opaque.
std::string Describe(const DrawCmd& cmd) {
    static const char* const kinds[] = {"shape", "picture", "text", "clip", "unclip"};
    nlohmann::json out = {{"kind", kinds[int(cmd.type)]},
                          {"at", {cmd.transform.tx, cmd.transform.ty}},
                          {"size", {cmd.size.x, cmd.size.y}},
                          {"opacity", cmd.opacity},
                          {"alpha", cmd.color.a}};
    if (!cmd.picture.empty()) out["picture"] = cmd.picture;
    if (!cmd.lines.empty()) out["text"] = cmd.lines.front().text;
    return out.dump();
}

bool IslandScreen(const std::string& name) {
    return name == "Isla1_3D" || name == "Isla2" || name == "Isla3";
}

}  // namespace

void WebTimings::FrameDrawn(double beganMs, double listMs, double endedMs, double now, double damagedShare,
                            size_t stillCommands, const DrawCmd* firstChanged) {
    bool changed =
        MatchFrame(endedMs - beganMs, listMs - beganMs, now, damagedShare, stillCommands, firstChanged);
    if (firstIslandMs < 0 && IslandScreen(SceneManager::Get().ActiveName())) {
        firstIslandMs = endedMs;
        changed = true;
    }
    if (changed) Publish();
}

// Frames count from the first called ball to the end of the match, as a player sees it running.
bool WebTimings::MatchFrame(double tookMs, double gameMs, double now, double damagedShare,
                            size_t stillCommands, const DrawCmd* firstChanged) {
    Scene* active = SceneManager::Get().Active();
    GameManager* gm = active ? active->GetController<GameManager>() : nullptr;
    if (!gm || gm->numerosUsadosBolas.empty()) {
        timedMatch = nullptr;  // between matches: the next match screen is a new match
        return false;
    }
    if (gm != timedMatch) {
        timedMatch = gm;
        matches.push_back({});
        matches.back().cards = gm->CartonesEnJuego();
        matches.back().startedAt = now;
    }
    Match& match = matches.back();
    if (match.ended) return false;
    if (gm->GetGameEnded()) {
        match.ended = true;
        return true;
    }
    ++match.frames;
    lumora_js_note_match_frame(tookMs, gameMs, double(stillCommands),
                               firstChanged ? Describe(*firstChanged).c_str() : "");
    match.totalMs += tookMs;
    match.gameMs += gameMs;
    match.damagedShare += damagedShare;
    if (damagedShare >= 1) ++match.wholeFrames;
    if (tookMs > 16) ++match.slowFrames;
    if (tookMs > match.worstMs) {
        match.worstMs = tookMs;
        match.worstAtSeconds = now - match.startedAt;
        match.worstDamagedShare = damagedShare;
    }
    // Published about once a second while it runs, so a reader sees it progress.
    return match.frames % 60 == 0;
}

std::string WebTimings::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Match& m : matches)
        list.push_back({{"cards", m.cards},
                        {"frames", m.frames},
                        {"meanMs", m.frames ? m.totalMs / double(m.frames) : 0.0},
                        {"gameMeanMs", m.frames ? m.gameMs / double(m.frames) : 0.0},
                        {"worstMs", m.worstMs},
                        {"worstAtSeconds", m.worstAtSeconds},
                        {"meanDamagedShare", m.frames ? m.damagedShare / double(m.frames) : 0.0},
                        {"worstDamagedShare", m.worstDamagedShare},
                        {"wholeFrames", m.wholeFrames},
                        {"slowFrames", m.slowFrames},
                        {"ended", m.ended}});
    nlohmann::json out = {{"matches", list}};
    out["firstIslandMs"] = firstIslandMs >= 0 ? nlohmann::json(firstIslandMs) : nlohmann::json(nullptr);
    return out.dump();
}

void WebTimings::Publish() const {
    lumora_js_publish_timings(ToJson().c_str());
}

}  // namespace lm::web
