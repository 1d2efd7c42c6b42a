#pragma once
// One libpq connection with the statements prepared on it, each prepared once under a name of its own the
// first time its text is run. A connection serves one transaction at a time.
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lm::server {

// A statement the server refused, with its SQLSTATE ("40P01", "25006", ...; empty when the connection
// itself failed).
class PostgresError : public std::runtime_error {
public:
    PostgresError(const std::string& message, std::string state)
        : std::runtime_error(message), state(std::move(state)) {}
    std::string state;
};

class PostgresResult {
public:
    explicit PostgresResult(PGresult* result) : result_(result, PQclear) {}
    int Rows() const { return PQntuples(result_.get()); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    int64_t Int(int row, int column) const;
    std::optional<int64_t> OptionalInt(int row, int column) const {
        if (IsNull(row, column)) return std::nullopt;
        return Int(row, column);
    }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_.get(), row, column),
                           static_cast<size_t>(PQgetlength(result_.get(), row, column)));
    }
    // Rows an INSERT, UPDATE or DELETE touched.
    int64_t Changed() const;
    std::string Command() const { return PQcmdStatus(result_.get()); }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

// A statement parameter as text; empty for NULL.
using PostgresParam = std::optional<std::string>;

class PostgresConnection {
public:
    // Connects; throws PostgresError with libpq's reason when the server cannot be reached.
    explicit PostgresConnection(const std::string& address);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs the statement of this text, prepared once on this connection; throws PostgresError.
    PostgresResult Run(const char* sql, const std::vector<PostgresParam>& params);
    // Opens a transaction with begin (a BEGIN statement) sent in one go with the next Run, which saves
    // every transaction a round trip; the snapshot starts with that first statement either way. Until
    // then nothing is open, and nothing needs ending.
    void BeginWithNext(const char* begin) { pendingBegin_ = begin; }
    bool BeginPending() const { return pendingBegin_ != nullptr; }
    void DropPendingBegin() { pendingBegin_ = nullptr; }
    // Runs SQL text without parameters (transaction control, schema changes); throws PostgresError.
    PostgresResult Execute(const std::string& sql);
    // Streams rows into a COPY ... FROM STDIN statement: next fills one chunk of COPY text at a time and
    // returns false when there is no more. Throws PostgresError.
    void CopyIn(const std::string& sql, const std::function<bool(std::string& chunk)>& next);
    // False once the connection is lost or inside a transaction it cannot leave.
    bool Reusable() const;
    bool Lost() const { return PQstatus(connection_) != CONNECTION_OK; }

private:
    PostgresResult Check(PGresult* result);
    // The name the statement is prepared under, preparing it the first time.
    const std::string& Prepared(const char* sql, size_t paramCount);
    // The pending BEGIN and one prepared statement in one pipeline; the statement's result.
    PostgresResult RunAfterBegin(const std::string& name, const std::vector<const char*>& values);
    // The next command's result in a pipeline, and the end marker after it.
    PGresult* NextResult();

    PGconn* connection_ = nullptr;
    std::map<const char*, std::string> prepared_;
    const char* pendingBegin_ = nullptr;
};

// Up to size connections to one address, made when first needed and kept while they work.
class PostgresPool {
public:
    PostgresPool(std::string address, int size, std::chrono::milliseconds wait)
        : address_(std::move(address)), size_(std::max(1, size)), wait_(wait) {}

    // An idle connection, or a new one while fewer than size are open (*fresh tells which); throws
    // std::runtime_error when none frees up within the wait or the database cannot be reached.
    std::unique_ptr<PostgresConnection> Acquire(bool* fresh);
    // A connection lost with the server (a restart, a network cut) is dropped rather than kept, so the
    // next request connects anew and the instance recovers by itself once the database is back.
    void Release(std::unique_ptr<PostgresConnection> connection);
    const std::string& Address() const { return address_; }
    int Size() const { return size_; }

private:
    std::string address_;
    int size_;
    std::chrono::milliseconds wait_;
    std::mutex lock_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    int open_ = 0;  // connections in use or idle
};

// Parameters from values: integers and text; std::nullopt for NULL.
inline PostgresParam Param(int64_t value) {
    return std::to_string(value);
}
inline PostgresParam Param(const std::string& value) {
    return value;
}
inline PostgresParam Param(const std::optional<int64_t>& value) {
    return value ? Param(*value) : std::nullopt;
}

}  // namespace lm::server
