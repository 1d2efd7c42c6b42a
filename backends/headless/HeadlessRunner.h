#pragma once
// Runs the game without a window: a virtual clock that advances a fixed step per frame and never sleeps,
// and the script's commands between frames. Transfers in flight are waited for before a frame starts,
// so a reply from the server arrives in the very next virtual frame however long it took for real.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "backends/headless/OffscreenRenderer.h"
#include "backends/headless/Script.h"
#include "platform/Node.h"

namespace lm::headless {

struct HeadlessOptions {
    double dt = 1.0 / 60;                   // virtual seconds per frame
    std::string scriptName = "script";      // how messages name the script ("demo.script:7: ...")
    std::string screenshotDir;              // empty: `screenshot` lines are refused
    OffscreenRenderer* renderer = nullptr;  // not owned; null: no renderer is built in
    int screenshotWidth = 1080, screenshotHeight = 1920;
    double networkWaitSeconds = 60;  // real seconds a frame waits for transfers in flight
    // Asked after every frame of a run without a script: a reason when the game now waits for input
    // no one can give (a retry button, say); the run then ends with that message and kExitRuntime.
    std::function<std::string()> stuck;
};

class HeadlessRunner {
public:
    explicit HeadlessRunner(HeadlessOptions options);

    // Checks what the script needs beyond its syntax before anything runs; kExitOk, or the status to
    // stop with and `message`.
    int Preflight(const Script& script, std::string& message) const;
    // Runs every command in order and returns the exit status; a failure message is printed and traced.
    int Run(const Script& script);
    // Without a script: frames until the game asks to quit (or `maxFrames`, when not negative), or until
    // the game is stuck (see HeadlessOptions::stuck).
    int RunUntilQuit(int64_t maxFrames = -1);

    // One frame on the virtual clock.
    void Frame();
    const std::string& Failure() const { return failure; }

private:
    void Begin();
    bool Execute(const ScriptCommand& cmd);
    bool Fail(const ScriptCommand& cmd, std::string message, int status);
    bool AdvanceFrames(int64_t count);
    bool Wait(const ScriptCommand& cmd);
    bool UntilScene(const ScriptCommand& cmd);
    bool LoadScene(const ScriptCommand& cmd);
    bool Tap(const ScriptCommand& cmd);
    bool Type(const ScriptCommand& cmd);
    bool PressKey(const ScriptCommand& cmd);
    bool ExpectText(const ScriptCommand& cmd);
    bool ExpectScene(const ScriptCommand& cmd);
    bool ExpectPref(const ScriptCommand& cmd);
    bool SetPref(const ScriptCommand& cmd);
    bool DumpTreeStep(const ScriptCommand& cmd);
    bool DumpPrefs();
    bool Screenshot(const ScriptCommand& cmd);

    Node* FindNode(std::string_view path) const;
    std::string ActiveName() const;
    void SettleNetwork();

    HeadlessOptions options;
    std::string failure;
    int failStatus = 0;
    bool quit = false;
};

}  // namespace lm::headless
