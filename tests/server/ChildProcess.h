#pragma once
// Programs the tests start and stop themselves: the game server, PostgreSQL, HAProxy. A child dies with
// the test program (even when it crashes), and may run as an unprivileged user, as PostgreSQL insists.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lm::server::test {

// The user a privileged test runs PostgreSQL as; none when the tests do not run as root.
struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
    static RunAs Unprivileged() {
        RunAs as;
        if (geteuid() != 0) return as;
        const passwd* nobody = getpwnam("nobody");
        if (!nobody)
            throw std::runtime_error("running as root, and there is no user nobody to run PostgreSQL as");
        as.drop = true;
        as.uid = nobody->pw_uid;
        as.gid = nobody->pw_gid;
        return as;
    }
};

class ChildProcess {
public:
    ChildProcess() = default;
    // Starts args[0] with exactly env; its standard output goes to stdoutFd (when not -1) and both
    // outputs otherwise to logPath (when not empty).
    static ChildProcess Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                              const std::string& logPath = "", int stdoutFd = -1, RunAs as = {}) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int log = logPath.empty() ? -1 : open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0 && as.drop) (void)fchown(log, as.uid, as.gid);
        const pid_t parent = getpid();
        ChildProcess child;
        child.pid_ = fork();
        if (child.pid_ < 0) throw std::runtime_error("fork failed");
        if (child.pid_ == 0) {
            // Only async-signal-safe calls from here to exec.
            if (log >= 0) {
                dup2(log, 2);
                dup2(log, 1);
            }
            if (stdoutFd >= 0) dup2(stdoutFd, 1);
            // The test's own folder may be closed to that user (a checkout under /root): start from /.
            if (as.drop &&
                (chdir("/") != 0 || setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0))
                _exit(126);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(125);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (log >= 0) close(log);
        return child;
    }
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        return *this;
    }
    ~ChildProcess() { Stop(SIGKILL); }

    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }
    // Sends the signal and waits for the end; returns the exit status (128 + signal when killed).
    int Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
};

// A loopback port nobody listens on at this moment.
inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Waits until ready() holds, polling; false after the timeout.
template <typename Ready>
bool WaitFor(Ready&& ready, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

}  // namespace lm::server::test
