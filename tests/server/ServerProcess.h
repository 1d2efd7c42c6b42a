#pragma once
// The real lumora-server program as a child of the test, on a free loopback port, and HAProxy in front of
// several of them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace lm::server::test {

struct ServerProcess {
    ChildProcess process;
    int port = 0;
};

// Starts lumora-server (the program at binary, after any command in front, such as taskset) on the database
// and reads its port from the first line it prints; port 0 when it did not come up (its output is in
// logPath).
inline ServerProcess LaunchServerProgram(const std::vector<std::string>& binary, const std::string& db,
                                         const std::string& secret, const std::string& deviceKey,
                                         const std::string& logPath,
                                         const std::vector<std::string>& extraArgs = {},
                                         const std::vector<std::string>& extraEnv = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    std::vector<std::string> args = binary;
    for (const char* arg : {"--listen", "127.0.0.1:0", "--db", db.c_str(), "--quiet"})
        args.emplace_back(arg);
    // Players here are many at full speed, unless the caller sets a limit.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--rate-limit") == extraArgs.end()) {
        args.emplace_back("--rate-limit");
        args.emplace_back("0");
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> env{"LUMORA_SIGNING_SECRET=" + secret, "LUMORA_DEVICE_KEY=" + deviceKey};
    if (const char* passFile = std::getenv("PGPASSFILE"))
        env.push_back(std::string("PGPASSFILE=") + passFile);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    ServerProcess server;
    server.process = ChildProcess::Start(args, env, logPath, out[1]);
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    server.port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    return server;
}

// HAProxy on a free loopback port, balancing over the given ports, with health checks on /healthz every
// 200 ms (a server is taken out after two failed checks and back in after one good one).
class LoadBalancer {
public:
    LoadBalancer(const std::filesystem::path& dir, const std::vector<int>& ports) : port_(FreePort()) {
        const auto config = dir / "haproxy.cfg";
        std::ofstream out(config);
        out << "global\n  maxconn 4096\n"
               "defaults\n  mode http\n  timeout connect 1s\n  timeout client 30s\n  timeout server 30s\n"
               "  timeout http-keep-alive 2s\n  option http-keep-alive\n  http-reuse safe\n  retries 2\n"
               "  option redispatch\n"
               "frontend game\n  bind 127.0.0.1:"
            << port_
            << "\n  default_backend servers\n"
               "backend servers\n  balance roundrobin\n  option httpchk GET /healthz\n"
               "  http-check expect status 200\n  default-server inter 200ms fall 2 rise 1\n";
        for (size_t i = 0; i < ports.size(); ++i)
            out << "  server s" << i + 1 << " 127.0.0.1:" << ports[i] << " check\n";
        out.close();
        process_ = ChildProcess::Start({"/usr/sbin/haproxy", "-db", "-f", config.string()},
                                       {"PATH=/usr/bin:/bin"}, (dir / "haproxy.log").string());
    }
    int Port() const { return port_; }
    pid_t Pid() const { return process_.Pid(); }
    static bool Available() { return std::filesystem::exists("/usr/sbin/haproxy"); }

private:
    int port_;
    ChildProcess process_;
};

}  // namespace lm::server::test
