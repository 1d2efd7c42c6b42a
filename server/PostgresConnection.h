#pragma once
// One libpq connection with the statements prepared on it, each prepared once under a name of its own the
// first time its text is run. A connection serves one transaction at a time. Each exchange with the
// server costs both sides a wake-up, which is most of what a short statement costs, so statements whose
// results nobody reads wait and go out in one pipeline with the next statement that must be answered
// (or with the COMMIT).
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
#include <utility>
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

    // Runs the statement of this text, prepared once on this connection, after the statements deferred
    // before it, in the same exchange; throws PostgresError (the first failure of them all).
    PostgresResult Run(const char* sql, const std::vector<PostgresParam>& params);
    // Queues a statement whose result is not needed: it runs, in order, with the next Run or Finish,
    // and its failure is thrown there (a failed statement fails its whole transaction either way).
    void Defer(const char* sql, std::vector<PostgresParam> params);
    struct Deferred {
        const char* sql;
        std::vector<PostgresParam> params;
    };
    // The queued statements, taken off this connection (to run them on another).
    std::vector<Deferred> TakeDeferred() { return std::exchange(deferred_, {}); }
    // Ends the transaction with command (COMMIT, ROLLBACK) after the deferred statements, in one exchange;
    // its result. When nothing has run yet (the BEGIN is still pending) nothing is sent.
    std::optional<PostgresResult> Finish(const char* command);
    // Sends command without waiting for its answer, which is read before the connection's next use: for
    // ending a transaction that wrote nothing, whose end nobody needs to wait for.
    void FinishLater(const char* command);
    // Opens a transaction with begin (a BEGIN statement) sent in one go with the next Run, which saves
    // every transaction a round trip; the snapshot starts with that first statement either way. Until
    // then nothing is open, and nothing needs ending.
    void BeginWithNext(const char* begin) { pendingBegin_ = begin; }
    bool BeginPending() const { return pendingBegin_ != nullptr; }
    void DropPendingBegin() {
        pendingBegin_ = nullptr;
        deferred_.clear();
    }
    // Inside a transaction (open or failed) that must still be ended.
    bool InTransaction() const;
    // Runs SQL text without parameters (transaction control, schema changes); throws PostgresError.
    PostgresResult Execute(const std::string& sql);
    // Streams rows into a COPY ... FROM STDIN statement: next fills one chunk of COPY text at a time and
    // returns false when there is no more. Throws PostgresError.
    void CopyIn(const std::string& sql, const std::function<bool(std::string& chunk)>& next);
    // False once the connection is lost or inside a transaction it cannot leave.
    bool Reusable() const;
    bool Lost() const { return PQstatus(connection_) != CONNECTION_OK; }
    // True when the server ended this idle connection while nobody was asking (a restart, an idle
    // timeout): nothing is owed on an idle connection, so anything that came is its end. Costs no
    // exchange, so a pooled connection is checked before each transaction takes it.
    bool EndedWhileIdle();

private:
    PostgresResult Check(PGresult* result);
    // The name the statement is prepared under, preparing it the first time.
    const std::string& Prepared(const char* sql, size_t paramCount);
    // The pending BEGIN, the deferred statements and then last (a prepared statement's name with its
    // parameters, or a command without them) in one pipeline; last's result.
    PostgresResult RunPipelined(const std::string* lastName, const char* lastCommand,
                                const std::vector<PostgresParam>& lastParams);
    // The next command's result in a pipeline, and the end marker after it.
    PGresult* NextResult();
    // Reads the answer of FinishLater's command, when one is outstanding.
    void CollectLeftAnswer();

    PGconn* connection_ = nullptr;
    std::map<const char*, std::string> prepared_;
    const char* pendingBegin_ = nullptr;
    std::vector<Deferred> deferred_;
    bool answerLeft_ = false;  // FinishLater's answer is still to be read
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
