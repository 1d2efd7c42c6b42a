/*
 * Rebuilds a damaged SQLite database by copying the rows that can still be read into a new file
 * with the current schema. SalvageDatabase checks the source, lets SqliteStorage create the
 * target, then runs one TableCopy per table known to both, all inside one transaction on the
 * target. Damage within a table does not stop the run: it is written into that table's
 * SalvagedTable, and the SalvageReport collects these with notes. Exceptions are for cases where
 * the run cannot go on, such as an unreadable list of tables or a failed commit.
 */
#include "server/SqliteSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "server/SqliteStorage.h"

namespace lm::server {

namespace {

// Closes the database on every way out, exceptions included; closing a null handle does nothing.
// It must be declared before the statements made on it, because sqlite3_close refuses while one of
// them is not finalized. It owns the handle, so it must not be copied.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
};

struct Stmt {
    sqlite3_stmt* stmt = nullptr;
    ~Stmt() { sqlite3_finalize(stmt); }
};

// An empty result means either that the table does not exist or that its description cannot be
// read; callers tell these apart by which database they ask. The table name is bound as a value,
// so it needs no quoting here.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> columns;
    Stmt info;
    const std::string sql = "SELECT name FROM pragma_table_info(?)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &info.stmt, nullptr) != SQLITE_OK) return columns;
    sqlite3_bind_text(info.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(info.stmt) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 0)));
    return columns;
}

// Names cannot be bound as parameters, so they are put into the SQL text quoted, with inner quotes
// doubled: a"b becomes "a""b".
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Copies one table's readable rows; reading resumes past damaged pages where the table's row ids allow.
class TableCopy {
public:
    // The same column list serves the insert and the later select, so value i of a row read
    // belongs to parameter i + 1. Columns id and name give the marks ?, ?. OR IGNORE makes a row
    // that breaks a unique or not-null rule be skipped instead of ending the copy.
    TableCopy(sqlite3* from, sqlite3* to, const std::string& table, const std::vector<std::string>& columns)
        : from_(from), table_(table), width_(static_cast<int>(columns.size())) {
        std::string list, marks;
        for (const auto& column : columns) {
            list += (list.empty() ? "" : ", ") + Quoted(column);
            marks += marks.empty() ? "?" : ", ?";
        }
        list_ = list;
        const std::string insert =
            "INSERT OR IGNORE INTO " + Quoted(table) + " (" + list + ") VALUES (" + marks + ")";
        if (sqlite3_prepare_v2(to, insert.c_str(), -1, &insert_.stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("new database: ") + sqlite3_errmsg(to));
        to_ = to;
        result_.name = table;
    }

    SalvagedTable Run() {
        Stmt probe;
        const std::string byRow =
            "SELECT rowid, " + list_ + " FROM " + Quoted(table_) + " WHERE rowid > ? ORDER BY rowid";
        // Preparing fails for a table without row ids, which is then read in its own order. If the
        // table cannot be read at all, the second way fails too and records the loss.
        if (sqlite3_prepare_v2(from_, byRow.c_str(), -1, &probe.stmt, nullptr) == SQLITE_OK) {
            CopyByRowId(probe.stmt);
        } else {
            CopyInOrder();
        }
        return result_;
    }

private:
    // first is the result column where the copied values begin: 1 when the row id stands in front,
    // 0 otherwise. Result columns count from 0, parameters from 1.
    void Insert(sqlite3_stmt* row, int first) {
        for (int i = 0; i < width_; ++i)
            sqlite3_bind_value(insert_.stmt, i + 1, sqlite3_column_value(row, first + i));
        const int rc = sqlite3_step(insert_.stmt);
        sqlite3_reset(insert_.stmt);
        // An ignored row also ends with SQLITE_DONE, so only the change count shows whether it was
        // really stored.
        if (rc == SQLITE_DONE && sqlite3_changes(to_) == 1) {
            ++result_.copied;
        } else {
            ++result_.refused;
        }
    }

    void Lose(const std::string& what) {
        result_.whole = false;
        result_.lost += (result_.lost.empty() ? "" : "; ") + what;
    }

    // Reads in ascending row id order, with after holding the last id handled, so that reading can
    // start again from any point. When a step fails, the search below finds the next readable row
    // and the outer loop goes on behind it.
    void CopyByRowId(sqlite3_stmt* select) {
        int64_t after = 0;
        while (true) {
            sqlite3_reset(select);
            sqlite3_bind_int64(select, 1, after);
            int rc;
            while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
                Insert(select, 1);
                after = sqlite3_column_int64(select, 0);
            }
            if (rc == SQLITE_DONE) return;
            // A damaged page: look further on, farther each time, for a place where the table reads again.
            const int64_t base = after;
            bool resumed = false;
            // Example: reading fails after id 100. The probes ask for rows above 101, 102, 104 and
            // 108; if the last one finds id 120, ids 101 to 119 are noted as lost and reading goes
            // on after 120. Doubling the jump crosses a million ids in about 21 probes.
            for (int64_t jump = 1; jump > 0 && base <= std::numeric_limits<int64_t>::max() - jump;
                 jump *= 2) {
                sqlite3_reset(select);
                sqlite3_bind_int64(select, 1, base + jump);
                const int probe = sqlite3_step(select);
                // No row lies beyond this point, so there is nowhere to resume; what follows base
                // is noted as lost below.
                if (probe == SQLITE_DONE) break;
                if (probe != SQLITE_ROW) continue;
                const int64_t rowid = sqlite3_column_int64(select, 0);
                Lose("the rows with ids " + std::to_string(base + 1) + " to " + std::to_string(rowid - 1) +
                     ", if any (damaged pages)");
                // The probe has already fetched this row, and the outer loop resumes strictly
                // after its id, so it must be copied here or it would be missed.
                Insert(select, 1);
                after = rowid;
                resumed = true;
                break;
            }
            if (!resumed) {
                Lose("every row after id " + std::to_string(base) + " (damaged pages)");
                return;
            }
        }
    }

    // Without row ids there is nothing to jump by, so the first failed step ends the table. The
    // loss is told by the number of rows read: 40 copied and 2 refused means every row after the
    // 42nd.
    void CopyInOrder() {
        Stmt select;
        const std::string all = "SELECT " + list_ + " FROM " + Quoted(table_);
        if (sqlite3_prepare_v2(from_, all.c_str(), -1, &select.stmt, nullptr) != SQLITE_OK) {
            Lose(std::string("the whole table (") + sqlite3_errmsg(from_) + ")");
            return;
        }
        int rc;
        while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW)
            Insert(select.stmt, 0);
        if (rc != SQLITE_DONE)
            Lose("every row after the " + std::to_string(result_.copied + result_.refused) +
                 " read (damaged pages)");
    }

    sqlite3* from_;
    sqlite3* to_ = nullptr;
    std::string table_;
    std::string list_;
    int width_;
    Stmt insert_;
    SalvagedTable result_;
};

// A missing source is normal and leaves no note, and an existing target is not overwritten.
// Failures become notes rather than exceptions, because the rows are already committed by then.
void CarryFile(const std::string& from, const std::string& to, SalvageReport& report) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(from, ec) || fs::exists(to, ec)) return;
    fs::copy_file(from, to, ec);
    if (!ec) fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
    report.notes.push_back(ec ? "could not copy " + from + " to " + to + ": " + ec.message()
                              : "copied " + from + " to " + to);
}

}  // namespace

// Refused rows count as a loss even when the table was read to its end. Notes do not count, so a
// table left out for being unknown to the schema shows only in the text.
bool SalvageReport::AnythingLost() const {
    for (const auto& table : tables)
        if (!table.whole || table.refused > 0) return true;
    return false;
}

std::string SalvageReport::Text() const {
    std::ostringstream out;
    for (const auto& t : tables) {
        out << t.name << ": " << t.copied << " rows copied";
        if (t.refused > 0) out << ", " << t.refused << " refused by the new database";
        out << (t.whole ? "; nothing lost" : "; lost: " + t.lost) << "\n";
    }
    for (const auto& note : notes)
        out << note << "\n";
    return out.str();
}

// The target must be a new file. All checks of the source come before the target is created, so a
// refused source leaves no new file behind.
SalvageReport SalvageDatabase(const std::string& damagedPath, const std::string& targetPath) {
    namespace fs = std::filesystem;
    if (fs::exists(targetPath)) throw std::runtime_error(targetPath + " already exists; name a new file");
    if (!fs::exists(damagedPath)) throw std::runtime_error(damagedPath + " does not exist");
    Handle from;
    // Read-write only so that a write-ahead log beside it can be read; nothing is written, and closing
    // does not copy the log into the file.
    if (sqlite3_open_v2(damagedPath.c_str(), &from.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot open " + damagedPath + ": " + sqlite3_errmsg(from.db));
    }
    sqlite3_db_config(from.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(from.db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    std::vector<std::string> tables;
    {
        Stmt list;
        // Tables named sqlite_ and so on are SQLite's own and are not copied as data.
        if (sqlite3_prepare_v2(
                from.db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                -1, &list.stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error("the list of tables of " + damagedPath + " cannot be read: " +
                                     sqlite3_errmsg(from.db) + "; nothing can be salvaged");
        }
        int rc;
        while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.stmt, 0)));
        // A list that breaks off is an error, unlike damage inside a table: the tables missing
        // from it could not even be named in the report.
        if (rc != SQLITE_DONE) {
            throw std::runtime_error("the list of tables of " + damagedPath + " cannot be read: " +
                                     sqlite3_errmsg(from.db) + "; nothing can be salvaged");
        }
    }
    {
        // Only a version that reads as newer is refused. An unreadable one does not stop the
        // salvage, and an older one is handled by matching columns below.
        Stmt version;
        if (sqlite3_prepare_v2(from.db, "PRAGMA user_version", -1, &version.stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(version.stmt) == SQLITE_ROW &&
            sqlite3_column_int(version.stmt, 0) > SqliteStorage::SchemaVersion()) {
            throw std::runtime_error(damagedPath +
                                     " was written by a newer server; salvage it with that one");
        }
    }
    { SqliteStorage fresh(targetPath); }  // the current schema, mode 0600

    Handle to;
    if (sqlite3_open_v2(targetPath.c_str(), &to.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot open " + targetPath + ": " + sqlite3_errmsg(to.db));
    }
    // Rows come in whatever order they can be read; the references are whole again once all are in.
    sqlite3_exec(to.db, "PRAGMA foreign_keys = OFF; BEGIN", nullptr, nullptr, nullptr);
    SalvageReport report;
    const auto known = [&to](const std::string& table) { return !ColumnsOf(to.db, table).empty(); };
    for (const std::string& table : tables) {
        if (!known(table)) {
            report.notes.push_back("table " + table + " is not part of this server's schema; left out");
            continue;
        }
        // Only columns present on both sides are copied. From id, name, old to id, name, level
        // this gives id and name; level takes its default, and a row is refused if level may not
        // be null and has none.
        std::vector<std::string> common;
        const auto targetColumns = ColumnsOf(to.db, table);
        for (const auto& column : ColumnsOf(from.db, table)) {
            if (std::find(targetColumns.begin(), targetColumns.end(), column) != targetColumns.end())
                common.push_back(column);
        }
        if (common.empty()) {
            report.tables.push_back(SalvagedTable{table, 0, 0, false, "its columns cannot be read"});
            continue;
        }
        report.tables.push_back(TableCopy(from.db, to.db, table, common).Run());
    }
    char* error = nullptr;
    // A failed commit throws instead of returning the report, whose counts would otherwise speak
    // of rows that are not in the file.
    if (sqlite3_exec(to.db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("cannot write " + targetPath + ": " + message);
    }
    // Stored device hashes depend on this key; with a newly made one, devices would no longer
    // match their accounts.
    CarryFile(damagedPath + ".device-key", targetPath + ".device-key", report);
    CarryFile(damagedPath + ".secret", targetPath + ".secret", report);
    return report;
}

}  // namespace lm::server
