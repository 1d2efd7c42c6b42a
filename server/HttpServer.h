#pragma once
// The event-driven HTTP/1.1 layer of the game server (Boost.Beast on Asio). A few I/O threads carry every
// connection; whole requests go to a pool of worker threads, whose handlers may block on the database, or
// to a handler that answers later from a thread of its choosing.
// Every connection lives under deadlines (an idle keep-alive wait, the header, the body, the reply) and
// limits (header bytes and count, body bytes however the body is framed, connections per address and in
// all), so slow or greedy peers cost a socket and a little memory, never a thread. Requests on one
// connection, pipelined or not, are answered one after another in their order. Stop() drains: it stops
// accepting, closes idle connections, lets requests under way finish and answer, then returns.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "server/HttpRequest.h"

namespace lm::server {

struct HttpLimits {
    size_t maxBodyBytes = 64 * 1024;
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaderCount = 100;
    double idleSeconds = 60;    // between requests on a kept-alive connection
    double headerSeconds = 10;  // from the first byte of a request to the end of its header
    double bodySeconds = 20;
    double writeSeconds = 20;
    int maxConnectionsPerAddress = 512;
    int maxConnections = 30000;
    double drainSeconds = 10;  // longest wait for requests under way when stopping
    int ioThreads = 1;
    int workerThreads = 16;
};

class HttpServer {
public:
    // Runs on a worker thread and may block.
    using Handler = std::function<HttpResponse(HttpRequest&)>;
    // Answers one request; use it once, from any thread.
    class Reply {
    public:
        using Maker = std::function<HttpResponse()>;
        explicit Reply(std::function<void(Maker)> send) : send_(std::move(send)) {}
        // Sends the response.
        void operator()(HttpResponse response) const {
            send_([response = std::move(response)]() mutable { return std::move(response); });
        }
        // Makes the response on the connection's thread, then sends it: for a caller whose own thread
        // is the busier one. What make throws is answered as a failure of the server.
        void Make(Maker make) const { send_(std::move(make)); }

    private:
        std::function<void(Maker)> send_;
    };
    // Runs on the connection's thread, so it must neither block nor throw: it answers through the reply
    // at once or later from wherever the work ends up (RunOnWorker for work that blocks). Handing a
    // request on this way saves the crossings to a worker and back.
    using AsyncHandler = std::function<void(HttpRequest, Reply)>;

    HttpServer(HttpLimits limits, Handler handler);
    HttpServer(HttpLimits limits, AsyncHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens; returns the port (the chosen one when port is 0); throws std::runtime_error.
    int Bind(const std::string& host, int port);
    // Serves on the calling thread (and ioThreads - 1 more) until Stop() has drained.
    void Serve();
    // Starts the drain; safe from any thread, before or during Serve().
    void Stop();
    bool IsRunning() const { return bound_ && !stopped_; }
    int OpenConnections() const;
    // Runs work on one of the worker threads.
    void RunOnWorker(std::function<void()> work);

    struct Impl;  // the connections' side, in the source file

private:
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> bound_{false};
    std::atomic<bool> stopped_{false};
};

}  // namespace lm::server
