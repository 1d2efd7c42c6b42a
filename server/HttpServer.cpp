/*
 * Accepts TCP connections and carries each through a loop: wait, read a request, hand it to the
 * handler, write the reply, then wait again or close. A connection lives as long as a pending
 * operation or an unanswered reply holds a shared pointer to it; the registry keeps weak pointers,
 * used for counting and for draining. Socket work runs on the I/O threads, one strand per
 * connection, and blocking handlers run on the worker pool. The order of calls is Bind, Serve,
 * then Stop, which starts a drain that ends once the last connection is gone or the drain deadline
 * passes.
 */
#include "server/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lm::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Fractions of a millisecond are cut off: 2.5 gives 2500 ms and 0.0004 gives 0.
std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

std::string ErrorBody(const std::string& code, const std::string& message) {
    return nlohmann::json{{"error", code}, {"message", message}}.dump();
}

// The exception's own text is left out, so internal details do not reach the client.
HttpResponse FailedResponse() {
    return HttpResponse{500, "application/json",
                        ErrorBody("internal", "the server could not complete the request")};
}

}  // namespace

class HttpConnection;
using AsyncHandler = HttpServer::AsyncHandler;

struct HttpServer::Impl {
    Impl(HttpLimits limits, AsyncHandler handler)
        : limits(limits), handler(std::move(handler)), workers(static_cast<size_t>(limits.workerThreads)) {}
    ~Impl() {
        // stop() drops tasks that have not started and join() waits for those running, so no
        // worker uses the members while they are destroyed.
        workers.stop();
        workers.join();
        closing = true;  // connections the context still holds go with it, and must post nothing to it
    }

    void Accept();
    void OnAccepted(tcp::socket socket);
    // Registers a connection; false when it must be refused (too many from its address or in all).
    bool Admit(HttpConnection* connection, const std::string& address, bool* overCap);
    void Forget(HttpConnection* connection, const std::string& address);
    void BeginDrain();
    void Finish();

    HttpLimits limits;
    AsyncHandler handler;
    int localPort = 0;
    // Goes from false to true once and never back.
    std::atomic<bool> draining{false};
    std::atomic<bool> closing{false};
    // Changed only under the lock together with perAddress; atomic so that OpenConnections can
    // read it without the lock.
    std::atomic<int> open{0};
    std::mutex lock;  // the registry below
    std::unordered_map<std::string, int> perAddress;
    // Weak, so the registry does not keep a connection alive; the connection's destructor removes
    // its entry.
    std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> connections;
    // Declared after the registry: destroying the context destroys pending handlers, and with them
    // connections, which still reach the registry.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    asio::steady_timer drainTimer{io};
    // Keeps io.run() from returning when nothing is pending on the context, for example while a
    // worker still computes the last reply during a drain.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    asio::thread_pool workers;
};

// One accepted socket. Each asynchronous step captures a shared pointer to the object and starts
// the next step, so when a chain ends without starting another the object is destroyed and leaves
// the registry. All steps run on the socket's strand, which is why the fields need no lock.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(HttpServer::Impl& server, tcp::socket socket, std::string address)
        : server_(server), stream_(std::move(socket)), address_(std::move(address)) {}
    // A connection turned away by Admit was never counted, so it must not lower the counts here.
    ~HttpConnection() {
        if (admitted_) server_.Forget(this, address_);
    }

    void Admitted() { admitted_ = true; }
    void Start() { WaitForRequest(); }
    // Works before any request has been read, since it relies only on fields with defaults.
    // Clearing keepAlive_ makes Write end in Linger instead of waiting for another request.
    void Refuse(int status, const std::string& code, const std::string& message) {
        keepAlive_ = false;
        Write(HttpResponse{status, "application/json", ErrorBody(code, message)});
    }
    // Both run on the connection's strand.
    void CloseIfIdle() {
        // A connection busy with a request is left alone; Write then turns keep-alive off because
        // the server is draining.
        if (idle_) Close();
    }
    // Closing cancels the pending operation, whose callback then runs with an error and lets go of
    // the connection. Errors are ignored because the socket may already be closed.
    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }
    asio::any_io_executor Executor() { return stream_.get_executor(); }

private:
    // A kept-alive connection waits for its next request under the idle deadline; the header deadline
    // starts with the request's first byte, so a peer cannot stretch a header over many idle waits.
    void WaitForRequest() {
        // The last read may have brought in the start of the next request. Waiting on the socket
        // for those bytes would stall, as they have already arrived.
        if (buffer_.size() > 0) return ReadHeader();
        // BeginDrain sets draining before it posts CloseIfIdle to this strand. A connection that
        // passes this check just before that has idle_ set by the time CloseIfIdle runs, so
        // neither order leaves it waiting.
        if (server_.draining) return Close();
        idle_ = true;
        stream_.expires_after(Millis(server_.limits.idleSeconds));
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, size_t bytes) {
                                    self->idle_ = false;
                                    // An idle deadline that runs out also lands here and closes
                                    // without a reply, as no request has begun.
                                    if (ec) return self->Close();
                                    self->buffer_.commit(bytes);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        // A parser reads a single message, so each request gets a new one, and the limits have to
        // be set again.
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(server_.limits.maxHeaderBytes));
        parser_->body_limit(server_.limits.maxBodyBytes);
        stream_.expires_after(Millis(server_.limits.headerSeconds));
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    // Maps a read error to a refusal or a close and returns true when the caller must stop. Both
    // reads use it, because a declared length over the body limit already fails while the header
    // is read.
    bool RefusedFor(beast::error_code ec) {
        if (!ec) return false;
        if (ec == http::error::header_limit) {
            Refuse(431, "headers_too_large", "the request's header is too large");
        } else if (ec == http::error::body_limit) {
            Refuse(413, "body_too_large", "the request body is too large");
        } else if (ec == beast::error::timeout) {
            Refuse(408, "request_timeout", "the request did not arrive in time");
        } else if (ec.category() == beast::error_code(http::error::bad_target).category() &&
                   ec != http::error::end_of_stream && ec != http::error::partial_message) {
            Refuse(400, "malformed_request", "the request is not valid HTTP");
        } else {
            // Socket errors end here, as does a peer that left between requests (end_of_stream) or
            // inside one (partial_message): there is no whole request to answer.
            Close();
        }
        return true;
    }

    void OnHeader(beast::error_code ec) {
        if (RefusedFor(ec)) return;
        const auto& header = parser_->get();
        // Counts fields, not distinct names, so a repeated header counts each time; exactly
        // maxHeaderCount still passes.
        if (static_cast<size_t>(std::distance(header.begin(), header.end())) >
            server_.limits.maxHeaderCount) {
            return Refuse(431, "too_many_headers", "the request has too many header fields");
        }
        // A request without a body is complete once its header is read.
        if (parser_->is_done()) return Dispatch();
        // Such a client may hold its body back until it is told to go on, so the interim reply is
        // written before the body is read. The callback captures goOn because the message must
        // outlive the write.
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto goOn =
                std::make_shared<http::response<http::empty_body>>(http::status::continue_, header.version());
            stream_.expires_after(Millis(server_.limits.writeSeconds));
            http::async_write(stream_, *goOn,
                              [self = shared_from_this(), goOn](beast::error_code error, size_t) {
                                  if (error) return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        // One deadline covers the whole body, not each piece of it.
        stream_.expires_after(Millis(server_.limits.bodySeconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (self->RefusedFor(ec)) return;
                             self->Dispatch();
                         });
    }

    // Turns the parsed message into an HttpRequest and gives the handler a Reply that may be used
    // from any thread: it moves to the connection's strand, and the response is made and written
    // there. The Reply holds the connection, so a slow handler keeps it registered and a drain
    // waits for it.
    void Dispatch() {
        // No socket operation runs while the handler works, and its time is not limited here.
        stream_.expires_never();
        auto& message = parser_->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        // "/rank?top=5" gives "/rank"; without a "?" find returns npos and the whole target is
        // kept.
        request.path = request.target.substr(0, request.target.find('?'));
        for (const auto& field : message)
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        request.body = std::move(message.body());
        request.remoteAddress = address_;
        request.localPort = server_.localPort;
        keepAlive_ = message.keep_alive();
        version_ = message.version();
        // message refers into the parser, so this must follow the last use of it.
        parser_.reset();
        HttpServer::Reply reply([self = shared_from_this()](HttpServer::Reply::Maker make) {
            asio::dispatch(self->Executor(), [self, make = std::move(make)] {
                HttpResponse response;
                try {
                    response = make();
                } catch (const std::exception&) {
                    response = FailedResponse();
                }
                self->Write(std::move(response));
            });
        });
        try {
            server_.handler(std::move(request), std::move(reply));
        } catch (const std::exception&) {
            Close();  // whether the handler answered before it threw is not known
        }
    }

    // The response is kept in a member because the asynchronous write reads from it until its
    // callback runs. Assigning a fresh one first drops the headers of the previous reply.
    void Write(HttpResponse response) {
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(response.status));
        response_.set(http::field::content_type, response.contentType);
        for (const auto& [name, value] : response.headers)
            response_.set(name, value);
        response_.body() = std::move(response.body);
        // Must follow version(), since how keep-alive is expressed in the header depends on the
        // HTTP version.
        response_.keep_alive(keepAlive_ && !server_.draining);
        // Derives the length header from the body, so the body must be in place.
        response_.prepare_payload();
        stream_.expires_after(Millis(server_.limits.writeSeconds));
        http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->Close();
            // Asks the message that was sent rather than draining, which may have changed since;
            // the connection then does what its header promised.
            if (!self->response_.keep_alive()) return self->Linger();
            self->WaitForRequest();
        });
    }

    // Closing a socket with unread bytes resets it, which can destroy the reply before the peer reads
    // it; so the sending side is shut first and a little more of what the peer sends is read and
    // dropped, under a short deadline.
    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(std::chrono::seconds(1));
        DropInput(0);
    }
    // Reads take at most 4096 bytes and do not renew Linger's deadline, so one second covers them
    // all. After 64 full reads dropped is 262144, which is not over the limit; a 65th makes it
    // 266240 and closes.
    void DropInput(size_t dropped) {
        if (dropped > 256 * 1024) return Close();
        stream_.async_read_some(asio::buffer(discard_),
                                [self = shared_from_this(), dropped](beast::error_code ec, size_t bytes) {
                                    if (ec) return self->Close();
                                    self->DropInput(dropped + bytes);
                                });
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    // Keeps bytes read beyond the current message for the next one.
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::array<char, 4096> discard_{};
    std::string address_;
    // Beast's form for HTTP/1.1, used when a refusal is sent before any request was parsed.
    unsigned version_ = 11;
    bool keepAlive_ = true;
    bool idle_ = false;
    bool admitted_ = false;
};

void HttpServer::Impl::Accept() {
    // The new socket gets its own strand, so its callbacks never overlap even with several I/O
    // threads.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        // A drain closes the acceptor, which completes this wait; returning without another Accept
        // ends the loop.
        if (!acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors or memory: accepting again at once would spin; wait a moment.
            acceptRetry.expires_after(std::chrono::milliseconds(50));
            acceptRetry.async_wait([this](beast::error_code error) {
                if (!error) Accept();
            });
            return;
        }
        OnAccepted(std::move(socket));
        Accept();
    });
}

void HttpServer::Impl::OnAccepted(tcp::socket socket) {
    beast::error_code ec;
    // Fails when the peer has already gone; the socket then closes as it leaves scope.
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;
    socket.set_option(tcp::no_delay(true), ec);
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket), peer.address().to_string());
    bool overCap = false;
    if (!Admit(connection.get(), peer.address().to_string(), &overCap)) return;
    connection->Admitted();
    // A connection over the cap was registered too, so a drain finds it and its destructor
    // balances the counts.
    asio::dispatch(connection->Executor(), [connection, overCap] {
        if (overCap) {
            connection->Refuse(503, "too_many_connections", "too many connections; try again later");
        } else {
            connection->Start();
        }
    });
}

// Returns false only while draining. Over a limit it returns true with overCap set, and the
// connection counts until its refusal is done. The test precedes the increment: with a limit of 3,
// the fourth from one address is over.
bool HttpServer::Impl::Admit(HttpConnection* connection, const std::string& address, bool* overCap) {
    std::lock_guard<std::mutex> held(lock);
    // Checked under the lock: a connection let in here is in the registry before BeginDrain takes
    // its list.
    if (draining) return false;
    int& fromAddress = perAddress[address];
    *overCap = fromAddress >= limits.maxConnectionsPerAddress || open >= limits.maxConnections;
    ++fromAddress;
    ++open;
    // Works because make_shared has finished; inside the constructor the weak pointer would be
    // empty.
    connections.emplace(connection, std::weak_ptr<HttpConnection>(connection->weak_from_this()));
    return true;
}

// Called from the connection's destructor, on whichever thread drops the last reference.
void HttpServer::Impl::Forget(HttpConnection* connection, const std::string& address) {
    bool last = false;
    {
        std::lock_guard<std::mutex> held(lock);
        connections.erase(connection);
        auto found = perAddress.find(address);
        // Removing the entry at zero keeps the map from growing with every address ever seen.
        if (found != perAddress.end() && --found->second <= 0) perAddress.erase(found);
        last = --open == 0 && draining;
    }
    // Posted because this may be a worker's thread, while Finish touches the timers and the guard.
    if (last && !closing) asio::post(io, [this] { Finish(); });
}

// Closes the acceptor and idle connections and lets busy ones finish until the drain deadline. The
// last connection to go posts Finish through Forget.
void HttpServer::Impl::BeginDrain() {
    if (draining.exchange(true)) return;
    beast::error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    // Declared outside the locked block so the references go after the lock is released. Dropping
    // a last reference under it would run the destructor, and Forget would lock the same mutex
    // again.
    std::vector<std::shared_ptr<HttpConnection>> live;
    {
        std::lock_guard<std::mutex> held(lock);
        for (auto& [raw, weak] : connections)
            if (auto strong = weak.lock()) live.push_back(std::move(strong));
    }
    if (live.empty()) return Finish();
    for (auto& connection : live)
        asio::post(connection->Executor(), [connection] { connection->CloseIfIdle(); });
    drainTimer.expires_after(Millis(limits.drainSeconds));
    drainTimer.async_wait([this](beast::error_code ec) {
        // Finish cancelled the timer, so the drain ended in time.
        if (ec) return;
        std::vector<std::shared_ptr<HttpConnection>> stuck;
        {
            std::lock_guard<std::mutex> held(lock);
            for (auto& [raw, weak] : connections)
                if (auto strong = weak.lock()) stuck.push_back(std::move(strong));
        }
        for (auto& connection : stuck)
            asio::post(connection->Executor(), [connection] { connection->Close(); });
        // Whatever still holds a connection (a handler that never returns) is abandoned.
        guard.reset();
        io.stop();
    });
}

// With the timers cancelled and the guard gone, io.run() returns once nothing is pending; a timer
// left waiting would hold it until it expired. Running this twice does no harm.
void HttpServer::Impl::Finish() {
    drainTimer.cancel();
    acceptRetry.cancel();
    guard.reset();
}

HttpServer::HttpServer(HttpLimits limits, Handler handler) : impl_(std::make_unique<Impl>(limits, nullptr)) {
    // Wraps a blocking handler as an asynchronous one that runs on the pool. Impl is built first
    // because the wrapper needs its address. The posted task refers to the handler stored in this
    // closure, which stays valid because ~Impl joins the workers before its members are destroyed.
    impl_->handler = [impl = impl_.get(), handler = std::move(handler)](HttpRequest request, Reply reply) {
        asio::post(impl->workers,
                   [&handler, request = std::move(request), reply = std::move(reply)]() mutable {
                       HttpResponse response;
                       try {
                           response = handler(request);
                       } catch (const std::exception&) {
                           response = FailedResponse();
                       }
                       reply(std::move(response));
                   });
    };
}

HttpServer::HttpServer(HttpLimits limits, AsyncHandler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

// The work shares the pool with blocking handlers and must not throw, as nothing here catches it.
void HttpServer::RunOnWorker(std::function<void()> work) {
    asio::post(impl_->workers, std::move(work));
}

// Stop only posts the drain and does not wait, so Serve must have returned before the server is
// destroyed.
HttpServer::~HttpServer() {
    Stop();
}

// Takes an IP address or "localhost"; other names are not resolved. Each step runs only if the one
// before succeeded, so the error reported is the first.
int HttpServer::Bind(const std::string& host, int port) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ": not an IP address");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    // A long queue: players who all connect at once wait in it instead of losing their handshakes.
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 ec.message());
    }
    // With port 0 the system chooses, so the real port is read back.
    impl_->localPort = acceptor.local_endpoint().port();
    bound_ = true;
    return impl_->localPort;
}

void HttpServer::Serve() {
    if (!bound_) throw std::runtime_error("the HTTP server is not bound");
    impl_->guard.emplace(impl_->io.get_executor());
    impl_->Accept();
    std::vector<std::thread> extra;
    // Starts at 1 because the calling thread runs the context too: ioThreads of 4 starts 3 more.
    for (int i = 1; i < impl_->limits.ioThreads; ++i)
        extra.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (auto& thread : extra)
        thread.join();
    impl_->workers.join();
}

// Posting moves the drain to an I/O thread. Called before Serve, it stays queued and the drain
// begins once the context runs.
void HttpServer::Stop() {
    if (stopped_.exchange(true)) return;
    asio::post(impl_->io, [impl = impl_.get()] { impl->BeginDrain(); });
}

int HttpServer::OpenConnections() const {
    return impl_->open.load();
}

}  // namespace lm::server
