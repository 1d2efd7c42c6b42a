/*
 * Chooses the HTTP client in use, provides the queueing behind clients that answer by themselves,
 * and builds form bodies and status lines. In those clients Send computes the response at once and
 * queues it with its callback, and Poll later runs the callbacks, so a caller never hears back
 * from inside Send. Until a client is installed, Get returns a fallback built on the same queue
 * whose answers are all failures.
 */
#include "platform/Http.h"

#include <exception>

#include "platform/Log.h"

namespace lm {

namespace {

// Installed while no real client is: every request fails at the next Poll with a clear reason, the way
// an unreachable network would, so callers take their failure path instead of waiting for ever.
class NoNetworkClient : public AnsweringHttpClient {
protected:
    HttpResponse Answer(const HttpRequest& request) override {
        HttpResponse response;
        // Status 0 makes NetworkError() true, and the error text makes Ok() false.
        response.status = 0;
        response.error =
            "No HTTP client is installed; " + request.method + " " + request.url + " was not sent";
        return response;
    }
};

HttpClient*& Installed() {
    static HttpClient* client = nullptr;
    return client;
}

NoNetworkClient& Fallback() {
    // Never deleted, so references returned by Get stay valid while other statics are destroyed at
    // exit.
    static NoNetworkClient* client = new NoNetworkClient();
    return *client;
}

}  // namespace

uint64_t AnsweringHttpClient::Send(HttpRequest request, HttpCallback done) {
    uint64_t id = nextId++;
    // The answer is computed now and the request is not kept; only the response and callback wait
    // for Poll.
    queue.push_back({id, Answer(request), std::move(done)});
    return id;
}

// An id that is not in the queue, such as one already delivered, is ignored.
void AnsweringHttpClient::Cancel(uint64_t id) {
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (it->id == id) {
            queue.erase(it);
            return;
        }
}

void AnsweringHttpClient::Poll() {
    std::deque<Queued> ready;
    // Emptying the queue first lets callbacks call Send without disturbing the loop; what they add
    // waits for the next Poll.
    ready.swap(queue);
    for (auto& q : ready) {
        // Callers may pass no callback; invoking an empty std::function would throw.
        if (!q.done) continue;
        // A handler that throws a std::exception is logged and the remaining replies are still
        // delivered.
        try {
            q.done(q.response);
        } catch (const std::exception& e) {
            Log::Error("A reply handler failed: ", e.what());
        }
    }
}

HttpClient& HttpClient::Get() {
    HttpClient* c = Installed();
    // Checked on each call, so after Set(nullptr) the fallback answers again.
    return c ? *c : Fallback();
}

void HttpClient::Set(HttpClient* client) {
    Installed() = client;
}

bool HttpClient::HasClient() {
    return Installed() != nullptr;
}

std::string FormEncode(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Three output bytes per input byte is the worst case, so the string does not grow again.
    out.reserve(value.size() * 3);
    // Unsigned matters: a byte from 0x80 up held in a signed char would give a negative index into
    // hex.
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: "&" is 0x26 and becomes "%26", and "é" in UTF-8 becomes "%C3%A9".
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (auto& [key, value] : fields) {
        // Each field adds at least "=", so an empty body means the first field. {a: 1, b: ""}
        // gives "a=1&b=".
        if (!body.empty()) body += '&';
        body += FormEncode(key);
        body += '=';
        body += FormEncode(value);
    }
    return body;
}

std::string HttpStatusLine(long status) {
    const char* reason = "";
    switch (status) {
        case 100:
            reason = "Continue";
            break;
        case 200:
            reason = "OK";
            break;
        case 201:
            reason = "Created";
            break;
        case 202:
            reason = "Accepted";
            break;
        case 204:
            reason = "No Content";
            break;
        case 301:
            reason = "Moved Permanently";
            break;
        case 302:
            reason = "Found";
            break;
        case 304:
            reason = "Not Modified";
            break;
        case 400:
            reason = "Bad Request";
            break;
        case 401:
            reason = "Unauthorized";
            break;
        case 403:
            reason = "Forbidden";
            break;
        case 404:
            reason = "Not Found";
            break;
        case 405:
            reason = "Method Not Allowed";
            break;
        case 408:
            reason = "Request Timeout";
            break;
        case 409:
            reason = "Conflict";
            break;
        case 410:
            reason = "Gone";
            break;
        case 413:
            reason = "Payload Too Large";
            break;
        case 415:
            reason = "Unsupported Media Type";
            break;
        case 422:
            reason = "Unprocessable Entity";
            break;
        case 426:
            reason = "Upgrade Required";
            break;
        case 429:
            reason = "Too Many Requests";
            break;
        case 500:
            reason = "Internal Server Error";
            break;
        case 501:
            reason = "Not Implemented";
            break;
        case 502:
            reason = "Bad Gateway";
            break;
        case 503:
            reason = "Service Unavailable";
            break;
        case 504:
            reason = "Gateway Timeout";
            break;
        default:
            break;
    }
    std::string line = "HTTP/1.1 " + std::to_string(status);
    // A code without a known reason ends at the number, as in "HTTP/1.1 418", with no trailing
    // space.
    if (*reason) line += std::string(" ") + reason;
    return line;
}

}  // namespace lm
