/*
 * Copies a SQLite database into an empty PostgreSQL one. The source's schema version and table
 * names are checked first, then the target's emptiness, and only then is the target's schema made.
 * The rows go table by table through COPY inside one target transaction, with the row counts
 * compared for each table and the balances at the end. A failure before COMMIT throws and leaves
 * no copied rows behind, though the new empty tables stay.
 */
#include "server/DatabaseCopy.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace lm::server {

namespace {

// The source, read-only, inside one read transaction so that the whole copy sees one state.
class SqliteSource {
public:
    explicit SqliteSource(const std::string& path) {
        if (!std::filesystem::is_regular_file(path))
            throw std::runtime_error("no SQLite database at " + path);
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite hands back a handle even when opening fails, except when memory runs out, and
            // the message belongs to that handle, so it is copied before the close. The close has
            // to happen here because a constructor that throws never reaches the destructor.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("cannot open " + path + ": " + reason);
        }
        sqlite3_busy_timeout(db_, 5000);
        // A plain BEGIN takes no lock yet in SQLite; the first read fixes the state that the later
        // reads see.
        Exec("BEGIN");
    }
    ~SqliteSource() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

    // Runs a query and hands each row's values (empty optional for NULL) to row.
    template <typename Row>
    void Each(const std::string& sql, Row&& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail();
        // The statement is finalized on each way out, also when Fail or the row callback throws.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
        const int columns = sqlite3_column_count(stmt);
        std::vector<std::optional<std::string>> values(static_cast<size_t>(columns));
        for (int rc = sqlite3_step(stmt); rc != SQLITE_DONE; rc = sqlite3_step(stmt)) {
            if (rc != SQLITE_ROW) Fail();
            for (int c = 0; c < columns; ++c) {
                // The text is fetched before its length: sqlite3_column_text may convert the
                // value, and sqlite3_column_bytes then gives the size of the converted text. Using
                // that length keeps text with zero bytes inside whole.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // The same vector is filled again for the next row, so a callback must copy what
                // it wants to keep.
                values[static_cast<size_t>(c)] =
                    text ? std::optional<std::string>(
                               std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))))
                         : std::nullopt;
            }
            row(values);
        }
    }
    std::string Scalar(const std::string& sql) {
        std::string value;
        // NULL and a query without rows both give an empty text; with several rows the last one
        // wins.
        Each(sql, [&value](const auto& row) { value = row[0].value_or(""); });
        return value;
    }

private:
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() { throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_ = nullptr;
};

// One value in COPY's text format.
void AppendCopyValue(std::string& out, const std::optional<std::string>& value) {
    // An unescaped \N is COPY's mark for NULL. A text that really holds those two characters
    // leaves the loop below with its backslash doubled, so the two stay distinct, and an empty
    // text is written as nothing at all.
    if (!value) {
        out += "\\N";
        return;
    }
    // Tab separates the columns and a line break ends the row, so both must be escaped inside a
    // value, as must the backslash that starts an escape.
    for (char c : *value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Accounts whose balances differ from their ledger's sums, and the balance totals, as one line of text.
const char* const kBalanceCheck =
    "SELECT (SELECT COUNT(*) FROM accounts a LEFT JOIN (SELECT account_id, SUM(coins) AS c, SUM(gems) AS g, "
    "SUM(booster_uses) AS b FROM ledger GROUP BY account_id) l ON l.account_id = a.id WHERE a.coins <> "
    "COALESCE(l.c, 0) OR a.gems <> COALESCE(l.g, 0) OR a.booster_uses <> COALESCE(l.b, 0)), "
    "(SELECT COALESCE(SUM(coins), 0) FROM accounts), (SELECT COALESCE(SUM(gems), 0) FROM accounts), "
    "(SELECT COALESCE(SUM(booster_uses), 0) FROM accounts)";

}  // namespace

void CopySqliteToPostgres(const std::string& sqlitePath, const std::string& postgresAddress,
                          std::ostream& report) {
    SqliteSource source(sqlitePath);
    const int version = std::stoi(source.Scalar("PRAGMA user_version"));
    if (version > SqliteStorage::SchemaVersion())
        throw std::runtime_error(sqlitePath + " was written by a newer server");
    if (version < SqliteStorage::SchemaVersion()) {
        throw std::runtime_error(sqlitePath +
                                 " has an older schema; run this lumora-server on it once first");
    }
    const std::vector<std::string> tables = PostgresStorage::Tables();
    std::vector<std::string> found;
    source.Each("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                [&found](const auto& row) { found.push_back(*row[0]); });
    // A file upgraded a short while ago still keeps the signatures used before the upgrade in a table of
    // their own until they are old enough to forget: they go to the target's one table of used
    // signatures, so that a replay of one stays refused after the move.
    const char* const kSignaturesBefore = "signatures_before";
    const bool signaturesBefore = std::find(found.begin(), found.end(), kSignaturesBefore) != found.end();
    // An unknown table stops the copy, as its rows would otherwise be left behind unnoticed. A
    // known table missing from the source is caught later: it yields no columns, which does not
    // match the target's.
    for (const std::string& name : found) {
        if (name != kSignaturesBefore && std::find(tables.begin(), tables.end(), name) == tables.end())
            throw std::runtime_error(sqlitePath + " holds a table this server does not know: " + name);
    }

    // Emptiness is checked before the schema is made, so a database in use is never touched.
    {
        PostgresConnection probe(postgresAddress);
        for (const std::string& table : tables) {
            // to_regclass gives NULL for a table that does not exist, where selecting from it
            // would be an error. PostgreSQL writes a true boolean as "t".
            if (probe.Execute("SELECT to_regclass('" + table + "') IS NOT NULL").Text(0, 0) != "t") continue;
            if (probe.Execute("SELECT EXISTS (SELECT 1 FROM " + table + ")").Text(0, 0) == "t") {
                throw std::runtime_error("the target database is not empty (table " + table +
                                         " has rows); copy only into an empty database");
            }
        }
    }
    { PostgresStorage schema(postgresAddress, 1); }  // creates the schema

    PostgresConnection target(postgresAddress);
    target.Execute("BEGIN");
    // No server may write while the copy runs; an instance started too early waits for the copy.
    target.Execute("LOCK TABLE " + Join(tables) + " IN EXCLUSIVE MODE");
    // Asked again under the lock, because another program may have written rows between the first
    // look and the lock.
    for (const std::string& table : tables) {
        if (target.Execute("SELECT EXISTS (SELECT 1 FROM " + table + ")").Text(0, 0) == "t")
            throw std::runtime_error("the target database is not empty (table " + table + " has rows)");
    }
    std::vector<std::pair<std::string, int64_t>> copied;
    for (const std::string& table : tables) {
        std::vector<std::string> columns;
        source.Each("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid",
                    [&columns](const auto& row) { columns.push_back(*row[0]); });
        std::vector<std::string> targetColumns;
        const PostgresResult described = target.Run(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1",
            {table});
        for (int row = 0; row < described.Rows(); ++row)
            targetColumns.push_back(described.Text(row, 0));
        // The two databases may list the columns in a different order, so sorted copies are
        // compared. The copy itself keeps the source's order and names the columns in both SELECT
        // and COPY, which pairs the values correctly.
        std::vector<std::string> sortedColumns = columns;
        std::sort(sortedColumns.begin(), sortedColumns.end());
        std::sort(targetColumns.begin(), targetColumns.end());
        if (sortedColumns != targetColumns)
            throw std::runtime_error("table " + table + " has other columns in the two databases");

        // Rows are gathered in chunks of a few hundred kilobytes and streamed.
        std::string rowsOf = table;
        // Both tables are read as one set of rows, and the same expression serves the count below,
        // so the numbers agree: 10 current and 3 older signatures must give 13 in the target.
        if (table == "signatures" && signaturesBefore) {
            rowsOf = "(SELECT " + Join(columns) + " FROM signatures UNION ALL SELECT " + Join(columns) +
                     " FROM " + kSignaturesBefore + ")";
        }
        std::vector<std::string> chunks(1);
        int64_t rows = 0;
        source.Each("SELECT " + Join(columns) + " FROM " + rowsOf, [&](const auto& values) {
            std::string& line = chunks.back();
            for (size_t c = 0; c < values.size(); ++c) {
                if (c > 0) line += '\t';
                AppendCopyValue(line, values[c]);
            }
            line += '\n';
            ++rows;
            // A new chunk starts only after a finished row, so no row is split between two. The
            // reference to the current chunk is not used after this, since growing the vector may
            // move its elements.
            if (line.size() > 256 * 1024) chunks.emplace_back();
        });
        size_t next = 0;
        target.CopyIn("COPY " + table + " (" + Join(columns) + ") FROM STDIN", [&](std::string& chunk) {
            // Returning false ends the COPY. An empty table still has one chunk, an empty one, and
            // stores 0 rows.
            if (next == chunks.size()) return false;
            chunk = std::move(chunks[next++]);
            return true;
        });
        const int64_t stored = target.Execute("SELECT COUNT(*) FROM " + table).Int(0, 0);
        const int64_t counted = std::stoll(source.Scalar("SELECT COUNT(*) FROM " + rowsOf));
        // The rows sent, the rows the target holds and a separate count in the source must all
        // agree; the source's read transaction keeps that count from moving.
        if (stored != rows || stored != counted) {
            throw std::runtime_error("table " + table + ": " + std::to_string(counted) +
                                     " rows in the source, " + std::to_string(stored) + " in the target");
        }
        // The column test comes first because pg_get_serial_sequence fails for a column that does
        // not exist. With false as its last argument setval makes the given number the next one
        // handed out: a highest id of 41 gives 42 to the next row, and an empty table starts at 1.
        if (std::find(columns.begin(), columns.end(), "id") != columns.end() &&
            target.Execute("SELECT pg_get_serial_sequence('" + table + "', 'id') IS NOT NULL").Text(0, 0) ==
                "t") {
            // New rows continue after the copied ones.
            target.Execute("SELECT setval(pg_get_serial_sequence('" + table +
                           "', 'id'), COALESCE(MAX(id), 0) + 1, "
                           "false) FROM " +
                           table);
        }
        copied.emplace_back(table, stored);
    }

    std::vector<std::string> sourceCheck;
    // The same query runs on both sides and returns one row: the number of accounts that disagree
    // with their ledger, then the totals of coins, gems and booster uses.
    source.Each(kBalanceCheck, [&sourceCheck](const auto& row) {
        for (const auto& value : row)
            sourceCheck.push_back(value.value_or("0"));
    });
    const PostgresResult targetCheck = target.Execute(kBalanceCheck);
    if (sourceCheck.at(0) != "0") {
        throw std::runtime_error("the source has " + sourceCheck[0] +
                                 " accounts whose balances differ from their ledger; nothing was copied");
    }
    if (targetCheck.Text(0, 0) != "0") {
        throw std::runtime_error("after the copy " + targetCheck.Text(0, 0) +
                                 " accounts' balances differ from their ledger; nothing was copied");
    }
    // Column 0 was checked above, so the comparison starts at 1. It catches balances changed on
    // the way even where the accounts still agree with their ledgers.
    for (int c = 1; c < 4; ++c) {
        if (targetCheck.Text(0, c) != sourceCheck.at(static_cast<size_t>(c)))
            throw std::runtime_error("the balance totals differ after the copy; nothing was copied");
    }
    target.Execute("COMMIT");

    // The report is written only after COMMIT, so it never lists rows that were rolled back.
    for (const auto& [table, rows] : copied)
        report << table << ": " << rows << " rows\n";
    report << "balances match their ledgers on both sides: " << sourceCheck[1] << " coins, " << sourceCheck[2]
           << " gems, " << sourceCheck[3] << " booster uses\n";
}

}  // namespace lm::server
