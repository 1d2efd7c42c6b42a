/*
 * Runs the game and its server as child processes and turns what they leave behind into values a
 * test can check. Spawn starts a program with its output sent to files, and WaitChild bounds how
 * long it may run. ServerProcess reads its port from the server's output, which a test can then
 * pass to the game through GameOptions. RunGame waits for the game to end before it reads the
 * trace, and GameRun's methods filter that trace by event. Database and ReadPreferences look at
 * the state stored on disk.
 */
#include "E2eHarness.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A file that cannot be opened gives an empty string, so callers can poll for output that does not
// exist yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The node at `path` below the dump's root (the root's own name may lead the path).
const Json* FindInTree(const Json& tree, const std::string& path) {
    const Json* node = &tree;
    std::stringstream parts(path);
    std::string part;
    bool first = true;
    while (std::getline(parts, part, '/')) {
        // Only the first part may name the root itself. With a root called A, both "A/B" and "B"
        // lead to its child B; to reach a child also called A, the path has to start "A/A".
        if (first && node->value("name", "") == part) {
            first = false;
            continue;
        }
        first = false;
        const Json* next = nullptr;
        if (node->contains("children"))
            for (const Json& c : (*node)["children"])
                if (c.value("name", "") == part) {
                    // Among children with the same name the first one wins. The result points into
                    // the caller's tree, which must outlive it.
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string base = fs::temp_directory_path().string() + "/lumora-e2e-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path = name.data();
}

ScratchDir::~ScratchDir() {
    // The overload with an error code does not throw on a failed removal, and a destructor must
    // not let an exception out.
    std::error_code ignored;
    if (!std::getenv("LUMORA_E2E_KEEP")) fs::remove_all(path, ignored);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& stdoutPath, const std::string& stderrPath) {
    pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 if fork failed. Everything below runs
    // in the child, so the environment and the redirections do not touch the test process.
    if (pid != 0) return pid;
    for (const auto& [k, v] : env)
        setenv(k.c_str(), v.c_str(), 1);
    int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer. It does not search PATH, so the
    // first argument has to be a path to the program.
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
}

ChildResult WaitChild(pid_t pid, double boundSeconds) {
    ChildResult r;
    auto start = Clock::now();
    int status = 0;
    for (;;) {
        // WNOHANG makes this a poll every 5 milliseconds, so the time limit can be checked between
        // polls.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::duration<double>(Clock::now() - start).count() > boundSeconds) {
            r.timedOut = true;
            kill(pid, SIGKILL);
            // A killed child still has to be collected, or it would remain as a zombie. Its signal
            // is then reported as SIGKILL, together with timedOut.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

ServerProcess::ServerProcess(const std::string& dir, const std::string& rules,
                             const std::vector<std::string>& options)
    : database(dir + "/server.db") {
    const std::string out = dir + "/server.out";
    // Port 0 lets the system choose a free port, so servers running at the same time do not
    // collide. The real number is read from the output below.
    std::vector<std::string> argv{LUMORA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", database, "--log",
                                  dir + "/server.log"};
    if (!rules.empty()) argv.insert(argv.end(), {"--config", rules});
    argv.insert(argv.end(), options.begin(), options.end());
    pid = Spawn(argv, {{"LUMORA_SIGNING_SECRET", kSecret}}, out, dir + "/server.err");
    // The server prints its address once it listens.
    auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < 10) {
        std::string text = ReadFile(out);
        size_t at = text.find("http://127.0.0.1:");
        // The line break shows that the address is complete. Without it, a half-written port such
        // as 80 of 8012 could be taken for the whole number.
        size_t end = at == std::string::npos ? at : text.find('\n', at);
        if (end != std::string::npos) {
            port = std::atoi(text.c_str() + at + std::strlen("http://127.0.0.1:"));
            return;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The server ended before it listened and has just been collected, so its id is
            // dropped; Stop then has nothing to signal.
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ServerProcess::~ServerProcess() {
    Stop();
}

void ServerProcess::Stop() {
    // This makes a second call harmless, so a test may stop the server itself before the
    // destructor does.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitChild(pid, 10).timedOut) kill(pid, SIGKILL);
    pid = -1;
}

std::vector<Json> ReadTrace(const std::string& path) {
    std::vector<Json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions drops a line that is not whole JSON, such as the last one of
        // a game that was killed while writing.
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_discarded()) events.push_back(std::move(j));
    }
    return events;
}

pid_t StartGame(const GameOptions& o, const std::string& name) {
    std::vector<std::string> argv{
        LUMORA_BINARY, "--headless",        "--trace",  o.workDir + "/" + name + ".jsonl",
        "--data",      o.dataDir,           "--server", o.server,
        "--dt",        std::to_string(o.dt)};
    if (!o.script.empty()) argv.insert(argv.end(), {"--script", o.script});
    if (!o.screenshots.empty()) argv.insert(argv.end(), {"--screenshots", o.screenshots});
    if (!o.screenshotSize.empty()) argv.insert(argv.end(), {"--screenshot-size", o.screenshotSize});
    if (o.bot) argv.push_back("--bot");
    if (o.botDaubs) argv.push_back("--bot-daubs");
    std::ostringstream timeout;
    timeout << o.httpTimeoutSeconds;
    // No configuration of the machine's user leaks in: its own config folder, its own settings.
    std::map<std::string, std::string> env{{"LUMORA_HTTP_TIMEOUT", timeout.str()},
                                           {"XDG_CONFIG_HOME", o.workDir + "/config"},
                                           {"LUMORA_CONFIG", o.workDir + "/config/none.json"}};
    // The secret is passed only on request. A test can give a different one, so that the game
    // signs with something other than the server's kSecret.
    if (o.signingSecret)
        env["LUMORA_SIGNING_SECRET"] = o.otherSigningSecret.empty() ? kSecret : o.otherSigningSecret;
    fs::create_directories(o.workDir + "/config");
    if (!fs::exists(o.workDir + "/config/none.json"))
        std::ofstream(o.workDir + "/config/none.json") << "{}\n";
    return Spawn(argv, env, o.workDir + "/" + name + ".out", o.workDir + "/" + name + ".err");
}

GameRun RunGame(const GameOptions& o, const std::string& name) {
    GameRun run;
    // The files are read after the child has ended, so the trace is no longer growing.
    run.child = WaitChild(StartGame(o, name), o.boundSeconds);
    run.trace = ReadTrace(o.workDir + "/" + name + ".jsonl");
    run.stdoutText = ReadFile(o.workDir + "/" + name + ".out");
    run.stderrText = ReadFile(o.workDir + "/" + name + ".err");
    return run;
}

std::vector<std::string> GameRun::Scenes() const {
    std::vector<std::string> names;
    for (const Json& e : trace)
        if (e.value("ev", "") == "scene") names.push_back(e.value("name", ""));
    return names;
}

std::vector<Json> GameRun::Events(const std::string& ev) const {
    std::vector<Json> out;
    for (const Json& e : trace)
        if (e.value("ev", "") == ev) out.push_back(e);
    return out;
}

std::vector<GameRun::Exchange> GameRun::Exchanges() const {
    std::vector<Exchange> out;
    for (const Json& e : trace) {
        if (e.value("ev", "") != "http") continue;
        if (e.value("dir", "") == "request") {
            Exchange x;
            x.method = e.value("method", "");
            x.url = e.value("url", "");
            x.body = e.value("body", "");
            out.push_back(x);
        } else {
            // Replies come in any order: the oldest open request for the same address.
            for (Exchange& x : out)
                if (x.status == -2 && x.url == e.value("url", "")) {
                    // A reply without a status is stored as -1, which also closes the request, so
                    // a later reply cannot match it again.
                    x.status = e.value("status", -1);
                    x.error = e.value("error", "");
                    break;
                }
        }
    }
    return out;
}

std::vector<std::string> GameRun::LogLines(const std::string& level) const {
    std::vector<std::string> out;
    for (const Json& e : trace)
        if (e.value("ev", "") == "log" && e.value("level", "") == level) out.push_back(e.value("line", ""));
    return out;
}

std::string GameRun::TreeText(size_t index, const std::string& path) const {
    auto trees = Events("tree");
    // `index` counts the tree dumps of the run from 0. The bracketed texts tell a missing dump
    // from a missing node, and both from a node whose text is empty.
    if (index >= trees.size()) return "<no dump>";
    const Json* n = FindInTree(trees[index]["tree"], path);
    return n ? n->value("text", "") : "<no node>";
}

bool GameRun::TreeActive(size_t index, const std::string& path) const {
    auto trees = Events("tree");
    if (index >= trees.size()) return false;
    const Json* n = FindInTree(trees[index]["tree"], path);
    return n && n->value("active", false);
}

Json ReadPreferences(const std::string& dataDir) {
    // A missing or malformed file gives a discarded value instead of an exception.
    Json j = Json::parse(ReadFile(dataDir + "/preferences.json"), nullptr, false);
    return j;
}

Database::Database(const std::string& path) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it still has to be closed. The
        // null left in `db` makes Scalar answer -1.
        sqlite3_close(handle);
        handle = nullptr;
    }
    db = handle;
}

Database::~Database() {
    sqlite3_close(static_cast<sqlite3*>(db));
}

long long Database::Scalar(const std::string& sql) const {
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    // Stays -1 when the statement does not compile or gives no row, so a mistyped query looks the
    // same as an empty table.
    long long value = -1;
    if (sqlite3_prepare_v2(static_cast<sqlite3*>(db), sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

Account Database::OnlyAccount() const {
    // Each query reads the first row it gets, so the result is meaningful while the table holds a
    // single account.
    return {Scalar("SELECT coins FROM accounts"), Scalar("SELECT gems FROM accounts"),
            Scalar("SELECT booster_uses FROM accounts")};
}

std::string ScriptPath(const std::string& name) {
    return std::string(LUMORA_E2E_SCRIPTS) + "/" + name;
}

std::string PathOf(const std::string& url) {
    size_t scheme = url.find("://");
    size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash == std::string::npos) return "/";
    size_t query = url.find('?', slash);
    return url.substr(slash, query == std::string::npos ? std::string::npos : query - slash);
}

}  // namespace e2e
