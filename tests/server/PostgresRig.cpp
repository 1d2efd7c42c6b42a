/*
 * Runs a private, throwaway PostgreSQL server for the storage tests. The first call to Shared
 * looks for the installed binaries and builds the cluster: data directory, random password, client
 * password file, free port and running server. After that, each call to NewDatabase gives a test
 * an empty database and its address. The password is not part of that address; libpq finds it
 * through PGPASSFILE, which the constructor sets for the whole process. The cluster goes away,
 * files included, when the process exits normally.
 */
#include "PostgresRig.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>

namespace lm::server::test {

namespace {

// The same role is created by initdb, written in the password file and put in each address; the
// three must agree for a login to work.
constexpr const char* kUser = "lumora";

// Returns the bin directory under the greatest version name that holds both programs, so 16 is
// chosen over 15. A missing base directory gives an empty path instead of an exception.
std::filesystem::path FindBinaries() {
    std::filesystem::path best;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
        const auto bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "postgres") &&
            (best.empty() || entry.path().filename() > best.parent_path().filename()))
            best = bin;
    }
    return best;
}

// Letters and digits only, so the password needs no escaping in the password file, where a colon
// separates the fields. The 62 is the length of the alphabet and must change with it.
std::string RandomPassword() {
    std::random_device device;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string password;
    for (int i = 0; i < 24; ++i)
        password += letters[device() % 62];
    return password;
}

// PostgreSQL refuses to run as root, so when the tests do, the files it needs are handed to the
// unprivileged user it runs as. Otherwise this does nothing.
void Own(const std::filesystem::path& path, const RunAs& as) {
    if (as.drop && chown(path.c_str(), as.uid, as.gid) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to the PostgreSQL user");
}

}  // namespace

bool TestsUsePostgres() {
    const char* storage = std::getenv("LUMORA_TEST_STORAGE");
    return storage && std::string(storage) == "postgres";
}

// Only the first successful call's settings count; later ones are ignored. Without binaries it
// returns null, and the stored reason reaches every caller that passes why. If the constructor
// throws, call_once stays open and the next call tries again.
PostgresCluster* PostgresCluster::Shared(std::string* why, const std::vector<std::string>& settings) {
    static std::once_flag once;
    static std::unique_ptr<PostgresCluster> shared;
    static std::string reason;
    std::call_once(once, [&settings] {
        const auto bin = FindBinaries();
        if (bin.empty()) {
            reason = "no PostgreSQL binaries under /usr/lib/postgresql/*/bin (tools/setup.sh installs them)";
            std::cerr << "PostgreSQL runs skipped: " << reason << "\n";
            return;
        }
        // The process id keeps test programs running side by side apart; anything left by an
        // earlier process with the same id is removed first.
        auto dir = std::filesystem::temp_directory_path() / ("lumora-pg-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        shared.reset(new PostgresCluster(bin, dir, settings));
    });
    if (!shared && why) *why = reason;
    return shared.get();
}

PostgresCluster::PostgresCluster(std::filesystem::path bin, std::filesystem::path dir,
                                 std::vector<std::string> settings)
    : bin_(std::move(bin)), dir_(std::move(dir)), as_(RunAs::Unprivileged()), settings_(std::move(settings)) {
    std::filesystem::create_directories(dir_);
    Own(dir_, as_);
    const std::string password = RandomPassword();
    const auto pwFile = dir_ / "initdb-password";
    std::ofstream(pwFile) << password << "\n";
    // The stream above is a temporary, closed at the end of its statement, so the password is on
    // disk before initdb reads it.
    Own(pwFile, as_);
    ChildProcess initdb = ChildProcess::Start(
        {(bin_ / "initdb").string(), "-D", (dir_ / "data").string(), "-U", kUser, "--pwfile", pwFile.string(),
         "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"},
        {"PATH=/usr/bin:/bin", "LANG=C"}, (dir_ / "initdb.log").string(), -1, as_);
    if (initdb.Wait() != 0) throw std::runtime_error("initdb failed; see " + (dir_ / "initdb.log").string());
    std::filesystem::remove(pwFile);
    // The clients' password file: readable by its owner alone, or libpq ignores it.
    passFile_ = std::filesystem::temp_directory_path() / ("lumora-pgpass-" + std::to_string(getpid()));
    // The port has to be known before the password file is written, since each line of that file
    // is matched by host and port.
    port_ = FreePort();
    {
        std::ofstream out(passFile_);
        out << "127.0.0.1:" << port_ << ":*:" << kUser << ":" << password << "\n";
    }
    std::filesystem::permissions(passFile_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Replaces any value already set, and is in place before Start and before the first connection
    // needs the password.
    setenv("PGPASSFILE", passFile_.c_str(), 1);
    Start();
}

// The server stops before its directory is deleted. Errors in the clean-up are dropped so that
// nothing is thrown from the destructor.
PostgresCluster::~PostgresCluster() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove(passFile_, ignored);
}

// Uses the port and data directory already chosen, so it can follow Stop and bring the same data
// back. Giving up fsync is acceptable only because the data is thrown away.
void PostgresCluster::Start() {
    std::vector<std::string> args{(bin_ / "postgres").string(),
                                  "-D",
                                  (dir_ / "data").string(),
                                  "-p",
                                  std::to_string(port_),
                                  "-k",
                                  dir_.string(),
                                  "-c",
                                  "listen_addresses=127.0.0.1",
                                  "-c",
                                  "fsync=off",
                                  "-c",
                                  "full_page_writes=off",
                                  "-c",
                                  "max_connections=300",
                                  "-c",
                                  "shared_buffers=64MB",
                                  "-c",
                                  "log_min_messages=fatal"};
    // The caller's settings come last, and the last value given for a setting wins, so they can
    // override the defaults above.
    for (const std::string& setting : settings_) {
        args.emplace_back("-c");
        args.push_back(setting);
    }
    server_ = ChildProcess::Start(args, {"PATH=/usr/bin:/bin", "LANG=C"}, (dir_ / "postgres.log").string(),
                                  -1, as_);
    const std::string address = Address("postgres");
    // The process exists before it accepts connections, so it is polled for up to 30 seconds.
    if (!WaitFor([&] { return PQping(address.c_str()) == PQPING_OK; }, std::chrono::seconds(30)))
        throw std::runtime_error("PostgreSQL did not start; see " + (dir_ / "postgres.log").string());
}

void PostgresCluster::Stop() {
    if (server_.Running()) server_.Stop(SIGINT);  // fast shutdown: sessions are cut, the data is kept
}

std::string PostgresCluster::Address(const std::string& database) const {
    return "postgres://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

// Names count up from test_1, so no two calls on one cluster share a database.
std::string PostgresCluster::NewDatabase() {
    const std::string name = "test_" + std::to_string(++databases_);
    PGconn* admin = PQconnectdb(Address("postgres").c_str());
    PGresult* result = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    // This one check covers a failed connection too: PQexec then yields no good result, and its
    // status reads as an error.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the text along with the connection.
    const std::string error = PQerrorMessage(admin);
    PQclear(result);
    PQfinish(admin);
    if (!ok) throw std::runtime_error("cannot create a test database: " + error);
    return Address(name);
}

}  // namespace lm::server::test
