/*
 * Turns the text given to --db into a DatabaseAddress and opens the matching storage. Parse tries
 * the PostgreSQL prefixes first, then refuses near misses, and takes whatever is left as a SQLite
 * path. As it refuses an address with a password, Describe can show the address unchanged.
 */
#include "server/DatabaseAddress.h"

#include <libpq-fe.h>

#include <stdexcept>

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace lm::server {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

DatabaseAddress DatabaseAddress::Parse(const std::string& text) {
    DatabaseAddress address;
    if (StartsWith(text, "postgres://") || StartsWith(text, "postgresql://")) {
        char* error = nullptr;
        // libpq fills in only what the text itself sets, without defaults or environment:
        // PGPASSWORD does not trip the password check below, and PGDATABASE cannot stand in for a
        // missing database name.
        PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
        if (!options) {
            std::string reason = error ? error : "it cannot be read";
            PQfreemem(error);
            // libpq ends its messages with a line break, and the reason has to stay on one line.
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '.'))
                reason.pop_back();
            throw std::invalid_argument("--db: not a valid PostgreSQL address: " + reason);
        }
        bool password = false;
        bool database = false;
        for (PQconninfoOption* option = options; option->keyword; ++option) {
            if (!option->val || !*option->val) continue;
            const std::string keyword = option->keyword;
            if (keyword == "password") password = true;
            if (keyword == "dbname") database = true;
        }
        PQconninfoFree(options);
        if (password) {
            throw std::invalid_argument(
                "--db: the address holds a password, which `ps` and logs would show; put it in PGPASSWORD or "
                "a password file of mode 0600 (PGPASSFILE) instead");
        }
        if (!database) throw std::invalid_argument("--db: the PostgreSQL address names no database");
        address.kind = Kind::kPostgres;
        address.postgresUrl = text;
        return address;
    }
    // Without this test "postgres:game" would be taken for a SQLite file of that name.
    if (StartsWith(text, "postgres:") || StartsWith(text, "postgresql:")) {
        throw std::invalid_argument("--db: a PostgreSQL address starts with postgres://");
    }
    if (text.find("://") != std::string::npos) {
        throw std::invalid_argument(
            "--db: unknown kind of database address (sqlite: or postgres:// expected)");
    }
    // "sqlite:game.db" and "game.db" both give the path "game.db"; 7 is the length of the prefix.
    address.sqlitePath = StartsWith(text, "sqlite:") ? text.substr(7) : text;
    if (address.sqlitePath.empty()) throw std::invalid_argument("--db: the SQLite address names no file");
    return address;
}

std::string DatabaseAddress::Describe() const {
    return kind == Kind::kSqlite ? "sqlite:" + sqlitePath : postgresUrl;
}

std::unique_ptr<Storage> OpenStorage(const DatabaseAddress& address, int poolSize) {
    if (address.kind == DatabaseAddress::Kind::kPostgres) {
        return std::make_unique<PostgresStorage>(address.postgresUrl, poolSize);
    }
    return std::make_unique<SqliteStorage>(address.sqlitePath);
}

}  // namespace lm::server
