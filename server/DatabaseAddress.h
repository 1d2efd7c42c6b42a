#pragma once
// Where the server keeps its data, as given to --db: a SQLite file (a path, or "sqlite:" and a path) or a
// PostgreSQL server ("postgres://" or "postgresql://"). Passwords never travel in the address, where `ps`
// and logs would show them: libpq takes them from PGPASSWORD or a password file only its owner can read.
#include <memory>
#include <string>

#include "server/Storage.h"

namespace lm::server {

struct DatabaseAddress {
    enum class Kind { kSqlite, kPostgres };
    Kind kind = Kind::kSqlite;
    std::string sqlitePath;   // kSqlite
    std::string postgresUrl;  // kPostgres: the address as given, without a password

    // Throws std::invalid_argument with a one-line reason for an address that cannot be used.
    static DatabaseAddress Parse(const std::string& text);
    // The address as it may be shown to people.
    std::string Describe() const;
};

// Opens the storage at the address, migrating its schema; a PostgreSQL storage keeps up to poolSize
// connections. Throws std::runtime_error with a one-line reason when it cannot be opened.
std::unique_ptr<Storage> OpenStorage(const DatabaseAddress& address, int poolSize);

}  // namespace lm::server
