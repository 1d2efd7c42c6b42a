#pragma once
// Moves a SQLite database into an empty PostgreSQL one: every table, row for row, in one transaction that
// is committed only when the row counts agree and every account's balances equal the sum of its ledger on
// both sides. Nothing is written into a database that already holds data.
#include <ostream>
#include <string>

namespace lm::server {

// Throws std::runtime_error with a one-line reason; on success writes what was copied to report.
void CopySqliteToPostgres(const std::string& sqlitePath, const std::string& postgresAddress,
                          std::ostream& report);

}  // namespace lm::server
