/*
 * Turns script text into a list of checked commands and a list of errors. Parse cuts the text into
 * lines and passes each to ParseLine, which looks up the first word in kCommands and lets an
 * ArgumentReader take the rest. Both read through one LineReader, whose position only moves
 * forward, so arguments have to be read in the order they are written. They also share one error
 * string: it stays empty when an argument is merely absent, and that is how a missing argument is
 * told from a malformed one.
 */
#include "backends/headless/Script.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lm::headless {

namespace {

// The carriage return counts as a blank because Parse cuts only at '\n'; lines of a file with CRLF
// endings would otherwise end in a stray character.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Walks one line: bare words, double-quoted strings and the rest-of-line texts, stopping at a comment.
class LineReader {
public:
    // Keeps a view and no copy, so the line's text has to outlive the reader.
    explicit LineReader(std::string_view line) : line(line) {}

    // True when only blanks or a comment remain.
    bool AtEnd() {
        // Moves the position although the method looks like a plain query. Word and Rest depend on
        // that: after a false result they read the current character without a further bounds
        // check.
        SkipBlanks();
        return pos >= line.size() || line[pos] == '#';
    }

    // The next word or quoted string; false at the end of the line or on a bad quote.
    bool Word(std::string& out, std::string& error) {
        // Leaves the error untouched when nothing is left, whereas a bad quote sets it.
        if (AtEnd()) return false;
        if (line[pos] == '"') return Quoted(out, error);
        size_t start = pos;
        // Only a blank ends a bare word, so "Row#2" stays whole, and a quote inside a word is an
        // ordinary character.
        while (pos < line.size() && !IsBlank(line[pos]))
            ++pos;
        out.assign(line.substr(start, pos - start));
        return true;
    }

    // Everything up to the comment, trimmed; or one quoted string, which must end the line.
    bool Rest(std::string& out, std::string& error) {
        // Nothing left counts as a missing text, so an empty text has to be written as "".
        if (AtEnd()) return false;
        if (line[pos] == '"') {
            if (!Quoted(out, error)) return false;
            if (!AtEnd()) {
                error = "unexpected text after the closing quote";
                return false;
            }
            return true;
        }
        size_t start = pos, end = pos;
        while (pos < line.size()) {
            // Looking one character back is in range: AtEnd has ruled out a '#' at the first
            // position, so this test can only get that far later on.
            if (line[pos] == '#' && IsBlank(line[pos - 1])) break;
            // The end follows the last non-blank character, which trims the tail but keeps inner
            // blanks: `two  words  # note` gives "two  words".
            if (!IsBlank(line[pos])) end = pos + 1;
            ++pos;
        }
        out.assign(line.substr(start, end - start));
        return true;
    }

    // The line's text without its trailing comment (for messages and the trace).
    static std::string WithoutComment(std::string_view line) {
        // Quotes and escapes are tracked so that a " #" inside a quoted text is not taken for a
        // comment: `type A "x # y" # z` keeps everything up to the closing quote.
        bool quoted = false, escaped = false;
        size_t end = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    quoted = false;
            } else if (c == '#' && (i == 0 || IsBlank(line[i - 1]))) {
                break;
            } else if (c == '"') {
                quoted = true;
            }
            if (!IsBlank(c)) end = i + 1;
        }
        size_t start = 0;
        while (start < end && IsBlank(line[start]))
            ++start;
        return std::string(line.substr(start, end - start));
    }

private:
    void SkipBlanks() {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
    }

    // Expects the position to be on the opening quote. On failure the output may already hold part
    // of the text, so callers must not use it then.
    bool Quoted(std::string& out, std::string& error) {
        out.clear();
        ++pos;  // opening quote
        while (pos < line.size()) {
            char c = line[pos++];
            if (c == '"') {
                // Rejects `"a"b`, which would otherwise split silently into two arguments. A '#'
                // straight after the quote is allowed and starts a comment.
                if (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '#') {
                    error = "a closing quote must be followed by a blank";
                    return false;
                }
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character of the line has nothing to escape and ends up as
            // an unclosed text.
            if (pos >= line.size()) break;
            char e = line[pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    // Refused instead of passed through, so a single backslash in `"C:\dir"` is
                    // reported and has to be written twice.
                    error = std::string("unknown escape \\") + e + " in a quoted text";
                    return false;
            }
        }
        error = "a quoted text is not closed";
        return false;
    }

    std::string_view line;
    size_t pos = 0;
};

// The number must fill the word, so "5s" fails. from_chars also accepts "inf" and "nan", which is
// why finiteness is tested separately. Zero is allowed.
bool ParseSeconds(const std::string& word, double& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0;
}

// Lets negative numbers through; a caller that cannot use them has to test for itself, as Frames
// does.
bool ParseWhole(const std::string& word, int64_t& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Reads 64 bits first and then compares with the range of int: 3000000000 parses but is refused
// where int has 32 bits.
bool ParseIntValue(const std::string& word) {
    int64_t v = 0;
    return ParseWhole(word, v) && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
}

// Refuses "1e39" as out of range for a float, and "nan" and "inf" as not finite.
bool ParseFloatValue(const std::string& word) {
    float v = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    return ec == std::errc() && ptr == end && std::isfinite(v);
}

struct CommandSpelling {
    const char* name;
    ScriptCommand::Kind kind;
};

// Serves both directions: ParseLine goes from name to kind, CommandName from kind to name. A new
// command needs a row here, a case in ArgumentReader::Read and one in HeadlessRunner::Execute.
constexpr CommandSpelling kCommands[] = {
    {"wait", ScriptCommand::Kind::Wait},
    {"frames", ScriptCommand::Kind::Frames},
    {"until-scene", ScriptCommand::Kind::UntilScene},
    {"load-scene", ScriptCommand::Kind::LoadScene},
    {"tap", ScriptCommand::Kind::Tap},
    {"type", ScriptCommand::Kind::Type},
    {"key", ScriptCommand::Kind::Key},
    {"expect-text", ScriptCommand::Kind::ExpectText},
    {"expect-scene", ScriptCommand::Kind::ExpectScene},
    {"expect-pref", ScriptCommand::Kind::ExpectPref},
    {"set-pref", ScriptCommand::Kind::SetPref},
    {"dump-tree", ScriptCommand::Kind::DumpTree},
    {"dump-prefs", ScriptCommand::Kind::DumpPrefs},
    {"screenshot", ScriptCommand::Kind::Screenshot},
};

// Reads the arguments of one command; each returns false with `error` set.
class ArgumentReader {
public:
    // Holds references only. The reader must already stand behind the command word, and the error
    // must be empty, since Missing writes only into an empty one.
    ArgumentReader(LineReader& reader, ScriptCommand& cmd, std::string& error)
        : reader(reader), cmd(cmd), error(error) {}

    bool Read() {
        using K = ScriptCommand::Kind;
        const std::string name = CommandName(cmd.kind);
        switch (cmd.kind) {
            case K::Wait:
                return Seconds(cmd.seconds, "SECONDS") && End();
            case K::Frames:
                return Frames() && End();
            case K::UntilScene:
                // Set before reading, because the time limit is optional and a failed or absent
                // one leaves this value in place.
                cmd.seconds = ScriptParser::kDefaultUntilSeconds;
                if (!Word(cmd.path, "NAME")) return false;
                if (!reader.AtEnd() && !Seconds(cmd.seconds, "SECONDS")) return false;
                // Seconds accepts 0, which makes sense for wait, but a time limit of 0 would give
                // the screen no frame in which to appear.
                if (cmd.seconds <= 0) return Fail("until-scene needs a time limit above 0 seconds");
                return End();
            case K::LoadScene:
            case K::ExpectScene:
                return Word(cmd.path, "NAME") && End();
            case K::Tap:
                return Word(cmd.path, "PATH") && End();
            case K::Key:
                return Word(cmd.path, "KEY") && End();
            case K::Type:
            case K::ExpectText:
                // Needs no End: Rest consumes the line up to its comment, and after a quoted text
                // it checks for leftovers itself.
                return Word(cmd.path, "PATH") && Rest(cmd.value, "TEXT");
            case K::ExpectPref:
                return Word(cmd.path, "KEY") && Rest(cmd.value, "VALUE");
            case K::SetPref:
                return SetPref();
            case K::DumpTree:
                // Without an argument the path stays empty, which the runner takes as a request
                // for the whole tree.
                if (!reader.AtEnd() && !Word(cmd.path, "PATH")) return false;
                return End();
            case K::DumpPrefs:
                return End();
            case K::Screenshot:
                if (!Word(cmd.path, "NAME")) return false;
                // Checked here because the runner joins the name to the screenshot folder. Neither
                // a slash nor a leading dot gets through, so the name cannot lead to another
                // folder.
                if (!IsSafeFileName(cmd.path))
                    return Fail(
                        "screenshot NAME may hold only letters, digits, '-', '_' and '.' (not first)");
                return End();
        }
        return Fail("unknown command " + name);
    }

private:
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }
    bool Missing(const char* what) {
        // An error set by the reader is more precise and stays: `tap "A` reports the unclosed
        // quote and not a missing PATH.
        if (error.empty()) error = std::string(CommandName(cmd.kind)) + " needs " + what;
        return false;
    }
    bool Word(std::string& out, const char* what) { return reader.Word(out, error) || Missing(what); }
    bool Rest(std::string& out, const char* what) { return reader.Rest(out, error) || Missing(what); }
    bool End() {
        if (reader.AtEnd()) return true;
        // The next word is read only to be quoted in the message: `tap A B` names "B". A bad quote
        // in it is ignored, since the line is wrong either way.
        std::string extra, ignored;
        reader.Word(extra, ignored);
        return Fail(std::string("too many arguments for ") + CommandName(cmd.kind) + " (\"" + extra + "\")");
    }
    bool Seconds(double& out, const char* what) {
        std::string word;
        if (!Word(word, what)) return false;
        if (!ParseSeconds(word, out))
            return Fail(std::string(CommandName(cmd.kind)) + " needs a number of seconds, got \"" + word +
                        "\"");
        return true;
    }
    bool Frames() {
        std::string word;
        if (!Word(word, "N")) return false;
        if (!ParseWhole(word, cmd.frames) || cmd.frames < 0)
            return Fail("frames needs a whole number of frames, got \"" + word + "\"");
        return true;
    }
    bool SetPref() {
        std::string kind;
        if (!Word(kind, "a type (int, float or string)")) return false;
        if (kind == "int")
            cmd.prefKind = PrefKind::Int;
        else if (kind == "float")
            cmd.prefKind = PrefKind::Float;
        else if (kind == "string")
            cmd.prefKind = PrefKind::String;
        else
            return Fail("set-pref type must be int, float or string, got \"" + kind + "\"");
        // The key is one word, but the value takes the rest of the line, so a string preference
        // may contain blanks.
        if (!Word(cmd.path, "KEY") || !Rest(cmd.value, "VALUE")) return false;
        // Tested at parse time so that a bad number stops the script before it starts; the runner
        // converts the value without checking it.
        if (cmd.prefKind == PrefKind::Int && !ParseIntValue(cmd.value))
            return Fail("set-pref int needs a whole number, got \"" + cmd.value + "\"");
        if (cmd.prefKind == PrefKind::Float && !ParseFloatValue(cmd.value))
            return Fail("set-pref float needs a number, got \"" + cmd.value + "\"");
        return true;
    }

    LineReader& reader;
    ScriptCommand& cmd;
    std::string& error;
};

}  // namespace

// Gives "?" for a kind without a row in the table and never null, so callers can append the result
// to a string directly.
const char* CommandName(ScriptCommand::Kind kind) {
    for (const auto& c : kCommands)
        if (c.kind == kind) return c.name;
    return "?";
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        // Compares plain ASCII ranges, so the outcome does not depend on the locale and accented
        // letters are refused.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool ScriptParser::ParseLine(std::string_view line, int lineNumber, ScriptCommand& out, bool& isCommand,
                             std::string& error) {
    isCommand = false;
    // Has to be cleared, since a message left from an earlier line would keep Missing from writing
    // its own.
    error.clear();
    LineReader reader(line);
    if (reader.AtEnd()) return true;

    std::string word;
    // The line is known to hold something here, so this can fail only on a badly quoted word.
    if (!reader.Word(word, error)) return false;
    const CommandSpelling* spelling = nullptr;
    for (const auto& c : kCommands)
        if (word == c.name) spelling = &c;
    if (!spelling) {
        error = "unknown command \"" + word + "\"";
        return false;
    }

    // Filled in separately and moved out at the end, so a malformed line leaves the caller's
    // command untouched.
    ScriptCommand cmd;
    cmd.kind = spelling->kind;
    cmd.line = lineNumber;
    cmd.text = LineReader::WithoutComment(line);
    ArgumentReader args(reader, cmd, error);
    if (!args.Read()) return false;
    out = std::move(cmd);
    isCommand = true;
    return true;
}

// Goes on after a malformed line, so one pass reports the errors of the whole script.
Script ScriptParser::Parse(std::string_view source) {
    Script script;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        // Steps over the newline. For a last line without one this lands past the end and stops
        // the loop, and a final newline does not add an empty line.
        pos = end + 1;
        // Counts blank and comment lines too, so the numbers in messages match the script file.
        ++lineNumber;

        ScriptCommand cmd;
        bool isCommand = false;
        std::string error;
        if (!ParseLine(line, lineNumber, cmd, isCommand, error))
            script.errors.push_back({lineNumber, error});
        else if (isCommand)
            script.commands.push_back(std::move(cmd));
    }
    return script;
}

}  // namespace lm::headless
