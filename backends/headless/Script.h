#pragma once
// The headless script: one command a line, `#` starts a comment (at the start of a line or after a
// blank). Texts that hold a " #" or leading blanks are written in double quotes ("a \"b\" c").
// The whole script is parsed before the run starts, so a malformed line anywhere stops it at once.
//
//   wait SECONDS                 advance the virtual clock frame by frame (time scale does not matter)
//   frames N                     advance N frames
//   until-scene NAME [SECONDS]   advance until NAME is the active screen (fails after SECONDS, default 30)
//   load-scene NAME              load a registered screen and run one frame
//   tap PATH                     tap the centre of the node through hit-testing, then run one frame
//   type PATH TEXT               focus the text input (by a tap) and type TEXT into it
//   key NAME                     press a key ("Escape", "Enter", "Backspace", "F11")
//   expect-text PATH TEXT        the node's text (or its input's text) equals TEXT
//   expect-scene NAME            NAME is the active screen
//   expect-pref KEY VALUE        the stored preference equals VALUE (compared as its stored type)
//   set-pref int|float|string KEY VALUE
//   dump-tree [PATH]             the node tree (names, active flags, texts) into the trace
//   dump-prefs                   every preference into the trace
//   screenshot NAME              NAME.png rendered off-screen into the --screenshots folder
//
// PATH is a node path below the active screen's root (it may start with the root's name), else below
// the overlay.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lm::headless {

enum class PrefKind { Int, Float, String };

struct ScriptCommand {
    enum class Kind {
        Wait,         // wait SECONDS
        Frames,       // frames N
        UntilScene,   // until-scene NAME [SECONDS]
        LoadScene,    // load-scene NAME
        Tap,          // tap PATH
        Type,         // type PATH TEXT
        Key,          // key NAME ("Escape", "Enter", "Backspace", "F11", ...)
        ExpectText,   // expect-text PATH TEXT
        ExpectScene,  // expect-scene NAME
        ExpectPref,   // expect-pref KEY VALUE
        SetPref,      // set-pref int|float|string KEY VALUE
        DumpTree,     // dump-tree [PATH]
        DumpPrefs,    // dump-prefs
        Screenshot,   // screenshot NAME
    };
    Kind kind = Kind::Wait;
    int line = 0;        // 1-based line number in the script file
    std::string text;    // the line as written, without its comment
    std::string path;    // node path, scene name, preference key, key name or screenshot name
    std::string value;   // TEXT or VALUE
    double seconds = 0;  // wait, until-scene timeout
    int64_t frames = 0;
    PrefKind prefKind = PrefKind::String;
};

const char* CommandName(ScriptCommand::Kind kind);

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;  // one per malformed line; the script must not run when any
    bool Ok() const { return errors.empty(); }
};

class ScriptParser {
public:
    static Script Parse(std::string_view source);
    // Parses one line (without its newline); false with `error` set when the line is malformed.
    // A blank or comment line yields true with `isCommand` false.
    static bool ParseLine(std::string_view line, int lineNumber, ScriptCommand& out, bool& isCommand,
                          std::string& error);

    static constexpr double kDefaultUntilSeconds = 30;
};

// Screenshot names become file names: letters, digits, '-', '_' and '.', not starting with '.'.
bool IsSafeFileName(std::string_view name);

}  // namespace lm::headless
