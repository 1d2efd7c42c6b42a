// The HTTP layer on its own: a drain that answers what is under way and closes what is idle, and
// bodies held to their limit however they are framed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "server/HttpServer.h"

namespace lm::server::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(HttpServer, StoppingAnswersTheRequestUnderWayClosesIdleConnectionsAndReturns) {
    std::atomic<bool> started{false};
    HttpLimits limits;
    limits.workerThreads = 2;
    HttpServer server(limits, [&](HttpRequest& request) {
        if (request.path == "/slow") {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return HttpResponse{200, "text/plain", "done " + request.path};
    });
    const int port = server.Bind("127.0.0.1", 0);
    std::thread serving([&server] { server.Serve(); });

    httplib::Client idle("127.0.0.1", port);
    idle.set_keep_alive(true);
    ASSERT_EQ(idle.Get("/first")->status, 200);  // now held open, idle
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
    EXPECT_EQ(client.Post("/a", std::string(1000, 'a'), "text/plain")->body, "1000");
    EXPECT_EQ(client.Post("/a", std::string(1001, 'a'), "text/plain")->status, 413);
    const std::string chunks(1500, 'c');
    size_t offset = 0;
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

}  // namespace
}  // namespace lm::server::test
