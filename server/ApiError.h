#pragma once
// A refused request: the HTTP status, a stable error code and a sentence for people, plus any fields the
// client reads from the refusal's body.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace lm::server {

struct ApiError : std::runtime_error {
    ApiError(int status, std::string code, const std::string& message, nlohmann::json extra = nullptr)
        : std::runtime_error(message), status(status), code(std::move(code)), extra(std::move(extra)) {}

    nlohmann::json Body() const {
        nlohmann::json body = extra.is_object() ? extra : nlohmann::json::object();
        body["error"] = code;
        body["message"] = what();
        return body;
    }

    int status;
    std::string code;
    nlohmann::json extra;
};

// Statuses used for refusals. 400 and 418 carry fixed meanings for the client (device not linked, session
// expired), so malformed input is answered with 422 instead of 400.
namespace status {
constexpr int kUnknownDevice = 400;
constexpr int kRefusedCode = 400;  // a friend code that cannot be used; the client reads the body
constexpr int kForbidden = 403;    // bad, stale or replayed signature
constexpr int kNotFound = 404;
constexpr int kConflict = 409;  // not possible in the current state (already collected, no such match, ...)
constexpr int kTooLarge = 413;
constexpr int kSessionExpired = 418;
constexpr int kInvalid = 422;    // malformed or out-of-range fields
constexpr int kNotEnough = 402;  // too few coins or gems
constexpr int kTooMany = 429;
}  // namespace status

}  // namespace lm::server
