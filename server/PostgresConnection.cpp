/*
 * Runs statements over one libpq connection and shares such connections through a bounded pool. A
 * pending BEGIN and the deferred statements gather on the connection until Run or Finish sends
 * them ahead of its own command in one pipeline; with nothing waiting, a plain exchange is used.
 * Results pass through Check, which owns them and turns failures into PostgresError. An answer
 * left by FinishLater must be read before another command is sent, so the methods that talk to the
 * server collect it first. The pool tests an idle connection before lending it and counts the
 * places in use under its lock.
 */
#include "server/PostgresConnection.h"

#include <poll.h>

#include <charconv>

namespace lm::server {

namespace {

// libpq's messages run over several lines with tabs; the server reports one line.
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const bool space = c == '\n' || c == '\t' || c == ' ';
        // Drops leading blanks and collapses runs, so "a\n\tb" becomes "a b".
        if (space && (line.empty() || line.back() == ' ')) continue;
        line += space ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

}  // namespace

int64_t PostgresResult::Int(int row, int column) const {
    const char* text = PQgetvalue(result_.get(), row, column);
    const char* end = text + PQgetlength(result_.get(), row, column);
    int64_t value = 0;
    const auto [ptr, error] = std::from_chars(text, end, value);
    // The whole text must be a number: "12.5" stops at the point and is refused. A NULL reads as
    // empty text and throws too, so nullable columns go through OptionalInt.
    if (error != std::errc() || ptr != end)
        throw PostgresError("database: not an integer: " + std::string(text), "");
    return value;
}

int64_t PostgresResult::Changed() const {
    const char* text = PQcmdTuples(result_.get());
    int64_t value = 0;
    // The count is empty text for commands that touch no rows, which leaves value at 0.
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

PostgresConnection::PostgresConnection(const std::string& address) {
    connection_ = PQconnectdb(address.c_str());
    // libpq hands back a connection object even after a failure. It is freed here because a
    // constructor that throws never gets its destructor run.
    if (PQstatus(connection_) != CONNECTION_OK) {
        const std::string reason = OneLine(PQerrorMessage(connection_));
        PQfinish(connection_);
        connection_ = nullptr;
        throw PostgresError("cannot connect to the database: " + reason, "");
    }
    // Warnings and notices (an existing table in a migration, ...) are not for the request log.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection() {
    if (connection_) PQfinish(connection_);
}

// Takes ownership of raw before looking at it, so the result is freed on the throwing path as
// well. A null raw counts as a failure, with the message taken from the connection and an empty
// SQLSTATE.
PostgresResult PostgresConnection::Check(PGresult* raw) {
    PostgresResult result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = raw ? PQresultErrorMessage(raw) : PQerrorMessage(connection_);
    throw PostgresError("database: " + OneLine(message), state ? state : "");
}

// The map is keyed by the pointer, not by the characters, so sql must point to text that stays in
// place unchanged, as a literal does. Names run s1, s2 and so on, and one is recorded only after
// the server accepted the statement, so a failed preparation can be tried again.
const std::string& PostgresConnection::Prepared(const char* sql, size_t paramCount) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        std::string name = std::to_string(prepared_.size() + 1);
        name.insert(name.begin(), 's');
        Check(PQprepare(connection_, name.c_str(), sql, static_cast<int>(paramCount), nullptr));
        found = prepared_.emplace(sql, name).first;
    }
    return found->second;
}

namespace {

// The pointers borrow from params, which must outlive the send; a null pointer is how libpq takes
// NULL.
std::vector<const char*> ValuesOf(const std::vector<PostgresParam>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const PostgresParam& param : params)
        values.push_back(param ? param->c_str() : nullptr);
    return values;
}

}  // namespace

PostgresResult PostgresConnection::Run(const char* sql, const std::vector<PostgresParam>& params) {
    CollectLeftAnswer();
    const std::string& name = Prepared(sql, params.size());
    if (pendingBegin_ || !deferred_.empty()) return RunPipelined(&name, nullptr, params);
    const std::vector<const char*> values = ValuesOf(params);
    return Check(PQexecPrepared(connection_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                nullptr, nullptr, 0));
}

void PostgresConnection::Defer(const char* sql, std::vector<PostgresParam> params) {
    deferred_.push_back(Deferred{sql, std::move(params)});
}

// The caller owns the result returned. Reading on to the null matters because in a pipeline it
// separates one command's results from the next; leaving it unread would shift the answers that
// follow.
PGresult* PostgresConnection::NextResult() {
    PGresult* result = PQgetResult(connection_);
    if (!result) return nullptr;
    // A command's results end with a null; a lost connection may repeat its error, so only a few are read.
    for (int extra = 0; extra < 4; ++extra) {
        PGresult* more = PQgetResult(connection_);
        if (!more) break;
        PQclear(more);
    }
    return result;
}

// Exactly one of lastName and lastCommand is used: a name goes out with lastParams, a command
// without any.
PostgresResult PostgresConnection::RunPipelined(const std::string* lastName, const char* lastCommand,
                                                const std::vector<PostgresParam>& lastParams) {
    // Preparing is an exchange of its own, so every statement is prepared before the pipeline starts.
    std::vector<const std::string*> names;
    // The pointers stay valid while later statements are added, because a std::map does not move
    // its entries.
    for (const Deferred& statement : deferred_)
        names.push_back(&Prepared(statement.sql, statement.params.size()));
    // Taken off the connection only after the preparing is done, so a statement that cannot be
    // prepared leaves the BEGIN and the queue as they were.
    const char* begin = std::exchange(pendingBegin_, nullptr);
    std::vector<Deferred> queued = std::exchange(deferred_, {});
    if (PQenterPipelineMode(connection_) != 1) return Check(nullptr);
    const auto sendPrepared = [this](const std::string& name, const std::vector<PostgresParam>& params) {
        const std::vector<const char*> values = ValuesOf(params);
        return PQsendQueryPrepared(connection_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                   nullptr, nullptr, 0) == 1;
    };
    const auto sendCommand = [this](const char* command) {
        return PQsendQueryParams(connection_, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    bool sent = !begin || sendCommand(begin);
    for (size_t i = 0; sent && i < queued.size(); ++i)
        sent = sendPrepared(*names[i], queued[i].params);
    sent = sent && (lastName ? sendPrepared(*lastName, lastParams) : sendCommand(lastCommand)) &&
           PQpipelineSync(connection_) == 1;
    std::vector<PGresult*> results;
    if (sent) {
        // One result per command: a BEGIN, two deferred statements and the last one make four, in
        // the order sent.
        const size_t commands = (begin ? 1 : 0) + queued.size() + 1;
        for (size_t i = 0; i < commands; ++i)
            results.push_back(NextResult());
        // The sync point answers after the commands, and it has to be read before libpq agrees to
        // leave pipeline mode.
        if (PGresult* sync = PQgetResult(connection_)) PQclear(sync);
    }
    PQexitPipelineMode(connection_);
    // Over a lost connection nothing ran: the queue is kept for the transaction to take elsewhere.
    if (Lost()) deferred_ = std::move(queued);
    if (results.empty()) return Check(nullptr);
    // The first failure is the one to report: the commands after it were not run at all.
    std::optional<PostgresError> failure;
    // Stops short of the last result, which is the caller's answer. Check frees what it is given,
    // so only the results skipped after a failure are cleared by hand.
    for (size_t i = 0; i + 1 < results.size(); ++i) {
        if (failure) {
            PQclear(results[i]);
            continue;
        }
        try {
            Check(results[i]);
        } catch (const PostgresError& error) {
            failure = error;
        }
    }
    if (failure) {
        PQclear(results.back());
        throw *failure;
    }
    return Check(results.back());
}

std::optional<PostgresResult> PostgresConnection::Finish(const char* command) {
    CollectLeftAnswer();
    // A BEGIN that was never sent is simply forgotten, and the empty return tells the caller that
    // no transaction existed.
    if (pendingBegin_ && deferred_.empty()) {
        pendingBegin_ = nullptr;
        return std::nullopt;
    }
    if (pendingBegin_ || !deferred_.empty()) return RunPipelined(nullptr, command, {});
    return Check(PQexec(connection_, command));
}

void PostgresConnection::FinishLater(const char* command) {
    CollectLeftAnswer();
    // Queued statements may still fail and somebody has to hear of it, so in this case the call
    // waits for the answer like Finish.
    if (!deferred_.empty() || pendingBegin_) {
        Finish(command);
        return;
    }
    answerLeft_ = PQsendQuery(connection_, command) == 1;
}

void PostgresConnection::CollectLeftAnswer() {
    // The flag is cleared before reading, so a ROLLBACK that throws below does not make the next
    // call wait for an answer already taken.
    if (!std::exchange(answerLeft_, false)) return;
    // The end of a transaction that only read: its failure loses nothing and is no concern of the work
    // that comes next, as long as the connection is out of that transaction (a lost one fails its next
    // use, where the caller can start again).
    PQclear(NextResult());
    if (InTransaction()) Check(PQexec(connection_, "ROLLBACK"));
}

PostgresResult PostgresConnection::Execute(const std::string& sql) {
    CollectLeftAnswer();
    return Check(PQexec(connection_, sql.c_str()));
}

void PostgresConnection::CopyIn(const std::string& sql, const std::function<bool(std::string&)>& next) {
    CollectLeftAnswer();
    PGresult* started = PQexec(connection_, sql.c_str());
    // Check throws for a statement the server refused; the throw after it covers one that ran but
    // was not a COPY from the client.
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        Check(started);
        throw PostgresError("database: COPY did not start", "");
    }
    PQclear(started);
    std::string chunk;
    bool sent = true;
    while (sent && next(chunk)) {
        sent = PQputCopyData(connection_, chunk.data(), static_cast<int>(chunk.size())) == 1;
        // next gets an empty chunk each time, and whatever it leaves there when it returns false
        // is not sent.
        chunk.clear();
    }
    // A null message completes the COPY; a text makes the server fail it, so a half-sent stream
    // does not count as a finished one.
    if (PQputCopyEnd(connection_, sent ? nullptr : "the copy was interrupted") != 1 || !sent) {
        throw PostgresError("database: " + OneLine(PQerrorMessage(connection_)), "");
    }
    // The COPY's own result, then the end of results.
    for (PGresult* result = PQgetResult(connection_); result; result = PQgetResult(connection_))
        Check(result);
}

bool PostgresConnection::EndedWhileIdle() {
    try {
        // Comes before the poll, since an answer still on its way would make the socket readable
        // and pass for the server's goodbye.
        CollectLeftAnswer();
    } catch (const PostgresError&) {
        return true;
    }
    if (Lost()) return true;
    pollfd socket{PQsocket(connection_), POLLIN, 0};
    // With a zero timeout poll only looks. Readable data, a hang-up and a failure of poll itself
    // all give a nonzero value, so doubt leads to a new connection.
    return poll(&socket, 1, 0) != 0;
}

std::unique_ptr<PostgresConnection> PostgresPool::Acquire(bool* fresh) {
    std::unique_lock<std::mutex> guard(lock_);
    // Either an idle connection or room for a new one ends the wait.
    if (!returned_.wait_for(guard, wait_, [this] { return !idle_.empty() || open_ < size_; })) {
        throw std::runtime_error("database: no free connection");
    }
    while (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        // The check may read from the network, so other threads are let in meanwhile. The
        // connection is off the idle list but still counted in open_, so its place cannot be given
        // away.
        guard.unlock();
        const bool ended = connection->EndedWhileIdle();
        guard.lock();
        if (!ended) {
            if (fresh) *fresh = false;
            return connection;
        }
        // Its place goes to a new connection below.
        --open_;
    }
    // The place is claimed before the lock is dropped; otherwise two threads connecting at once
    // could both take the last one and exceed size_.
    ++open_;
    guard.unlock();
    if (fresh) *fresh = true;
    try {
        return std::make_unique<PostgresConnection>(address_);
    } catch (...) {
        // Gives the claimed place back and wakes a waiter, or failed connects would use up the
        // pool for good.
        guard.lock();
        --open_;
        returned_.notify_one();
        throw;
    }
}

// Takes a null pointer too, which just frees the place. Both branches make Acquire's condition
// true for one waiter, hence the single notify.
void PostgresPool::Release(std::unique_ptr<PostgresConnection> connection) {
    std::lock_guard<std::mutex> guard(lock_);
    if (connection && connection->Reusable()) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    returned_.notify_one();
}

// A connection still inside a transaction is not kept, so the borrower has to end its transaction
// before releasing if the connection is to be reused.
bool PostgresConnection::Reusable() const {
    if (PQstatus(connection_) != CONNECTION_OK) return false;
    const PGTransactionStatusType status = PQtransactionStatus(connection_);
    // A transaction ended by FinishLater is busy until its answer is read; it holds nothing by then.
    return status == PQTRANS_IDLE || (answerLeft_ && status == PQTRANS_ACTIVE);
}

// A failed transaction counts as well, since the server refuses further work until it is rolled
// back. A command still in progress does not.
bool PostgresConnection::InTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(connection_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

}  // namespace lm::server
