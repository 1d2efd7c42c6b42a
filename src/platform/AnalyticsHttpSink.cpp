/*
 * Turns accepted events into JSON messages and posts them in batches, driven by Update. Messages
 * move from queue to batch, and batch stays filled until BatchDone clears it, so a non-empty batch
 * with no request in flight means a retry is pending. Only one batch exists at a time, which keeps
 * delivery in order. The constructor reloads what the destructor of an earlier run saved.
 */
#include "platform/AnalyticsHttpSink.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#if __has_include(<zlib.h>)
#include <zlib.h>
#define LUMORA_HAVE_ZLIB 1
#endif

#include "platform/Device.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace lm {

namespace {

// Three bytes become four characters; a rest of one or two bytes is padded with '='. "Ma" gives v
// = 0x4D6100, the indices 19, 22 and 4, and so "TWE=". The uint8_t casts keep bytes above 127 from
// being sign-extended.
std::string Base64(std::string_view in) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string IsoNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    char full[48];
    // Milliseconds are padded to three digits: 7 ms must read ".007", not ".7".
    std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
    return full;
}

double Now() {
    return Time::RealtimeSinceStartup();
}

}  // namespace

AnalyticsHttpSink::AnalyticsHttpSink(Options options_) : options(std::move(options_)) {
    while (!options.dataPlaneUrl.empty() && options.dataPlaneUrl.back() == '/')
        options.dataPlaneUrl.pop_back();
    // A zero batch size would make Flush post empty batches without draining the queue, and a zero
    // queue limit would make Record pop from an empty deque.
    if (options.batchSize == 0) options.batchSize = 1;
    if (options.queueLimit == 0) options.queueLimit = 1;
    if (options.maxAttempts < 1) options.maxAttempts = 1;
    anonymousId = Device::UniqueIdentifier();
    // Message ids must not repeat across runs: the data plane drops repeated ids as duplicates.
    auto started = std::chrono::system_clock::now().time_since_epoch();
    runId = anonymousId + "-" +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(started).count());
    lastFlush = Now();
    // Must follow the clamping above, because loading applies queueLimit too.
    LoadSavedQueue();
}

AnalyticsHttpSink::~AnalyticsHttpSink() {
    // The completion callback captures this, so the request must not outlive the sink. Its batch
    // is still saved and may be posted again next run, under the same message ids.
    if (inFlight) HttpClient::Get().Cancel(inFlight);
    SaveQueue();
}

void AnalyticsHttpSink::LoadSavedQueue() {
    if (options.queueFile.empty()) return;
    std::ifstream in(options.queueFile);
    if (!in) return;
    for (std::string line; std::getline(in, line);) {
        auto message = nlohmann::json::parse(line, nullptr, false);
        if (message.is_discarded() || !message.is_object()) continue;  // a torn last line
        if (queue.size() >= options.queueLimit) {
            queue.pop_front();
            ++dropped;
        }
        queue.push_back(std::move(message));
    }
    in.close();
    // Removed once read, so the next run does not load the same messages again; whatever is still
    // undelivered at exit is written anew.
    std::remove(options.queueFile.c_str());
}

void AnalyticsHttpSink::SaveQueue() {
    if (options.queueFile.empty() || (batch.empty() && queue.empty())) return;
    std::string temporary = options.queueFile + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // The batch was taken from the front of the queue, so writing it first keeps the oldest
        // messages first.
        for (auto& message : batch)
            out << message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        for (auto& message : queue)
            out << message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (!out) {
            Log::Warning("Undelivered analytics events could not be kept in ", options.queueFile);
            return;
        }
    }
    // The block above has closed the stream by now, so the complete temporary file takes the place
    // of the old one.
    std::rename(temporary.c_str(), options.queueFile.c_str());
}

// Runs when the event is recorded, so originalTimestamp is the time of the event and not of its
// delivery. An identify event sets userId before it is attached below, so that message and the
// later ones carry it; messages already queued stay as they were.
nlohmann::json AnalyticsHttpSink::ToMessage(const AnalyticsEvent& event) {
    nlohmann::json message = {{"type", event.kind},
                              {"messageId", runId + "-" + std::to_string(++messageCounter)},
                              {"anonymousId", anonymousId},
                              {"channel", "mobile"},
                              {"originalTimestamp", IsoNow()},
                              {"context", {{"library", {{"name", "lumora-analytics"}, {"version", "1"}}}}}};
    if (event.kind == "identify") {
        userId = event.name;
        message["traits"] = {{"userId", userId}};
    } else if (event.kind == "track") {
        message["event"] = event.name;
        message["properties"] = event.params.is_object() ? event.params : nlohmann::json::object();
    } else {
        message["name"] = event.name;
        message["properties"] = {{"name", event.name}};
    }
    if (!userId.empty()) message["userId"] = userId;
    return message;
}

void AnalyticsHttpSink::Record(const AnalyticsEvent& event) {
    if (event.destination != "rudderstack") return;
    if (event.kind != "identify" && event.kind != "track" && event.kind != "screen") return;
    if (queue.size() >= options.queueLimit) {
        // Full: the oldest event gives way, so memory stays bounded however long the server is away.
        queue.pop_front();
        ++dropped;
    }
    queue.push_back(ToMessage(event));
}

void AnalyticsHttpSink::Update() {
    if (inFlight) return;
    double now = Now();
    if (!batch.empty()) {
        if (now >= retryAt) SendBatch();
        return;
    }
    if (queue.empty()) return;
    // lastFlush moves only when a batch ends, so after a quiet spell longer than the interval a
    // single event leaves on the next Update. With a batch size of 30, 65 queued events leave as
    // 30, 30 and, after the interval, 5.
    if (queue.size() >= options.batchSize || now - lastFlush >= options.flushIntervalSeconds) Flush();
}

void AnalyticsHttpSink::Flush() {
    // A batch waiting for its retry also blocks a flush; otherwise new messages would be mixed
    // into it and its attempt count reset.
    if (inFlight || !batch.empty() || queue.empty()) return;
    while (!queue.empty() && batch.size() < options.batchSize) {
        batch.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    attempts = 0;
    SendBatch();
}

void AnalyticsHttpSink::SendBatch() {
    // The batch is copied into the body, so it remains for a retry. Each attempt gets a fresh
    // sentAt while the messages keep their ids.
    nlohmann::json body = {{"batch", batch}, {"sentAt", IsoNow()}};
    HttpRequest request;
    request.method = "POST";
    request.url = options.dataPlaneUrl + "/v1/batch";
    request.contentType = "application/json";
    // Basic authentication takes "user:password"; the write key is the user and the password is
    // empty, hence the trailing colon.
    request.headers = {{"Authorization", "Basic " + Base64(options.writeKey + ":")},
                       {"AnonymousId", Base64(anonymousId)}};
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string compressed;
    if (options.gzip && Gzip(request.body, compressed)) {
        request.body = std::move(compressed);
        request.headers.emplace_back("Content-Encoding", "gzip");
    }
    request.timeoutSeconds = options.timeoutSeconds;
    ++attempts;
    inFlight = HttpClient::Get().Send(std::move(request), [this](const HttpResponse& response) {
        inFlight = 0;
        BatchDone(response.status, response.Ok());
    });
}

bool AnalyticsHttpSink::Gzip(const std::string& in, std::string& out) {
#ifndef LUMORA_HAVE_ZLIB
    // The browser build has no zlib: its batches go uncompressed.
    (void)in;
    (void)out;
    return false;
#else
    z_stream z{};
    // 15 window bits plus 16: a gzip wrapper rather than a bare zlib stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // With room for the worst case, one deflate call with Z_FINISH can complete the stream; the
    // buffer is then cut to the bytes written.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
#endif
}

void AnalyticsHttpSink::BatchDone(long status, bool ok) {
    double now = Now();
    if (ok) {
        delivered += batch.size();
        batch.clear();
        attempts = 0;
        lastFlush = now;
        return;
    }
    // A request the server refuses will not get better by sending it again.
    bool permanent = status >= 400 && status < 500 && status != 408 && status != 429;
    // Statuses 408 and 429 ask for a later try, so they are retried like server errors, while a
    // 400 is dropped at once.
    if (permanent || attempts >= options.maxAttempts) {
        Log::Warning("Analytics batch of ", batch.size(), " events dropped after ", attempts,
                     " attempts (last status ", status, ")");
        dropped += batch.size();
        batch.clear();
        attempts = 0;
        lastFlush = now;
        return;
    }
    // The pause doubles with each attempt: with a base of 2 s it is 2 s after the first failure
    // and 4 s after the second; with three attempts allowed, the third failure drops the batch.
    retryAt = now + options.retryBaseSeconds * std::pow(2.0, attempts - 1);
}

}  // namespace lm
