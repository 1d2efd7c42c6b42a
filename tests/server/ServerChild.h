#pragma once
// The real lumora-server program (or another that listens the same way) as a child process on a free
// loopback port.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace lm::server::test {

struct Child {
    pid_t pid = -1;
    int port = 0;

    // SIGTERM, then waits; returns the exit status (-1 when it did not exit normally).
    int Stop() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Starts a program that prints "... listening on http://HOST:PORT" as its first line, with only the
// signing secret and the sanitizers' settings of this environment, and reads the port from that line.
inline Child SpawnListening(std::vector<std::string> args, const std::string& secret) {
    int out[2];
    if (pipe(out) != 0) return Child{};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> kept{"LUMORA_SIGNING_SECRET=" + secret};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("UBSAN_OPTIONS=", 0) == 0)
            kept.push_back(entry);
    }
    std::vector<char*> env;
    for (auto& e : kept)
        env.push_back(e.data());
    env.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    child.port = colon == std::string::npos ? 0 : std::atoi(line.substr(colon + 1).c_str());
    return child;
}

// lumora-server on a free loopback port with the database, the signing secret and `extra` options.
inline Child Launch(const std::string& db, const std::string& secret, const std::vector<std::string>& extra) {
    std::vector<std::string> args{LUMORA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", db, "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return SpawnListening(std::move(args), secret);
}

}  // namespace lm::server::test
