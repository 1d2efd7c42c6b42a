#pragma once
// A small HTTP proxy on loopback that stands between the game and the server and spoils chosen replies:
// each rule names a path prefix (and optionally a method), a fault, and how many matching requests it
// spoils before it lets them through. One request a connection; replies go out with "Connection: close".
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

enum class Fault {
    None,        // forward untouched
    Reset,       // half the reply, then the connection is reset
    Stall,       // no reply until `seconds` passed, then the connection is closed
    Status500,   // "500 Internal Server Error" with a short body
    Truncated,   // the reply's status and the first half of its body, with a matching length
    WrongReply,  // the body of the last reply to another address
    Delay,       // forward after `seconds`
};

struct FaultRule {
    std::string pathPrefix;  // "/match", "/config/url", ...
    std::string method;      // empty: any
    Fault fault = Fault::None;
    int times = -1;          // matching requests to spoil; -1: all of them
    double seconds = 0;      // Stall and Delay
    bool wholePath = false;  // the path must be `pathPrefix` itself, not only begin with it
};

class FaultProxy {
public:
    // upstreamPort may be 0 and set later, before the first request: a server that names the proxy as
    // its public address can only start once the proxy's port is known.
    explicit FaultProxy(int upstreamPort);
    void SetUpstream(int port) { upstream = port; }
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    void AddRule(FaultRule rule);
    int Port() const { return port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int Spoiled() const { return spoiled; }  // requests a rule was applied to

private:
    void AcceptLoop();
    void Serve(int client);
    Fault Choose(const std::string& method, const std::string& path, double& seconds);
    std::string Forward(const std::string& head, const std::string& body) const;

    std::atomic<int> upstream;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> spoiled{0};
    std::thread acceptor;
    std::mutex lock;  // rules, workers, lastReply
    std::vector<FaultRule> rules;
    std::vector<std::thread> workers;
    std::string lastReplyPath, lastReplyBody;
};

// A loopback port nothing listens on (bound, then closed).
int ClosedPort();

}  // namespace e2e
