/*
 * Turns trace events and log lines into one JSON line each and writes them to a file or standard
 * output, flushing after every line. Once installed, both callbacks feed Write, which has Format
 * build the text. Format masks credentials by name for "http" events only, then replaces the
 * registered secrets in the finished line of any event. A secret therefore has to be added before
 * the first event that might carry it, and Write drops events while no output is open.
 */
#include "backends/headless/TraceWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace lm::headless {

namespace {

constexpr const char* kRedacted = "[redacted]";

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Declared ahead because the two functions call each other: a string may hold JSON, whose own
// strings may again hold JSON or form text.
nlohmann::json RedactValue(const nlohmann::json& value);

nlohmann::json RedactString(const std::string& text) {
    if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
        // With exceptions turned off, text that merely starts with a bracket gives a discarded
        // value and is then treated as form text.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (!parsed.is_discarded()) return RedactValue(parsed).dump();
    }
    return RedactFormText(text);
}

nlohmann::json RedactValue(const nlohmann::json& value) {
    if (value.is_string()) return RedactString(value.get<std::string>());
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        // A matching key hides its whole value, nested objects included; other values are searched
        // further down.
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = IsCredentialName(it.key()) ? nlohmann::json(kRedacted) : RedactValue(it.value());
        return out;
    }
    if (value.is_array()) {
        // A header as a [name, value] pair.
        if (value.size() == 2 && value[0].is_string() && IsCredentialName(value[0].get<std::string>()))
            return nlohmann::json::array({value[0], kRedacted});
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : value)
            out.push_back(RedactValue(item));
        return out;
    }
    return value;
}

}  // namespace

bool IsCredentialName(std::string_view name) {
    std::string n = Lower(name);
    // Any name containing one of these words counts, so "Set-Cookie" matches through "cookie".
    for (const char* word :
         {"session", "signature", "token", "secret", "password", "authorization", "cookie"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

std::string RedactFormText(std::string_view text) {
    // Only text shaped like "a=b&c=d", possibly after "…?" as in a URL, is touched.
    if (text.find('=') == std::string_view::npos) return std::string(text);
    std::string out;
    size_t start = 0;
    size_t query = text.find('?');
    if (query != std::string_view::npos) {
        // Everything up to the '?' is copied as it is: "/login?token=abc&x=1" becomes
        // "/login?token=[redacted]&x=1".
        out.assign(text.substr(0, query + 1));
        start = query + 1;
    } else if (text.find_first_of(" \t\n{") != std::string_view::npos) {
        return std::string(text);
    }
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && IsCredentialName(pair.substr(0, eq))) {
            out.append(pair.substr(0, eq + 1));
            out.append(kRedacted);
        } else {
            out.append(pair);
        }
        if (end == text.size()) break;
        out += '&';
        start = end + 1;
    }
    return out;
}

nlohmann::json RedactHttpEvent(const nlohmann::json& fields) {
    return RedactValue(fields);
}

TraceWriter::~TraceWriter() {
    Close();
}

bool TraceWriter::Open(const std::string& path, std::string& error) {
    // This also undoes an earlier Install(), so Install() has to follow Open().
    Close();
    if (path == "-") {
        out = stdout;
        ownsFile = false;
        return true;
    }
    out = std::fopen(path.c_str(), "w");
    if (!out) {
        error = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    ownsFile = true;
    return true;
}

void TraceWriter::Install() {
    if (installed) return;
    installed = true;
    // Both callbacks hold `this`, so they must be removed before the writer goes away.
    Trace::SetSink([this](const nlohmann::json& event) {
        std::string ev =
            event.contains("ev") && event["ev"].is_string() ? event["ev"].get<std::string>() : "";
        Write(ev, event);
    });
    logListener = Log::AddListener([this](LogLevel level, std::string_view line) {
        Write("log", {{"level", LogLevelName(level)}, {"line", std::string(line)}});
    });
}

void TraceWriter::Close() {
    // The callbacks go first, so that none of them reaches Write() with a stream that has been
    // closed.
    if (installed) {
        Trace::ClearSink();
        Log::RemoveListener(logListener);
        installed = false;
    }
    if (out && ownsFile)
        std::fclose(out);
    else if (out)
        std::fflush(out);
    out = nullptr;
}

void TraceWriter::AddSecret(std::string secret) {
    // An empty secret would match at every position and keep HideSecrets() looping forever.
    if (!secret.empty()) secrets.push_back(std::move(secret));
}

std::string TraceWriter::HideSecrets(std::string line) const {
    for (const auto& secret : secrets) {
        size_t at = 0;
        while ((at = line.find(secret, at)) != std::string::npos) {
            line.replace(at, secret.size(), kRedacted);
            // Steps past the replacement, or a secret that is itself part of "[redacted]" would be
            // found again without end.
            at += std::strlen(kRedacted);
        }
    }
    return line;
}

std::string TraceWriter::Format(std::string_view ev, const nlohmann::json& fields) const {
    // "t", "frame" and "ev" lead every line; the event's own fields follow.
    double t = std::round(Time::RealtimeSinceStartup() * 1e6) / 1e6;
    // The start is built by hand because a JSON object sorts its keys and would not keep this
    // order.
    std::string line = "{\"t\":" + nlohmann::json(t).dump() +
                       ",\"frame\":" + std::to_string(Time::FrameCount()) +
                       ",\"ev\":" + nlohmann::json(std::string(ev)).dump();
    nlohmann::json rest = nlohmann::json::object();
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != "t" && it.key() != "frame" && it.key() != "ev") rest[it.key()] = it.value();
    } else if (!fields.is_null()) {
        rest["value"] = fields;
    }
    if (ev == "http") rest = RedactHttpEvent(rest);
    // Invalid UTF-8 is replaced instead of making dump() throw.
    std::string body = rest.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // An empty object is just "{}". A longer body loses its opening brace and joins on: {"a":1}
    // adds ,"a":1} to the line.
    if (body.size() > 2)
        line += "," + body.substr(1);
    else
        line += "}";
    return HideSecrets(std::move(line));
}

void TraceWriter::Write(std::string_view ev, const nlohmann::json& fields) {
    if (!out) return;
    std::string line = Format(ev, fields);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0) {
        // Only the first failure is reported; later events are still tried.
        if (!writeFailed)
            std::fprintf(stderr, "lumora: writing the trace failed: %s\n", std::strerror(errno));
        writeFailed = true;
    }
}

}  // namespace lm::headless
