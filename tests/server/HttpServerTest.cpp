// The HTTP layer on its own: a drain that answers what is under way and closes what is idle, bodies
// held to their limit however they are framed, and replies given later from other threads.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/HttpServer.h"

namespace lm::server::test {
namespace {

using Clock = std::chrono::steady_clock;

// Stop is called while one connection sits idle and another has its handler still sleeping, so a
// single drain has to deal with both cases.
TEST(HttpServer, StoppingAnswersTheRequestUnderWayClosesIdleConnectionsAndReturns) {
    std::atomic<bool> started{false};
    HttpLimits limits;
    limits.workerThreads = 2;
    HttpServer server(limits, [&](HttpRequest& request) {
        if (request.path == "/slow") {
            // Set inside the handler, so the wait below ends only when the request is really being
            // handled; stopping earlier could miss the case under test.
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return HttpResponse{200, "text/plain", "done " + request.path};
    });
    // Port 0 lets the system pick a free port, and Bind returns the one the clients must use.
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&server] { server.Serve(); });

    httplib::Client idle("127.0.0.1", port);
    idle.set_keep_alive(true);
    ASSERT_EQ(idle.Get("/first")->status, 200);  // now held open, idle
    // Written by the asking thread and read only after its join, so no lock is needed. If no reply
    // comes, the status stays 0 and the check fails.
    int slowStatus = 0;
    std::string slowBody, slowConnection;
    std::thread asking([&] {
        httplib::Client client("127.0.0.1", port);
        auto slow = client.Get("/slow");
        if (!slow) return;
        slowStatus = slow->status;
        slowBody = slow->body;
        slowConnection = slow->get_header_value("Connection");
    });
    while (!started)
        std::this_thread::yield();
    const auto stopAt = Clock::now();
    server.Stop();
    asking.join();
    serving.join();
    EXPECT_EQ(slowStatus, 200);
    EXPECT_EQ(slowBody, "done /slow");
    EXPECT_EQ(slowConnection, "close");
    // The handler sleeps 0.3 s, so 2 s leaves room for a slow machine yet still catches a drain
    // held up by the idle connection for longer than that.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopAt).count(), 2.0);
    EXPECT_EQ(server.OpenConnections(), 0);
}

TEST(HttpServer, BodiesPastTheLimitAreRefusedWhetherSizedOrChunked) {
    HttpLimits limits;
    limits.maxBodyBytes = 1000;
    limits.workerThreads = 1;
    HttpServer server(limits, [](HttpRequest& request) {
        return HttpResponse{200, "text/plain", std::to_string(request.body.size())};
    });
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&server] { server.Serve(); });
    httplib::Client client("127.0.0.1", port);
    // The limit is inclusive: 1000 bytes reach the handler, which answers with the size it saw,
    // and 1001 get a 413.
    EXPECT_EQ(client.Post("/a", std::string(1000, 'a'), "text/plain")->body, "1000");
    EXPECT_EQ(client.Post("/a", std::string(1001, 'a'), "text/plain")->status, 413);
    const std::string chunks(1500, 'c');
    size_t offset = 0;
    // Without a length given, httplib sends the body chunked. Fifteen writes of 100 bytes make
    // 1500, and no header announces that total, so the limit can only be noticed while the body
    // arrives.
    auto chunked = client.Post(
        "/a",
        [&](size_t, httplib::DataSink& sink) {
            if (offset >= chunks.size()) {
                sink.done();
                return true;
            }
            sink.write(chunks.data() + offset, 100);
            offset += 100;
            return true;
        },
        "text/plain");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 413);
    server.Stop();
    serving.join();
}

// Requests handed on by the connection's thread and answered from other threads, the first one last:
// the replies still leave in the order of their requests.
TEST(HttpServer, RepliesGivenLaterFromOtherThreadsKeepTheirRequestsOrder) {
    std::mutex lock;
    std::vector<std::thread> answering;
    HttpServer server(HttpLimits{},
                      HttpServer::AsyncHandler([&](HttpRequest request, HttpServer::Reply reply) {
                          // The first request waits 200 ms and the second not at all, so the
                          // answers are ready in the reverse of the request order.
                          const auto wait = std::chrono::milliseconds(request.path == "/late" ? 200 : 0);
                          std::lock_guard<std::mutex> guard(lock);
                          // The thread outlives this call, so it takes its own copy of the path
                          // and ownership of the reply instead of referring to the parameters.
                          answering.emplace_back([wait, path = request.path, reply = std::move(reply)] {
                              std::this_thread::sleep_for(wait);
                              reply(HttpResponse{200, "text/plain", "answer " + path});
                          });
                      }));
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&server] { server.Serve(); });

    // A plain socket is used because both requests must go out together, before any reply has been
    // read.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Only the second request asks for the close. The server ends the connection after answering
    // it, and that makes recv return 0 and finishes the read loop.
    const std::string both =
        "GET /late HTTP/1.1\r\nHost: x\r\n\r\nGET /soon HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::send(socket, both.data(), both.size(), 0), static_cast<ssize_t>(both.size()));
    std::string received;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, static_cast<size_t>(got));
    ::close(socket);
    server.Stop();
    serving.join();
    // This walks the vector without the lock, so it has to come after the server has finished and
    // no handler call can add a thread.
    for (auto& thread : answering)
        thread.join();

    const size_t late = received.find("answer /late");
    const size_t soon = received.find("answer /soon");
    // Both answers must be found before their positions are compared: a missing "/soon" would give
    // npos, the largest size_t, and the order check would pass.
    ASSERT_NE(late, std::string::npos) << received;
    ASSERT_NE(soon, std::string::npos) << received;
    EXPECT_LT(late, soon);
}

}  // namespace
}  // namespace lm::server::test
