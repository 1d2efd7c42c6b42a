// lumora-server: the game server as a service an operator runs.
#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "server/DatabaseAddress.h"
#include "server/DatabaseCopy.h"
#include "server/GameRules.h"
#include "server/GameServer.h"
#include "server/SecretFile.h"
#include "server/SqliteSalvage.h"
#include "server/SqliteStorage.h"

namespace {

// Splits at the last colon, so ":::8080" gives host "::" and port 8080. A missing colon or an
// empty host is refused. The host is written before the port is checked, so after a false result
// neither output may be used.
bool SplitListen(const std::string& listen, std::string* host, int* port) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    *host = listen.substr(0, colon);
    try {
        size_t used = 0;
        *port = std::stoi(listen.substr(colon + 1), &used);
        // stoi stops at the first character that is not a digit, so the whole tail must have been
        // consumed: "80x" uses 2 of 3 characters and is refused.
        return used == listen.size() - colon - 1 && *port >= 0 && *port <= 65535;
    } catch (const std::exception&) {
        // stoi throws for an empty or non-numeric port ("host:") and for one too large for an int;
        // both count as a malformed address.
        return false;
    }
}

}  // namespace

// Parses the options, runs a subcommand and returns if one was named, and otherwise serves until a
// signal arrives. Exit codes: 0 for success, 1 for a failure at work, 2 for a malformed address, 3
// for a salvage that lost something; errors found while parsing options exit with CLI11's own
// codes.
int main(int argc, char** argv) {
    using namespace lm::server;
    CLI::App app{"lumora-server: the Bingo Lumora game server"};
    ServerSettings settings;
    std::string listen = "127.0.0.1:8080";
    // Empty means the option was not given, which is how the secret's source is chosen further
    // down.
    std::string secretFile;
    std::string logPath = "-";
    bool quiet = false;
    app.add_option("--listen", listen, "address and port to listen on, HOST:PORT (port 0 picks a free one)")
        ->capture_default_str();
    // Read before --db is declared, so the help shows the environment's path as the default and an
    // explicit --db still overrides it. An empty variable counts as unset.
    if (const char* fromEnvironment = std::getenv("LUMORA_DB"); fromEnvironment && *fromEnvironment)
        settings.databasePath = fromEnvironment;
    app.add_option(
           "--db", settings.databasePath,
           "database: a SQLite file (created when absent; or sqlite:FILE) or postgres://HOST:PORT/NAME "
           "(password from PGPASSWORD or a 0600 PGPASSFILE); default: $LUMORA_DB, else")
        ->capture_default_str();
    // The range is tested while the command line is parsed, so a value such as 0 ends the run
    // before any database is opened.
    app.add_option("--db-pool", settings.databasePoolSize,
                   "PostgreSQL connections this instance keeps at most")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    app.add_option("--config", settings.rulesPath, "game rules JSON replacing the built-in defaults");
    app.add_option(
        "--secret-file", secretFile,
        "file (mode 0600) holding the signing secret; default: $LUMORA_SIGNING_SECRET, else DB.secret, "
        "created on first run");
    app.add_option("--public-url", settings.publicUrl, "base address clients are told to use");
    app.add_option("--session-lifetime", settings.sessionLifetimeSeconds,
                   "seconds a session token stays valid")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--rate-limit", settings.requestsPerSecondPerDevice,
                   "sustained requests per second allowed per device (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    // Unlike the rate, where 0 lifts the limit, the burst must be above zero.
    app.add_option("--rate-burst", settings.requestBurstPerDevice, "requests a device may send in a burst")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-body", settings.maxBodyBytes, "largest request body accepted, in bytes")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--threads", settings.threads,
                   "worker threads running requests (default: 4 for each processor the server may use)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--log", logPath, "request log file, one JSON line per request ('-': standard error)")
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "write no request log");
    std::string deviceKeyFile;
    app.add_option(
        "--device-key-file", deviceKeyFile,
        "file (mode 0600) holding the key device identifiers are hashed with; default: $LUMORA_DEVICE_KEY, "
        "else DB.device-key, created on first run");
    app.add_option("--trusted-proxy", settings.trustedProxies,
                   "address of a proxy whose X-Forwarded-For is believed (repeatable)");
    app.add_option("--address-rate-limit", settings.requestsPerSecondPerAddress,
                   "sustained requests per second allowed per client address without a session")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--max-connections-per-address", settings.maxConnectionsPerAddress,
                   "open connections allowed from one address")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-connections", settings.maxConnections, "open connections allowed in all")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--idle-timeout", settings.idleSeconds, "seconds a kept-alive connection may wait idle")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--header-timeout", settings.headerSeconds,
                   "seconds from a request's first byte to the end of its header")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--body-timeout", settings.bodySeconds, "seconds a request's body may take to arrive")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    int64_t clockOffset = 0;
    app.add_option("--clock-offset", clockOffset,
                   "seconds added to the system clock, for tests that let days or ranking periods pass");
    app.add_option(
           "--io-threads", settings.ioThreads,
           "threads carrying the connections (default: one for every two processors the server may use)")
        ->check(CLI::Range(1, 64));

    // CLI11 writes into these variables during the parse, so they must outlive it. They are
    // separate from settings.databasePath: LUMORA_DB never supplies the database of a subcommand.
    std::string checkDb, salvageDb, salvageTo;
    CLI::App* check = app.add_subcommand("check", "check a database thoroughly and say what is wrong");
    // A required option of a subcommand is demanded only when that subcommand is named, so a plain
    // server start is unaffected.
    check->add_option("--db", checkDb, "the database to check")->required();
    CLI::App* salvage =
        app.add_subcommand("salvage", "copy what can be read of a damaged database into a new one");
    salvage->add_option("--db", salvageDb, "the damaged database (only read)")->required();
    salvage->add_option("--to", salvageTo, "the new database to create")->required();
    std::string copyFrom;
    std::string copyTo;
    CLI::App* copy = app.add_subcommand(
        "copy", "copy a SQLite database into an empty PostgreSQL one, checking counts and balances");
    copy->add_option("--from", copyFrom, "the SQLite database file")->required();
    copy->add_option("--to", copyTo, "the PostgreSQL address, postgres://HOST:PORT/NAME")->required();
    // The macro returns from main on a parse error and also after --help, so everything below can
    // rely on options that passed their checks.
    CLI11_PARSE(app, argc, argv);

    // A subcommand converts to true when it was named on the command line. Its branch always
    // returns, so the server's own address, secrets and log are never looked at.
    if (*check) {
        // Only reads: an older database is not migrated by being checked.
        if (access(checkDb.c_str(), R_OK) != 0) {
            std::cerr << "lumora-server: cannot read the database " << checkDb << "\n";
            return 1;
        }
        // A value here is the description of a problem; an empty result means the database passed.
        if (auto problem = SqliteStorage::Examine(checkDb, true)) {
            std::cerr << "lumora-server: " << *problem << "\n";
            return 1;
        }
        std::cout << checkDb << ": ok\n";
        return 0;
    }
    if (*salvage) {
        try {
            const SalvageReport report = SalvageDatabase(salvageDb, salvageTo);
            std::cout << report.Text();
            std::cout << (report.AnythingLost() ? "salvaged with losses into " : "salvaged whole into ")
                      << salvageTo << "; " << salvageDb << " is unchanged\n";
            // Code 3 lets a script tell a finished but incomplete salvage from one that failed
            // with 1.
            return report.AnythingLost() ? 3 : 0;
        } catch (const std::exception& error) {
            std::cerr << "lumora-server: " << error.what() << "\n";
            return 1;
        }
    }
    // Both addresses are parsed and their kinds checked before the copy starts, so swapped
    // arguments stop it before any data is touched. The target is looked at first, so when both
    // are wrong the message is about --to.
    if (copy->parsed()) {
        try {
            const DatabaseAddress target = DatabaseAddress::Parse(copyTo);
            if (target.kind != DatabaseAddress::Kind::kPostgres)
                throw std::invalid_argument("--to: a PostgreSQL address (postgres://...) is expected");
            const DatabaseAddress source = DatabaseAddress::Parse(copyFrom);
            if (source.kind != DatabaseAddress::Kind::kSqlite)
                throw std::invalid_argument("--from: a SQLite file is expected");
            CopySqliteToPostgres(source.sqlitePath, target.postgresUrl, std::cout);
        } catch (const std::invalid_argument& error) {
            // This handler must come before the one for std::exception, which would otherwise
            // catch invalid_argument too and turn the usage code 2 into 1.
            std::cerr << "lumora-server copy: " << error.what() << "\n";
            return 2;
        } catch (const std::exception& error) {
            std::cerr << "lumora-server copy: " << error.what() << "\n";
            return 1;
        }
        return 0;
    }

    // With no offset settings.clock keeps its initial value. Otherwise the lambda holds its own
    // copy of the offset: 86400 puts the server one day ahead, and a negative value puts it
    // behind.
    if (clockOffset != 0)
        settings.clock = [clockOffset] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() +
                   clockOffset;
        };
    if (!SplitListen(listen, &settings.host, &settings.port)) {
        std::cerr << "lumora-server: --listen takes HOST:PORT\n";
        return 2;
    }
    // Declared outside the try blocks because the parsed kind decides below where secrets may come
    // from and the address then opens the storage. A malformed address exits with 2, apart from
    // the later start-up failures that exit with 1.
    DatabaseAddress database;
    try {
        database = DatabaseAddress::Parse(settings.databasePath);
    } catch (const std::invalid_argument& error) {
        std::cerr << "lumora-server: " << error.what() << "\n";
        return 2;
    }
    try {
        // The first source that is present wins: the file, then the environment, then a file
        // beside the SQLite database. A present but invalid source is an error and does not fall
        // through to the next one.
        if (!secretFile.empty()) {
            settings.signingSecrets = {ReadSecretFile(secretFile)};
        } else if (const char* fromEnvironment = std::getenv("LUMORA_SIGNING_SECRET");
                   fromEnvironment && *fromEnvironment) {
            // The message names the variable and the accepted form but leaves out the value, so a
            // mistyped secret does not end up in the output.
            if (!IsValidSecret(fromEnvironment))
                throw std::runtime_error("LUMORA_SIGNING_SECRET must hold 16 to 128 letters and digits");
            settings.signingSecrets = {fromEnvironment};
        } else if (database.kind == DatabaseAddress::Kind::kPostgres) {
            // A secret generated here would differ between instances sharing the database, and a
            // session signed by one would be refused by another.
            throw std::runtime_error(
                "with a PostgreSQL database every instance needs the same signing secret: give it with "
                "--secret-file or LUMORA_SIGNING_SECRET");
        } else {
            // The name is appended to the whole path: "game.db" gives "game.db.secret". Moving the
            // database without this file makes the next start create a new secret.
            const std::string path = database.sqlitePath + ".secret";
            settings.signingSecrets = {LoadOrCreateSecretFile(path)};
            std::cerr << "lumora-server: signing secret kept in " << path << "\n";
        }

        // Same order of sources as the signing secret. With SQLite and neither source given,
        // settings.deviceKey is left as it was.
        if (!deviceKeyFile.empty()) {
            settings.deviceKey = ReadSecretFile(deviceKeyFile);
        } else if (const char* fromEnvironment = std::getenv("LUMORA_DEVICE_KEY");
                   fromEnvironment && *fromEnvironment) {
            if (!IsValidSecret(fromEnvironment))
                throw std::runtime_error("LUMORA_DEVICE_KEY must hold 16 to 128 letters and digits");
            settings.deviceKey = fromEnvironment;
        } else if (database.kind == DatabaseAddress::Kind::kPostgres) {
            // Each instance must find a player by the same hash of the device.
            throw std::runtime_error(
                "with a PostgreSQL database every instance needs the same device key: give it with "
                "--device-key-file or LUMORA_DEVICE_KEY");
        }
        // Only a warning: the start goes on.
        if (settings.publicUrl.empty() && (settings.host == "0.0.0.0" || settings.host == "::")) {
            std::cerr << "lumora-server: listening on every address without --public-url; clients are told "
                         "to use the loopback address\n";
        }

        // The log callback refers to both objects, so they are declared ahead of the server and
        // are destroyed after it.
        std::ofstream logFile;
        std::mutex logLock;
        if (!quiet) {
            if (logPath != "-") {
                // Append mode keeps the lines of earlier runs. The file is opened only when
                // logging is on and a real path was given.
                logFile.open(logPath, std::ios::app);
                if (!logFile) throw std::runtime_error("cannot open log file " + logPath);
            }
            std::ostream& out = logPath == "-" ? std::cerr : logFile;
            settings.requestLog = [&out, &logLock](const std::string& line) {
                // Requests finish on several threads; the lock covers the text, the line end and
                // the flush, so two JSON lines cannot mix.
                std::lock_guard<std::mutex> guard(logLock);
                out << line << '\n';
                out.flush();
            };
        }

        // Loaded before the storage is opened, so an exception over the rules file ends the start
        // without touching the database.
        GameRules rules =
            settings.rulesPath.empty() ? GameRules::Defaults() : GameRules::FromFile(settings.rulesPath);
        // The server receives a reference to this object, so the storage must be declared first
        // and outlive it.
        const std::unique_ptr<Storage> storage = OpenStorage(database, settings.databasePoolSize);

        // Every connection is a descriptor: take all the system allows this process.
        rlimit files{};
        // A process may raise its soft limit up to the hard one without privileges: soft 1024 and
        // hard 4096 become 4096 for both. If either call fails, the start goes on with the limit
        // it had.
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }

        // Shutdown signals are taken by this thread alone, so every worker runs undisturbed.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // New threads inherit the mask of the thread that creates them, so this must come before
        // the server and the serving thread. Otherwise a SIGTERM could reach a thread that has it
        // unblocked and end the process without a clean stop. A signal arriving before sigwait
        // stays pending and is not lost.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        GameServer server(settings, std::move(rules), *storage);
        // Binding happens on this thread, so a failure thrown here reaches the handler below while
        // no serving thread exists. The returned port is the one to announce, since --listen may
        // have asked for port 0.
        const int port = server.Bind();
        // std::endl flushes, so a program reading this through a pipe learns the port at once.
        std::cout << "lumora-server listening on http://" << settings.host << ":" << port << std::endl;
        std::thread serving([&server] { server.Serve(); });
        int received = 0;
        // Blocks here for the server's whole life. SIGINT and SIGTERM lead to the same stop, so
        // the number received is not looked at.
        sigwait(&signals, &received);
        // Requests under way are answered and committed; idle connections are closed; then it ends.
        std::cerr << "lumora-server: stopping\n";
        // Stop is called from this thread while Serve runs on the other. The join must follow,
        // because the thread uses the server by reference and may not outlive it, the storage or
        // the log.
        server.Stop();
        serving.join();
    } catch (const std::exception& error) {
        std::cerr << "lumora-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
