/*
 * Hands HTTP requests to the page's fetch and brings the answers back to their callbacks. Send
 * files the callback under a new id and starts the transfer; the page reports its end through
 * lumora_http_finished, and Finished moves the callback with its response from the pending map to
 * the finished queue. Only Poll runs callbacks, so none runs inside Send or inside the page's
 * report.
 */
#include "backends/web/FetchHttpClient.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

// Starts one fetch; the page calls lumora_http_finished when it ends.
// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(void, lumora_js_fetch,
      (double id, const char* method, const char* url, const char* headersJson, const char* body,
       int bodyLength, double timeoutMs, double maxBytes),
      {
          LumoraPage.fetch(id, UTF8ToString(method), UTF8ToString(url), JSON.parse(UTF8ToString(headersJson)),
                           HEAPU8.slice(body, body + bodyLength), timeoutMs, maxBytes);
      });
EM_JS(void, lumora_js_fetch_cancel, (double id), { LumoraPage.cancelFetch(id); });
// clang-format on

namespace lm::web {

namespace {
// The page's report carries no client, so it reaches the one constructed last through this
// pointer.
FetchHttpClient* active = nullptr;
}

FetchHttpClient::FetchHttpClient(Settings settings) : settings(settings) {
    active = this;
}

FetchHttpClient::~FetchHttpClient() {
    // Answers already queued in finished are dropped with the client, and their callbacks do not
    // run.
    for (auto& [id, done] : pending)
        lumora_js_fetch_cancel(double(id));
    // A newer client may have taken the pointer over; destroying the older one must not unhook it.
    if (active == this) active = nullptr;
}

FetchHttpClient* FetchHttpClient::Active() {
    return active;
}

uint64_t FetchHttpClient::Send(HttpRequest request, HttpCallback done) {
    // The id crosses to JavaScript as a double, which holds whole numbers exactly up to 2^53.
    const uint64_t id = nextId++;
    // An array of [name, value] pairs, not an object, so repeated header names and their order
    // survive.
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers)
        headers.push_back({name, value});
    if (!request.contentType.empty()) headers.push_back({"Content-Type", request.contentType});
    const double timeout =
        (request.timeoutSeconds > 0 ? request.timeoutSeconds : settings.timeoutSeconds) * 1000;
    // Filed before the fetch starts, so the answer finds its entry however soon it comes.
    pending.emplace(id, std::move(done));
    // The JavaScript side copies the strings and the body during this call, so the request and the
    // temporary header text may go afterwards. Invalid UTF-8 in a header is replaced, where a
    // plain dump would throw.
    lumora_js_fetch(double(id), request.method.c_str(), request.url.c_str(),
                    headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(),
                    request.body.data(), int(request.body.size()), timeout, double(settings.maxReplyBytes));
    return id;
}

void FetchHttpClient::Cancel(uint64_t id) {
    // Works only while the transfer is pending: once Finished has queued the answer, nothing is
    // erased here and the callback still runs at the next Poll.
    if (pending.erase(id) > 0) lumora_js_fetch_cancel(double(id));
}

void FetchHttpClient::Finished(uint64_t id, long status, std::string error, std::string body,
                               HttpHeaders headers) {
    auto it = pending.find(id);
    if (it == pending.end()) return;  // cancelled meanwhile
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    // An error reported by the page wins over the status. The body and headers stay in the
    // response either way, so a callback can still read what a 404 said.
    if (!error.empty())
        response.error = std::move(error);
    else if (status < 200 || status >= 300)
        response.error = HttpStatusLine(status);
    finished.emplace_back(std::move(it->second), std::move(response));
    pending.erase(it);
}

void FetchHttpClient::Poll() {
    // Callbacks may send again; those answers wait for a later Poll.
    std::deque<std::pair<HttpCallback, HttpResponse>> ready;
    // Answers taken out here no longer count in InFlight while their callbacks run.
    ready.swap(finished);
    for (auto& [done, response] : ready)
        if (done) done(response);
}

}  // namespace lm::web

extern "C" EMSCRIPTEN_KEEPALIVE void lumora_http_finished(double id, int status, const char* error,
                                                          const char* body, int bodyLength,
                                                          const char* headersJson) {
    auto* client = lm::web::FetchHttpClient::Active();
    if (!client) return;
    lm::HttpHeaders headers;
    // With exceptions off, malformed text gives a discarded value that is not an array, so the
    // answer goes on without headers.
    auto parsed = nlohmann::json::parse(headersJson ? headersJson : "[]", nullptr, false);
    if (parsed.is_array())
        for (const auto& pair : parsed)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    // The explicit length keeps zero bytes inside a binary body.
    client->Finished(uint64_t(id), status, error ? error : "",
                     body ? std::string(body, size_t(bodyLength)) : std::string(), std::move(headers));
}
