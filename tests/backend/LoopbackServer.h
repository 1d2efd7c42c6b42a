/*
 * Runs a real httplib server on a background thread, so backend tests can send it HTTP and then
 * look at what arrived. The test fills the script and handler maps, and a request passes through
 * Handle, which records it before choosing the answer, so even a request that gets a 404 can be
 * inspected. One mutex guards the script, the handlers and the record, and the accessors return
 * copies, so a test may read while requests are still coming in. A route's key is the method, a
 * space and the path without its query, so "GET /match?x=1" is answered by the script for "GET
 * /match".
 */
#pragma once
// An HTTP server on 127.0.0.1 for the backend tests: it records every request and answers from a script
// of replies per method and path. The last reply scripted for a route keeps answering; a route with no
// script answers 404.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // path and query as sent
    // A list of pairs rather than a map, so a header sent twice keeps both entries; Header returns
    // the first one that matches.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool HasHeader(const std::string& name) const {
        for (auto& [n, v] : headers)
            if (EqualsNoCase(n, name)) return true;
        return false;
    }
    // Returns an empty string both for a missing header and for one sent with an empty value;
    // HasHeader tells the two apart.
    std::string Header(const std::string& name) const {
        for (auto& [n, v] : headers)
            if (EqualsNoCase(n, name)) return v;
        return {};
    }
    static bool EqualsNoCase(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        // The casts matter because std::tolower is undefined for negative values, which a plain
        // char above 127 can be.
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

struct ScriptedReply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
};

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
        // The pattern matches every path, so Handle does the routing. A DELETE, for example, has
        // no route here and is not recorded.
        server.Get(".*", handle);
        server.Post(".*", handle);
        server.Put(".*", handle);
        // Binding happens before the thread starts, so the port is already known when the
        // constructor returns and Base() can be used at once.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() only reaches a server that is already accepting.
        while (!server.is_running())
            std::this_thread::yield();
    }
    ~LoopbackServer() {
        // stop() makes listen_after_bind return, which lets join finish. Destroying a thread that
        // is still joinable would end the process.
        server.stop();
        if (thread.joinable()) thread.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    int Port() const { return port; }

    // Queues a reply for "METHOD /path".
    void On(const std::string& method, const std::string& path, ScriptedReply reply) {
        std::lock_guard lock(mutex);
        script[method + " " + path].push_back(std::move(reply));
    }
    void On(const std::string& method, const std::string& path, int status, const std::string& body) {
        On(method, path, ScriptedReply{status, body, "application/json"});
    }
    // Drops what was scripted for the route, then queues `reply`.
    void Replace(const std::string& method, const std::string& path, int status, const std::string& body) {
        {
            // The inner block releases the mutex before On locks it again; std::mutex is not
            // recursive, so holding it across that call would deadlock. Between the two steps the
            // route has no script, so call this when no request to it is under way.
            std::lock_guard lock(mutex);
            script.erase(method + " " + path);
        }
        On(method, path, status, body);
    }
    // A route answered by code (slow replies, redirects, binary bodies).
    void OnHandler(const std::string& method, const std::string& path, Handler handler) {
        std::lock_guard lock(mutex);
        // A handler wins over any script for the same route, and setting a second one replaces the
        // first.
        handlers[method + " " + path] = std::move(handler);
    }

    std::vector<RecordedRequest> Requests() const {
        std::lock_guard lock(mutex);
        return recorded;
    }
    std::vector<RecordedRequest> RequestsTo(const std::string& method, const std::string& path) const {
        std::vector<RecordedRequest> out;
        // Requests() returns a copy taken under the lock, so the filtering runs without holding
        // it.
        for (auto& r : Requests())
            if (r.method == method && r.path == path) out.push_back(r);
        return out;
    }
    size_t Count(const std::string& method, const std::string& path) const {
        return RequestsTo(method, path).size();
    }
    RecordedRequest Last(const std::string& method, const std::string& path) const {
        auto all = RequestsTo(method, path);
        // With no matching request this yields a default RecordedRequest, whose empty body makes a
        // later comparison fail instead of crashing.
        return all.empty() ? RecordedRequest{} : all.back();
    }
    // Also lowers the number WaitForRequests compares with, since that is the size of this list.
    void ClearRecord() {
        std::lock_guard lock(mutex);
        recorded.clear();
    }
    // Blocks until `count` requests were received in all (for handlers that wait on one another).
    bool WaitForRequests(size_t count, double seconds) {
        // The predicate is checked under the lock before any waiting, so requests that came
        // earlier count too. Returns false when the time runs out first.
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return recorded.size() >= count; });
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::string key = req.method + " " + req.path;
        Handler handler;
        ScriptedReply reply{404, "{\"error\":\"unscripted\"}", "application/json"};
        {
            std::lock_guard lock(mutex);
            RecordedRequest r;
            r.method = req.method;
            r.path = req.path;
            r.target = req.target;
            for (auto& [n, v] : req.headers)
                r.headers.emplace_back(n, v);
            r.body = req.body;
            recorded.push_back(std::move(r));
            // The handler is copied out so that it can run after the lock is released; a slow one,
            // or one that calls WaitForRequests, would otherwise block every other request.
            if (auto h = handlers.find(key); h != handlers.end()) handler = h->second;
            if (auto s = script.find(key); s != script.end() && !s->second.empty()) {
                reply = s->second.front();
                // The last reply stays in the queue. With 503 and then 200 scripted, the first
                // request gets 503 and all later ones get 200.
                if (s->second.size() > 1) s->second.pop_front();
            }
        }
        // Comes before the handler runs, so a handler that waits for two requests has its own
        // already counted.
        arrived.notify_all();
        if (handler) {
            handler(req, res);
            return;
        }
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Mutable so that the const accessors can lock it.
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::map<std::string, std::deque<ScriptedReply>> script;
    std::map<std::string, Handler> handlers;
    std::vector<RecordedRequest> recorded;
};
