#pragma once
// What every end-to-end test needs: a scratch folder, the reference server as a child process on a free
// loopback port with a fresh database, runs of `lumora --headless` against it with a time bound, and
// readers for the run's trace, its preferences file and the server's database.
#include <sys/types.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

using Json = nlohmann::json;

// A fresh folder under $TMPDIR, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// The signing secret both the server and the game are given.
inline constexpr const char* kSecret = "e2eSecret0123456789abcdef";

struct ChildResult {
    int status = -1;        // exit status; -1 when killed by a signal or still running at the bound
    int signal = 0;         // the signal that ended it, 0 when none
    bool timedOut = false;  // the bound passed and the child was killed
    double seconds = 0;     // real time from start to end
};

// Starts `argv` with the given extra environment, standard output and error into files.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& stdoutPath, const std::string& stderrPath);
// Waits for the child up to `boundSeconds`, then kills it (SIGKILL) and says so.
ChildResult WaitChild(pid_t pid, double boundSeconds);

class ServerProcess {
public:
    // `lumora-server` on 127.0.0.1 with a free port and the database `dir/server.db`.
    // `rules`: a game rules file replacing the built-in rules; empty for those. `options`: further
    // command-line options of the server.
    explicit ServerProcess(const std::string& dir, const std::string& rules = "",
                           const std::vector<std::string>& options = {});
    ~ServerProcess();  // stops it by its PID
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return port > 0; }
    int Port() const { return port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    const std::string& DatabasePath() const { return database; }
    void Stop();

private:
    pid_t pid = -1;
    int port = 0;
    std::string database;
};

struct GameOptions {
    std::string script;          // script file; empty runs without one
    std::string server;          // base address
    std::string dataDir;         // the device's data folder
    std::string workDir;         // trace, output, configuration
    std::string screenshots;     // empty: none
    std::string screenshotSize;  // "WIDTHxHEIGHT"; empty: the game's own
    double dt = 0.1;
    bool bot = false;
    bool botDaubs = false;  // the bot plays the matches the script leads to
    double httpTimeoutSeconds = 5;
    bool signingSecret = true;       // false: the game is given no signing secret (the server still checks)
    std::string otherSigningSecret;  // given in place of the server's own: every signature is wrong
    double boundSeconds = 60;        // real seconds the run may take before it counts as hung
};

struct GameRun {
    ChildResult child;
    std::vector<Json> trace;
    std::string stdoutText, stderrText;

    std::vector<std::string> Scenes() const;
    std::vector<Json> Events(const std::string& ev) const;
    // Replies by URL path prefix ("/match"), with the request that asked (method and body).
    struct Exchange {
        std::string method, url, body;
        int status = -2;  // -2: no reply in the trace
        std::string error;
    };
    std::vector<Exchange> Exchanges() const;
    std::vector<std::string> LogLines(const std::string& level) const;
    // The text of the node at `path` (below the screen root) in the `index`-th tree dump.
    std::string TreeText(size_t index, const std::string& path) const;
    bool TreeActive(size_t index, const std::string& path) const;
};

// Starts the game, waits within the bound and reads its trace; the trace file is `workDir/<name>.jsonl`.
GameRun RunGame(const GameOptions& options, const std::string& name);
pid_t StartGame(const GameOptions& options, const std::string& name);
std::vector<Json> ReadTrace(const std::string& path);

// The device's preferences file, as the game stores it (key → value).
Json ReadPreferences(const std::string& dataDir);

// A few questions to the server's database, read-only.
struct Account {
    long long coins = -1, gems = -1, boosterUses = -1;
};
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    long long Scalar(const std::string& sql) const;  // first column of the first row, -1 when none
    Account OnlyAccount() const;

private:
    void* db = nullptr;
};

// The path of the source folder holding the journey scripts.
std::string ScriptPath(const std::string& name);
std::string PathOf(const std::string& url);  // "http://h:p/match?x" → "/match"

}  // namespace e2e
