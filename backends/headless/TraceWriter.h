#pragma once
// Writes the headless trace: JSON Lines, one event a line, each stamped with the virtual time "t" (seconds
// since start on the headless clock) and the "frame" number. It becomes the sink of lm::Trace and a
// listener of the log. Session tokens, signatures and every registered secret are redacted before a
// line is written, whoever emitted it.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lm::headless {

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates (truncates) the file; "-" writes to standard output. False with `error` set on failure.
    bool Open(const std::string& path, std::string& error);
    // Becomes the trace sink and a log listener; Close() or the destructor undoes both.
    void Install();
    void Close();

    // Text that must never appear in the trace (signing secrets, the embedded server's secret).
    void AddSecret(std::string secret);

    void Write(std::string_view ev, const nlohmann::json& fields);
    // One event as it would be written (without the newline); exposed for the redaction tests.
    std::string Format(std::string_view ev, const nlohmann::json& fields) const;

private:
    std::string HideSecrets(std::string line) const;

    std::FILE* out = nullptr;
    bool ownsFile = false;
    bool writeFailed = false;
    bool installed = false;
    int logListener = -1;
    std::vector<std::string> secrets;
};

// Replaces the values of credentials (session tokens, signatures, secrets, passwords, authorisation
// headers) in an HTTP event: object fields, [name, value] header pairs, form bodies, query strings and
// JSON bodies.
nlohmann::json RedactHttpEvent(const nlohmann::json& fields);
bool IsCredentialName(std::string_view name);
std::string RedactFormText(std::string_view text);

}  // namespace lm::headless
