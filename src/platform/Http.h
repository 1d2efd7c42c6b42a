#pragma once
// HTTP client interface. Transfers run off the main thread; completions are handed to the main thread
// by Poll(), which the frame loop calls at the start of every frame, in the order transfers finish.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lm {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // GET, POST, PUT
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::string contentType;  // e.g. "application/x-www-form-urlencoded"
    double timeoutSeconds = 20;
};

struct HttpResponse {
    long status = 0;    // 0 when no HTTP answer arrived
    std::string error;  // empty on 2xx; "HTTP/1.1 400 Bad Request" for an HTTP error; the
                        // transport's message for a network error
    std::string body;
    HttpHeaders headers;
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    bool NetworkError() const { return status == 0; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual uint64_t Send(HttpRequest request, HttpCallback done) = 0;
    virtual void Cancel(uint64_t id) = 0;  // its callback will not run
    virtual void Poll() = 0;               // runs finished callbacks on the calling (main) thread
    virtual size_t InFlight() const = 0;

    // The installed client; while none is, a client that fails every request (status 0, an error
    // saying no client is installed) at the next Poll.
    static HttpClient& Get();
    static void Set(HttpClient* client);  // not owned; null removes it
    static bool HasClient();
};

// A client that decides each answer itself when the request is sent and hands it over at the next
// Poll, in the order sent: the stand-in while no network client is installed, and scripted clients.
class AnsweringHttpClient : public HttpClient {
public:
    uint64_t Send(HttpRequest request, HttpCallback done) override;
    void Cancel(uint64_t id) override;
    // Callbacks may send again; those are answered at the following Poll.
    void Poll() override;
    size_t InFlight() const override { return queue.size(); }

protected:
    virtual HttpResponse Answer(const HttpRequest& request) = 0;

private:
    struct Queued {
        uint64_t id;
        HttpResponse response;
        HttpCallback done;
    };
    std::deque<Queued> queue;
    uint64_t nextId = 1;
};

// Percent-encoding as application/x-www-form-urlencoded requires (space as "+").
std::string FormEncode(std::string_view value);
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields);
// "HTTP/1.1 400 Bad Request" for a status code.
std::string HttpStatusLine(long status);

}  // namespace lm
