#pragma once
// Salvage of a damaged database: everything that can still be read is copied, table by table and row by
// row, into a new database made with the current schema, and what could not be read is reported. The
// damaged file is only read, never changed.
#include <cstdint>
#include <string>
#include <vector>

namespace lm::server {

struct SalvagedTable {
    std::string name;
    int64_t copied = 0;
    int64_t refused = 0;  // read, but refused by the new database's constraints
    bool whole = true;    // false when damaged pages stopped or interrupted the reading
    std::string lost;     // what was not read, for people
};

struct SalvageReport {
    std::vector<SalvagedTable> tables;
    std::vector<std::string> notes;  // tables that could not be read at all, keys carried over, ...
    bool AnythingLost() const;
    std::string Text() const;  // one line a table, then the notes
};

// Throws std::runtime_error when the target exists, the damaged file cannot be opened at all, or its
// schema is from a newer server. The device key and signing secret files beside the damaged database
// are copied beside the new one, so its players stay signed in.
SalvageReport SalvageDatabase(const std::string& damagedPath, const std::string& targetPath);

}  // namespace lm::server
