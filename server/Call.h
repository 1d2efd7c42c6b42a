#pragma once
// One request as a handler sees it: the checked fields, the caller's device and account, and the open
// transaction every read and write of the handler goes through.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

#include "server/HttpRequest.h"
#include "server/RequestFields.h"
#include "server/Storage.h"

namespace lm::server {

struct Call {
    const HttpRequest& request;
    RequestFields fields;
    // The keyed hash of the device identifier ("x-uuid", else the form's "uuid"); empty when none was
    // sent. The identifier itself is a credential and goes no further than the HTTP front.
    std::string device;
    std::string peer;                  // the client's address (a trusted proxy's forwarded one)
    std::string sessionKey;            // what the "x-session" token is stored under (SessionKey)
    StorageTransaction* tx = nullptr;  // null on routes that use no storage
    std::optional<Account> account;    // set on routes that need a session
    std::string contentType = "application/json";
    std::string rawBody;  // replies that are not JSON (pictures)
    // A refusal whose writes still commit (a refused score is recorded as such): its status; the handler
    // returns the refusal's body.
    int status = 200;
    // Work that needs none of the transaction, run once it has committed, outside the write lock and
    // before the reply goes (on the connection's thread where the writer answers). Its failure fails
    // nothing.
    std::function<void()> afterCommit;

    StorageTransaction& Tx() { return *tx; }
    Account& Player() { return *account; }
};

using Handler = std::function<nlohmann::json(Call&)>;

// A JSON reply's body text; text that is not valid UTF-8 is replaced rather than refused.
inline std::string ReplyText(const nlohmann::json& reply) {
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

enum class Access {
    kPublic,   // storage, no session
    kSession,  // storage and a valid session
    // A valid session and storage read from a snapshot beside the writer; a call that turns out to need a
    // write runs again from the start in a writing transaction.
    kSessionReading,
    // The same for a read of a few rows by key: run on the connection's thread where the storage has a
    // writer thread, since handing it to a worker and back costs more than the read itself.
    kSessionQuickRead,
    kStateless,  // neither
};

}  // namespace lm::server
