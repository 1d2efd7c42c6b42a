#pragma once
// Machine-readable trace of what the game does (JSON Lines), written by the headless front end.
// Game code emits events; when no sink is installed an emit costs one branch.
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace lm {

class Trace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    static bool Enabled();
    // `ev` names the event kind ("scene", "http", "log", "analytics", "sound", "pref", "script", ...);
    // the sink adds the virtual time "t" and the "frame" number.
    static void Emit(std::string_view ev, nlohmann::json fields = nlohmann::json::object());
    static void SetSink(Sink sink);
    static void ClearSink();
};

}  // namespace lm
