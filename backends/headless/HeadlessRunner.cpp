/*
 * Plays a parsed script against the engine one command at a time, or just runs frames until the
 * game quits. Run hands each command to Execute, which picks a handler; a handler does its work
 * through the engine's singletons and reports trouble through Fail, whose stored status Run then
 * returns. Handlers that act on the game end with Frame, while the expect, dump, set-pref and
 * screenshot ones leave the clock alone. Frame settles the network, steps the engine and latches
 * the quit flag that the loops test. Begin has to come before the first frame of a run, and
 * Preflight is meant to be called before Run.
 */
#include "backends/headless/HeadlessRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "backends/headless/ExitStatus.h"
#include "backends/headless/TreeDump.h"
#include "platform/CurlHttpClient.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Trace.h"

namespace lm::headless {

namespace {

// Keeps the stored type in the JSON, so an int 5 comes out as 5 and a string as "5". Whatever is
// neither int nor float is taken as a string, and std::get throws if that does not hold.
nlohmann::json PrefValueJson(const PreferenceStore::Value& value) {
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) return *f;
    return std::get<std::string>(value);
}

const char* PrefTypeName(const PreferenceStore::Value& value) {
    if (std::holds_alternative<int>(value)) return "int";
    if (std::holds_alternative<float>(value)) return "float";
    return "string";
}

// Goes through the JSON writer so that quotes, newlines and tabs inside a name show up escaped and
// a message stays on one line.
std::string Quote(std::string_view s) {
    return nlohmann::json(std::string(s)).dump();
}

// Puts the type before the value, since a mismatch may lie in the type alone: int 5 and string "5"
// read differently.
std::string Describe(const PreferenceStore::Value& value) {
    return std::string(PrefTypeName(value)) + " " + PrefValueJson(value).dump();
}

// The stored type decides how the expected text is read. The whole text must parse, so "1.0" does
// not match a stored int 1, while "007" matches 7. Empty or out-of-range text counts as unequal
// rather than as an error.
bool PrefEquals(const PreferenceStore::Value& stored, const std::string& expected) {
    const char* end = expected.data() + expected.size();
    if (auto* i = std::get_if<int>(&stored)) {
        int v = 0;
        auto [ptr, ec] = std::from_chars(expected.data(), end, v);
        return ec == std::errc() && ptr == end && v == *i;
    }
    if (auto* f = std::get_if<float>(&stored)) {
        float v = 0;
        auto [ptr, ec] = std::from_chars(expected.data(), end, v);
        // The tolerance is relative above magnitude 1 and absolute below it: a stored 200 accepts
        // a difference of about 0.0002, a stored 0.5 one of 0.000001. Without it a decimal text
        // could miss a value that was computed.
        return ec == std::errc() && ptr == end && std::fabs(v - *f) <= 1e-6f * std::max(1.f, std::fabs(*f));
    }
    return std::get<std::string>(stored) == expected;
}

// Tries the path as relative first, so a child that shares the root's name wins over the root
// itself. A null root simply finds nothing, which lets callers pass an overlay that may not exist.
Node* FindUnder(Node* root, std::string_view path) {
    if (!root) return nullptr;
    if (Node* n = root->Find(path)) return n;
    // Paths may also start with the root's own name ("Demo/Panel/Label").
    if (path == root->name) return root;
    // The length test comes first because it keeps the index of the slash inside the path. With a
    // root "Demo", "Demo/Panel/Label" is searched as "Panel/Label", while "Demolition/X" fails
    // because its fifth character is no slash.
    if (path.size() > root->name.size() && path.substr(0, root->name.size()) == root->name &&
        path[root->name.size()] == '/')
        return root->Find(path.substr(root->name.size() + 1));
    return nullptr;
}

}  // namespace

HeadlessRunner::HeadlessRunner(HeadlessOptions opts) : options(std::move(opts)) {
    // Written as a negated comparison so that NaN is replaced too, along with zero and negatives.
    // Wait and UntilScene divide by this value.
    if (!(options.dt > 0)) options.dt = 1.0 / 60;
}

void HeadlessRunner::Begin() {
    // Takes over a quit that was requested before the run, in which case no frame is run at all.
    quit = Engine::Get().QuitRequested();
}

// Stops at the first screenshot line that cannot work, so a long script does not fail halfway for
// a reason known at the start. It only fills in the message and leaves printing to the caller.
int HeadlessRunner::Preflight(const Script& script, std::string& message) const {
    for (const auto& cmd : script.commands) {
        if (cmd.kind != ScriptCommand::Kind::Screenshot) continue;
        std::string where = options.scriptName + ":" + std::to_string(cmd.line) + ": ";
        if (options.screenshotDir.empty()) {
            message = where + "screenshot needs a folder: run with --screenshots DIR";
            return kExitUsage;
        }
        if (!options.renderer) {
            message = where +
                      "screenshot cannot be taken: no off-screen renderer is available in this build or run";
            return kExitRuntime;
        }
    }
    return kExitOk;
}

std::string HeadlessRunner::ActiveName() const {
    return SceneManager::Get().ActiveName();
}

// Hands finished transfers to the game and blocks in real time until none is left or the wait
// limit passes. The limit is counted afresh on each call, so a transfer that hangs can hold up
// every following frame for the full time.
void HeadlessRunner::SettleNetwork() {
    HttpClient& http = HttpClient::Get();
    if (http.InFlight() == 0) return;
    auto* curl = dynamic_cast<CurlHttpClient*>(&http);
    auto start = std::chrono::steady_clock::now();
    // Replies are handed over here, before the frame, so the game sees them in the frame that follows
    // however long the transfer took; the virtual clock stands still meanwhile.
    for (;;) {
        http.Poll();
        // Read again after each Poll, so a transfer started while a reply is being handled is
        // waited for as well, within the same limit.
        if (http.InFlight() == 0) return;
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited > options.networkWaitSeconds) break;
        // The curl client can sleep until something completes, for at most 0.25 s or whatever is
        // left of the limit. Other clients are polled about once a millisecond.
        if (curl)
            curl->WaitForCompletion(std::min(0.25, options.networkWaitSeconds - waited));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Log::Warning("headless: ", http.InFlight(), " transfer(s) still in flight after ",
                 options.networkWaitSeconds, " s; the virtual clock goes on");
}

// The order matters: replies have to be in before the engine steps, and the quit request is read
// after the step that may have raised it.
void HeadlessRunner::Frame() {
    SettleNetwork();
    Engine::Get().Frame(options.dt);
    if (Engine::Get().QuitRequested()) quit = true;
}

// Stops early when the game quits but still reports success. Run notices the quit before the next
// command, so quitting during a script's last line is not a failure.
bool HeadlessRunner::AdvanceFrames(int64_t count) {
    for (int64_t i = 0; i < count && !quit; ++i)
        Frame();
    return true;
}

int HeadlessRunner::Run(const Script& script) {
    Begin();
    for (const auto& cmd : script.commands) {
        // Tested before each command and not after the last one: a script may end by making the
        // game quit, but no line may follow that.
        if (quit) {
            Fail(cmd, "the game quit before this line was reached", kExitExpectationFailed);
            return failStatus;
        }
        Trace::Emit("script", {{"line", cmd.line}, {"cmd", CommandName(cmd.kind)}, {"text", cmd.text}});
        if (!Execute(cmd)) return failStatus;
    }
    Trace::Emit("script", {{"end", true}, {"status", 0}});
    return kExitOk;
}

int HeadlessRunner::RunUntilQuit(int64_t maxFrames) {
    Begin();
    // A negative limit means no limit, and 0 runs no frame. Quitting and reaching the limit both
    // return kExitOk.
    for (int64_t n = 0; !quit && (maxFrames < 0 || n < maxFrames); ++n) {
        Frame();
        if (!options.stuck) continue;
        // Also asked after the frame in which the game quit, so a reason given there wins over a
        // normal end. There is no script line to blame, hence the reporting here instead of
        // through Fail.
        if (std::string reason = options.stuck(); !reason.empty()) {
            failure = reason;
            Trace::Emit("run", {{"stuck", reason}, {"status", static_cast<int>(kExitRuntime)}});
            std::fprintf(stderr, "lumora: %s\n", reason.c_str());
            return kExitRuntime;
        }
    }
    return kExitOk;
}

// Returns false in every case so that a handler can write `return Fail(...)`. The trace gets the
// bare message with the line as a field of its own, while the stored and printed text carries the
// "script:7: " prefix.
bool HeadlessRunner::Fail(const ScriptCommand& cmd, std::string message, int status) {
    failStatus = status;
    failure = options.scriptName + ":" + std::to_string(cmd.line) + ": " + message;
    Trace::Emit(
        "script",
        {{"line", cmd.line}, {"cmd", CommandName(cmd.kind)}, {"failed", message}, {"status", status}});
    std::fprintf(stderr, "lumora: %s\n", failure.c_str());
    return false;
}

bool HeadlessRunner::Execute(const ScriptCommand& cmd) {
    using K = ScriptCommand::Kind;
    switch (cmd.kind) {
        case K::Wait:
            return Wait(cmd);
        case K::Frames:
            return AdvanceFrames(cmd.frames);
        case K::UntilScene:
            return UntilScene(cmd);
        case K::LoadScene:
            return LoadScene(cmd);
        case K::Tap:
            return Tap(cmd);
        case K::Type:
            return Type(cmd);
        case K::Key:
            return PressKey(cmd);
        case K::ExpectText:
            return ExpectText(cmd);
        case K::ExpectScene:
            return ExpectScene(cmd);
        case K::ExpectPref:
            return ExpectPref(cmd);
        case K::SetPref:
            return SetPref(cmd);
        case K::DumpTree:
            return DumpTreeStep(cmd);
        case K::DumpPrefs:
            return DumpPrefs();
        case K::Screenshot:
            return Screenshot(cmd);
    }
    // Reached only by a kind that has no case above; a new command needs its case here as well as
    // in the parser.
    return Fail(cmd, "unknown command", kExitUsage);
}

// Half a second at 1/60 s a frame is 30 frames. Should the division give 30.0000000001, the small
// subtraction keeps ceil from adding a 31st. Zero seconds runs no frame.
bool HeadlessRunner::Wait(const ScriptCommand& cmd) {
    // The frames whose steps add up to the time asked, allowing for rounding in the division.
    return AdvanceFrames(static_cast<int64_t>(std::ceil(cmd.seconds / options.dt - 1e-9)));
}

bool HeadlessRunner::UntilScene(const ScriptCommand& cmd) {
    int64_t limit = static_cast<int64_t>(std::ceil(cmd.seconds / options.dt - 1e-9));
    // The name is compared before the limit, so a screen that is already active costs no frame and
    // one reached on the very last frame still counts. The default 30 s allows 1800 frames at 1/60
    // s.
    for (int64_t n = 0; ActiveName() != cmd.path; ++n) {
        if (n >= limit || quit) {
            std::string seconds = nlohmann::json(cmd.seconds).dump();
            return Fail(
                cmd,
                "until-scene " + cmd.path + ": still on " + Quote(ActiveName()) + " after " + seconds + " s",
                kExitExpectationFailed);
        }
        Frame();
    }
    return true;
}

bool HeadlessRunner::LoadScene(const ScriptCommand& cmd) {
    // Checked first so that a misspelt name fails on this line with a clear message. Which screen
    // is active after the frame is left to expect-scene.
    if (!SceneManager::Get().IsRegistered(cmd.path))
        return Fail(cmd, "load-scene: no screen is registered as " + Quote(cmd.path), kExitExpectationFailed);
    SceneManager::Get().Load(cmd.path);
    Frame();
    return true;
}

// The active screen is searched before the overlay, so where both hold the same path the overlay's
// node is not reachable by it.
Node* HeadlessRunner::FindNode(std::string_view path) const {
    SceneManager& scenes = SceneManager::Get();
    if (Scene* scene = scenes.Active())
        if (Node* n = FindUnder(scene->Root(), path)) return n;
    return FindUnder(scenes.Overlay(), path);
}

bool HeadlessRunner::Tap(const ScriptCommand& cmd) {
    Node* node = FindNode(cmd.path);
    if (!node)
        return Fail(cmd, "tap: no node " + Quote(cmd.path) + " on screen " + Quote(ActiveName()),
                    kExitExpectationFailed);
    // Read before the tap, so the trace shows where the node stood when it was tapped and not
    // where a reaction to the tap may have put it.
    Vec2 centre = node->WorldPosition();
    bool reached = Input::TapNode(*node);
    // Emitted ahead of the check so that a refused tap also leaves its position in the trace.
    Trace::Emit("tap", {{"path", cmd.path}, {"x", centre.x}, {"y", centre.y}, {"reached", reached}});
    if (!reached)
        return Fail(cmd,
                    "tap: " + Quote(cmd.path) +
                        " does not take a tap (inactive, transparent, covered or "
                        "not interactable)",
                    kExitExpectationFailed);
    Frame();
    return true;
}

bool HeadlessRunner::Type(const ScriptCommand& cmd) {
    Node* node = FindNode(cmd.path);
    if (!node || !node->input)
        return Fail(cmd, "type: no text input " + Quote(cmd.path) + " on screen " + Quote(ActiveName()),
                    kExitExpectationFailed);
    // An input that already has the focus is not tapped again, so typing costs one frame then and
    // two otherwise. The focus is checked again after the extra frame, because the text goes to
    // whichever input holds it and not to a given node.
    if (Input::FocusedInput() != node) {
        if (!Input::TapNode(*node))
            return Fail(cmd, "type: " + Quote(cmd.path) + " does not take a tap to focus it",
                        kExitExpectationFailed);
        Frame();
        if (Input::FocusedInput() != node)
            return Fail(cmd, "type: " + Quote(cmd.path) + " did not take the focus", kExitExpectationFailed);
    }
    Input::TextEntered(cmd.value);
    Trace::Emit("type", {{"path", cmd.path}, {"text", cmd.value}});
    Frame();
    return true;
}

bool HeadlessRunner::PressKey(const ScriptCommand& cmd) {
    Input::Key(cmd.path);
    Trace::Emit("key", {{"key", cmd.path}});
    Frame();
    return true;
}

bool HeadlessRunner::ExpectText(const ScriptCommand& cmd) {
    Node* node = FindNode(cmd.path);
    if (!node)
        return Fail(cmd, "expect-text: no node " + Quote(cmd.path) + " on screen " + Quote(ActiveName()),
                    kExitExpectationFailed);
    if (!node->input && !node->text)
        return Fail(cmd, "expect-text: " + Quote(cmd.path) + " has no text", kExitExpectationFailed);
    // The input's own text wins when a node has both an input and a text. No frame is run, so this
    // is the state the last frame left.
    const std::string& actual = node->input ? node->input->text : node->text->text;
    if (actual != cmd.value)
        return Fail(cmd,
                    "expect-text " + cmd.path + ": expected " + Quote(cmd.value) + ", found " + Quote(actual),
                    kExitExpectationFailed);
    return true;
}

bool HeadlessRunner::ExpectScene(const ScriptCommand& cmd) {
    if (ActiveName() != cmd.path)
        return Fail(
            cmd,
            "expect-scene: expected " + Quote(cmd.path) + ", the active screen is " + Quote(ActiveName()),
            kExitExpectationFailed);
    return true;
}

bool HeadlessRunner::ExpectPref(const ScriptCommand& cmd) {
    const auto& all = Prefs::Store().All();
    auto it = all.find(cmd.path);
    // A missing key gets its own message, so it cannot be mistaken for an empty or zero value.
    if (it == all.end())
        return Fail(cmd, "expect-pref " + cmd.path + ": expected " + Quote(cmd.value) + ", the key is absent",
                    kExitExpectationFailed);
    if (!PrefEquals(it->second, cmd.value))
        return Fail(
            cmd,
            "expect-pref " + cmd.path + ": expected " + Quote(cmd.value) + ", found " + Describe(it->second),
            kExitExpectationFailed);
    return true;
}

bool HeadlessRunner::SetPref(const ScriptCommand& cmd) {
    switch (cmd.prefKind) {
        case PrefKind::Int:
            // std::stoi throws on text it cannot convert, so this relies on the parser having
            // checked the value. A command built by other means has to keep to the same rule.
            Prefs::SetInt(cmd.path, std::stoi(cmd.value));
            break;
        case PrefKind::Float:
            Prefs::SetFloat(cmd.path, std::stof(cmd.value));
            break;
        case PrefKind::String:
            Prefs::SetString(cmd.path, cmd.value);
            break;
    }
    return true;
}

bool HeadlessRunner::DumpTreeStep(const ScriptCommand& cmd) {
    if (!cmd.path.empty()) {
        Node* node = FindNode(cmd.path);
        if (!node)
            return Fail(cmd, "dump-tree: no node " + Quote(cmd.path) + " on screen " + Quote(ActiveName()),
                        kExitExpectationFailed);
        Trace::Emit("tree", {{"path", cmd.path}, {"tree", DumpTree(*node)}});
        return true;
    }
    // Without a path the screen and the overlay go into one trace entry. A tree that does not
    // exist is left out rather than written as null.
    nlohmann::json fields = {{"scene", ActiveName()}};
    if (Scene* scene = SceneManager::Get().Active()) fields["tree"] = DumpTree(*scene->Root());
    if (Node* overlay = SceneManager::Get().Overlay()) fields["overlay"] = DumpTree(*overlay);
    Trace::Emit("tree", std::move(fields));
    return true;
}

bool HeadlessRunner::DumpPrefs() {
    // Starts as an empty object because a default JSON value is null, which is what a store
    // without entries would otherwise produce.
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : Prefs::Store().All())
        values[key] = {{"type", PrefTypeName(value)}, {"value", PrefValueJson(value)}};
    Trace::Emit("prefs", {{"values", std::move(values)}});
    return true;
}

bool HeadlessRunner::Screenshot(const ScriptCommand& cmd) {
    std::string message;
    // Repeats the tests of Preflight, so that Run also fails in an orderly way when Preflight was
    // not called.
    if (options.screenshotDir.empty())
        return Fail(cmd, "screenshot needs a folder: run with --screenshots DIR", kExitUsage);
    if (!options.renderer)
        return Fail(cmd,
                    "screenshot cannot be taken: no off-screen renderer is available in this build or run",
                    kExitRuntime);
    std::error_code ec;
    // The overload with an error code does not throw, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(options.screenshotDir, ec);
    if (ec)
        return Fail(cmd,
                    "screenshot: cannot create the folder " + options.screenshotDir + ": " + ec.message(),
                    kExitRuntime);
    std::string file = cmd.path;
    // "menu" becomes "menu.png" and "menu.png" stays as it is. The length test keeps the
    // subtraction from wrapping round on names shorter than four characters.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
    std::string path = (std::filesystem::path(options.screenshotDir) / file).string();
    // Builds the picture from the current state without running a frame, so taking a screenshot
    // does not move the virtual clock.
    const DrawList& list = Engine::Get().BuildDrawList();
    std::string error;
    if (!options.renderer->WritePng(list, options.screenshotWidth, options.screenshotHeight, path, error))
        return Fail(cmd, "screenshot " + cmd.path + ": " + error, kExitRuntime);
    Trace::Emit("screenshot", {{"name", cmd.path}, {"file", path}, {"commands", list.Size()}});
    return true;
}

}  // namespace lm::headless
