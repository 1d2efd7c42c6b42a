#pragma once
// A throw-away PostgreSQL cluster for one test program: initdb into a temporary folder, the server on a
// free loopback port as an unprivileged user, a database per test, everything removed at the end. Clients
// authenticate with a password read from a 0600 password file (PGPASSFILE), as deployments do.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace lm::server::test {

class PostgresCluster {
public:
    // The program's cluster, started on first use with the server settings given then ("name=value", on
    // top of the rig's own); null when this machine has no PostgreSQL binaries, with the reason in *why.
    static PostgresCluster* Shared(std::string* why, const std::vector<std::string>& settings = {});
    ~PostgresCluster();

    // A new empty database; its address (no password in it).
    std::string NewDatabase();
    // Stops the server (fast shutdown, clients cut off) and starts it again on the same port.
    void Stop();
    void Start();
    int Port() const { return port_; }
    // The postmaster's process; the backends are its children.
    pid_t ServerPid() const { return server_.Pid(); }
    // What a child process needs in its environment to authenticate.
    std::string PasswordFileVariable() const { return "PGPASSFILE=" + passFile_.string(); }

private:
    PostgresCluster(std::filesystem::path bin, std::filesystem::path dir, std::vector<std::string> settings);
    std::string Address(const std::string& database) const;

    std::filesystem::path bin_;
    std::filesystem::path dir_;
    std::filesystem::path passFile_;
    RunAs as_;
    std::vector<std::string> settings_;
    int port_ = 0;
    int databases_ = 0;
    ChildProcess server_;
};

// Whether this test program runs on PostgreSQL (LUMORA_TEST_STORAGE=postgres).
bool TestsUsePostgres();

}  // namespace lm::server::test
