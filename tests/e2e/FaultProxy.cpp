/*
 * Accepts loopback connections, reads one HTTP request from each on its own thread, and either
 * answers it with a chosen fault or relays it to the upstream port and passes the reply back,
 * whole or spoiled. A request goes from the accept loop to a worker, which parses it, picks the
 * first matching rule, forwards if the fault needs a real reply, and rewrites the framing headers.
 * Workers share the rules and the last reply under one mutex, while the stop flag cuts their waits
 * short so that destruction can join them.
 */
#include "FaultProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

namespace e2e {

namespace {

int ListenLoopback(int& portOut) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    a.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    portOut = ntohs(a.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has
        // already closed into a failed send; without it SIGPIPE could end the whole test process.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads a request: the head up to the blank line, then Content-Length bytes of body.
bool ReadRequest(int fd, std::string& head, std::string& body) {
    std::string data;
    char buf[8192];
    size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
    }
    // The cut at end + 2 keeps the last header's own line ending and drops only the blank line.
    // Whatever recv already read past it is the start of the body.
    head = data.substr(0, end + 2);
    body = data.substr(end + 4);
    size_t length = 0;
    std::istringstream lines(head);
    for (std::string line; std::getline(lines, line);) {
        if (strncasecmp(line.c_str(), "content-length:", 15) == 0) length = std::stoul(line.substr(15));
    }
    while (body.size() < length) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        body.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// The head without the headers that describe the connection or the length.
std::string HeadWithout(const std::string& head) {
    std::istringstream lines(head);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Without the client's accepted encodings the server answers in plain text, so a cut or swapped
        // body is a cut or swapped JSON text rather than a broken compressed stream.
        for (const char* drop :
             {"connection:", "content-length:", "transfer-encoding:", "keep-alive:", "accept-encoding:"})
            if (strncasecmp(line.c_str(), drop, strlen(drop)) == 0) line.clear();
        if (!line.empty()) out += line + "\r\n";
    }
    return out;
}

// `headers` must be empty or have each line end in CRLF, as HeadWithout returns it. The length is
// computed from the body given here, so a shortened or swapped body still makes a well-formed
// reply.
std::string Reply(const std::string& statusLine, const std::string& headers, const std::string& body) {
    return statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Sleeps in 10 ms steps so that a long stall ends soon after the destructor sets `stopping`.
void SleepFor(double seconds, const std::atomic<bool>& stopping) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

int ClosedPort() {
    int port = 0;
    int fd = ListenLoopback(port);
    close(fd);
    return port;
}

FaultProxy::FaultProxy(int upstreamPort) : upstream(upstreamPort) {
    listener = ListenLoopback(port);
    // The socket already listens here, so Port() is valid once the constructor returns. On failure
    // the port stays 0 and no thread starts.
    if (listener >= 0) acceptor = std::thread([this] { AcceptLoop(); });
}

FaultProxy::~FaultProxy() {
    // The flag goes first to wake sleeping workers; shutdown then makes the blocked accept fail.
    // The listener is closed only after the acceptor has ended, so accept never runs on a reused
    // descriptor.
    stopping = true;
    if (listener >= 0) shutdown(listener, SHUT_RDWR);
    if (acceptor.joinable()) acceptor.join();
    if (listener >= 0) close(listener);
    std::vector<std::thread> left;
    {
        std::lock_guard<std::mutex> guard(lock);
        // With the acceptor gone no worker can be added. They are joined outside the lock because
        // a running worker may still need it in Choose or Serve.
        left.swap(workers);
    }
    for (std::thread& t : left)
        t.join();
}

void FaultProxy::AddRule(FaultRule rule) {
    std::lock_guard<std::mutex> guard(lock);
    rules.push_back(std::move(rule));
}

void FaultProxy::AcceptLoop() {
    while (!stopping) {
        int client = accept(listener, nullptr, nullptr);
        if (client < 0) return;
        std::lock_guard<std::mutex> guard(lock);
        // Serve never closes the client itself, so each of its early returns ends here in a closed
        // connection.
        workers.emplace_back([this, client] {
            Serve(client);
            close(client);
        });
    }
}

Fault FaultProxy::Choose(const std::string& method, const std::string& path, double& seconds) {
    std::lock_guard<std::mutex> guard(lock);
    for (FaultRule& r : rules) {
        // Rules are tried in the order added, and a used-up one is passed over so a later one can
        // match. With times = 1 the first match lowers it to 0 and the next request goes through;
        // -1 is never lowered.
        if (r.times == 0 || (r.wholePath ? path != r.pathPrefix : path.rfind(r.pathPrefix, 0) != 0)) continue;
        if (!r.method.empty() && r.method != method) continue;
        if (r.times > 0) --r.times;
        seconds = r.seconds;
        ++spoiled;
        return r.fault;
    }
    return Fault::None;
}

std::string FaultProxy::Forward(const std::string& head, const std::string& body) const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(upstream));
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string request = HeadWithout(head) + "Content-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
        if (SendAll(fd, request)) {
            char buf[8192];
            // The request asked for "Connection: close", so the end of the stream marks the end of
            // the reply. A failed connect or send leaves the reply empty.
            for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
                reply.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return reply;
}

void FaultProxy::Serve(int client) {
    std::string head, body;
    if (!ReadRequest(client, head, body)) return;
    std::istringstream requestLine(head);
    std::string method, target;
    requestLine >> method >> target;
    const std::string path = target.substr(0, target.find('?'));
    double seconds = 0;
    const Fault fault = Choose(method, path, seconds);

    // Stall and Status500 return before Forward, so the server never sees these requests. The
    // later faults spoil only the reply: what the server did for the request stands.
    if (fault == Fault::Stall) {
        SleepFor(seconds, stopping);
        return;
    }
    if (fault == Fault::Status500) {
        SendAll(client, Reply("HTTP/1.1 500 Internal Server Error", "Content-Type: text/plain\r\n",
                              "internal error"));
        return;
    }
    if (fault == Fault::Delay) SleepFor(seconds, stopping);

    const std::string reply = Forward(head, body);
    const size_t split = reply.find("\r\n\r\n");
    if (split == std::string::npos) return;  // the server gave nothing: the game sees a closed connection
    const std::string replyHead = reply.substr(0, split + 2);
    const std::string replyBody = reply.substr(split + 4);
    const std::string statusLine = replyHead.substr(0, replyHead.find("\r\n"));
    const std::string headers = HeadWithout(replyHead.substr(replyHead.find("\r\n") + 2));

    std::string other;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only the latest reply is remembered, as the server sent it. If it was for this same
        // path, `other` stays empty and WrongReply falls back to a fixed JSON body.
        if (lastReplyPath != path) other = lastReplyBody;
        lastReplyPath = path;
        lastReplyBody = replyBody;
    }

    switch (fault) {
        case Fault::Reset: {
            std::string whole = Reply(statusLine, headers, replyBody);
            // Half of the whole message, head included: the client has been promised more bytes
            // than arrive before the reset.
            SendAll(client, whole.substr(0, whole.size() / 2));
            linger hard{1, 0};  // close with a reset, not an orderly end
            setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            return;
        }
        case Fault::Truncated:
            // A body of 101 bytes goes out as 50 with Content-Length 50, so the HTTP layer sees a
            // complete reply and only the parser can notice the cut.
            SendAll(client, Reply(statusLine, headers, replyBody.substr(0, replyBody.size() / 2)));
            return;
        case Fault::WrongReply:
            SendAll(client, Reply(statusLine, headers, other.empty() ? "{\"result\":\"ok\"}" : other));
            return;
        default:
            SendAll(client, Reply(statusLine, headers, replyBody));
            return;
    }
}

}  // namespace e2e
