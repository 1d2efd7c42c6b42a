// The libcurl client against the loopback server: methods, headers, bodies, redirects, errors, the reply
// cap, timeouts, cancellation and completion in finish order.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "LoopbackServer.h"
#include "platform/CurlHttpClient.h"

namespace {

// The callbacks keep a pointer to this object, so it must stay in place until the last of them has
// run. The tag is copied into each callback and tells replies apart when their order isn't fixed.
struct Collected {
    std::vector<std::pair<std::string, lm::HttpResponse>> replies;  // tag, response, in delivery order
    lm::HttpCallback For(std::string tag) {
        return [this, tag](const lm::HttpResponse& r) { replies.emplace_back(tag, r); };
    }
};

// Polls until `count` replies were delivered or `seconds` of waiting passed.
bool Deliver(lm::CurlHttpClient& client, Collected& into, size_t count, double seconds = 5) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The count is the total held by the collector, not the number of new replies: a test that
    // already has one passes 2 to wait for the next. Each round waits at most 50 ms before
    // polling, so the deadline is checked often.
    while (into.replies.size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.WaitForCompletion(0.05);
        client.Poll();
    }
    return true;
}

lm::HttpRequest Request(const std::string& method, const std::string& url) {
    lm::HttpRequest r;
    r.method = method;
    r.url = url;
    return r;
}

}  // namespace

TEST(CurlHttpClientTest, MethodsHeadersAndBodies) {
    LoopbackServer server;
    server.On("GET", "/get", 200, R"({"ok":1})");
    server.On("POST", "/post", 201, "created");
    server.On("PUT", "/put", 200, "{}");
    lm::CurlHttpClient client;
    Collected got;
    lm::HttpRequest get = Request("GET", server.Base() + "/get?a=1");
    get.headers = {{"x-uuid", "abc"}, {"User-Agent", "Android"}};
    client.Send(get, got.For("get"));
    lm::HttpRequest post = Request("POST", server.Base() + "/post");
    // The '+' and '&' must arrive as they are; the client sends the body as given and does not
    // encode it again.
    post.body = "name=Ana+B&uuid=1";
    post.contentType = "application/x-www-form-urlencoded";
    client.Send(post, got.For("post"));
    lm::HttpRequest put = Request("PUT", server.Base() + "/put");
    // The odd space before the colon shows that the JSON text is passed through and not parsed and
    // written anew.
    put.body = "{\"k\" : [1,2]}";
    put.contentType = "application/json";
    client.Send(put, got.For("put"));
    // Nothing has been polled yet, so all three requests still count as in flight, even if the
    // server has already answered.
    EXPECT_EQ(client.InFlight(), 3u);
    ASSERT_TRUE(Deliver(client, got, 3));
    EXPECT_EQ(client.InFlight(), 0u);

    for (auto& [tag, r] : got.replies)
        EXPECT_TRUE(r.Ok()) << tag << " " << r.error;
    // The record is looked up by path alone, while target keeps the query string as it was sent.
    RecordedRequest g = server.Last("GET", "/get");
    EXPECT_EQ(g.target, "/get?a=1");
    EXPECT_EQ(g.Header("x-uuid"), "abc");
    EXPECT_EQ(g.Header("User-Agent"), "Android");
    RecordedRequest p = server.Last("POST", "/post");
    EXPECT_EQ(p.body, "name=Ana+B&uuid=1");
    EXPECT_EQ(p.Header("Content-Type"), "application/x-www-form-urlencoded");
    RecordedRequest u = server.Last("PUT", "/put");
    EXPECT_EQ(u.body, "{\"k\" : [1,2]}");
    EXPECT_EQ(u.Header("Content-Type"), "application/json");
    // The three replies may finish in any order, so this one is found by its tag and not by its
    // index.
    for (auto& [tag, r] : got.replies)
        if (tag == "post") {
            EXPECT_EQ(r.status, 201);
            EXPECT_EQ(r.body, "created");
        }
}

TEST(CurlHttpClientTest, RedirectsAreFollowedAndPicturesArriveAsBytes) {
    LoopbackServer server;
    // The length is given because the text contains zero bytes, and building it from a plain C
    // string would stop at the first one. The 16 bytes are 8 of signature, 4 of length and 4 of
    // chunk name.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    server.OnHandler("GET", "/old", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/picture");
    });
    server.OnHandler("GET", "/picture", [png](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
    lm::CurlHttpClient client;
    Collected got;
    client.Send(Request("GET", server.Base() + "/old"), got.For("picture"));
    ASSERT_TRUE(Deliver(client, got, 1));
    const lm::HttpResponse& r = got.replies[0].second;
    EXPECT_TRUE(r.Ok());
    // The caller sees the status of the last response, 200, and not the 302 that led there.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, png);
    bool typed = false;
    for (auto& [name, value] : r.headers)
        typed = typed || (name == "Content-Type" && value == "image/png");
    EXPECT_TRUE(typed);
}

TEST(CurlHttpClientTest, ErrorsCarryTheStatusLineOrTheTransportsMessage) {
    LoopbackServer server;
    server.On("GET", "/bad", 400, R"({"error_code":"2"})");
    std::string closedBase;
    {
        // This server lives only for the block, which yields a loopback address where nothing
        // listens any more once the block ends.
        LoopbackServer closed;
        closedBase = closed.Base();
    }
    lm::CurlHttpClient client;
    Collected got;
    client.Send(Request("GET", server.Base() + "/bad"), got.For("400"));
    client.Send(Request("GET", server.Base() + "/missing"), got.For("404"));
    client.Send(Request("GET", closedBase + "/x"), got.For("refused"));
    // libcurl can read local files through this scheme when it is allowed to. Here the request
    // must fail like a transport error, with status 0 and a message.
    client.Send(Request("GET", "file:///etc/passwd"), got.For("file"));
    ASSERT_TRUE(Deliver(client, got, 4));
    for (auto& [tag, r] : got.replies) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(r.Ok());
        if (tag == "400") {
            EXPECT_EQ(r.status, 400);
            EXPECT_EQ(r.error, "HTTP/1.1 400 Bad Request");
            EXPECT_EQ(r.body, R"({"error_code":"2"})");  // the body of an error is kept
        } else if (tag == "404") {
            EXPECT_EQ(r.status, 404);
            EXPECT_EQ(r.error, "HTTP/1.1 404 Not Found");
        } else {
            // Status 0 means that no HTTP response arrived, so the error text is the only
            // information the caller gets.
            EXPECT_EQ(r.status, 0);
            EXPECT_FALSE(r.error.empty());
        }
    }
}

TEST(CurlHttpClientTest, RepliesOverTheCapFail) {
    LoopbackServer server;
    // The two large replies reach the cap in different ways: this one can announce its 5000 bytes
    // up front, while the chunked one below gives no total, so its size shows only as the data
    // comes in.
    server.On("GET", "/big", 200, std::string(5000, 'x'));
    server.OnHandler("GET", "/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
            // The provider is called again with the number of bytes written so far: 20 blocks of
            // 1000 go out, and the call at offset 20000 ends the body.
            if (offset >= 20000) {
                sink.done();
                return true;
            }
            std::string block(1000, 'y');
            sink.write(block.data(), block.size());
            return true;
        });
    });
    server.On("GET", "/small", 200, std::string(900, 'z'));
    lm::CurlHttpClient::Settings settings;
    settings.maxReplyBytes = 1000;
    lm::CurlHttpClient client(settings);
    Collected got;
    client.Send(Request("GET", server.Base() + "/big"), got.For("big"));
    client.Send(Request("GET", server.Base() + "/chunked"), got.For("chunked"));
    client.Send(Request("GET", server.Base() + "/small"), got.For("small"));
    ASSERT_TRUE(Deliver(client, got, 3));
    for (auto& [tag, r] : got.replies) {
        SCOPED_TRACE(tag);
        if (tag == "small") {
            EXPECT_TRUE(r.Ok());
            EXPECT_EQ(r.body.size(), 900u);
        } else {
            EXPECT_FALSE(r.Ok());
            EXPECT_NE(r.error.find("larger than 1000"), std::string::npos) << r.error;
            // A reply over the cap is dropped whole; the part received before the limit is not
            // handed on.
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST(CurlHttpClientTest, SeveralInFlightCompleteInTheOrderTheyFinish) {
    LoopbackServer server;
    // The slow reply is held until the fast one has been delivered.
    std::mutex m;
    std::condition_variable released;
    bool release = false;
    server.OnHandler("GET", "/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        // The wait has an upper bound, so a failed assertion in the test can't leave the handler
        // blocked for ever.
        released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        res.set_content("slow", "text/plain");
    });
    server.On("GET", "/fast", 200, "fast");
    lm::CurlHttpClient client;
    Collected got;
    client.Send(Request("GET", server.Base() + "/slow"), got.For("slow"));
    // The slow request must have reached the server before the fast one is sent. Otherwise the
    // fast reply could come first simply because its request did.
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    client.Send(Request("GET", server.Base() + "/fast"), got.For("fast"));
    ASSERT_TRUE(Deliver(client, got, 1));
    EXPECT_EQ(client.InFlight(), 1u);
    {
        std::lock_guard lock(m);
        // The flag changes under the lock the handler waits with, so the handler can't miss the
        // change between its check and its sleep.
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(Deliver(client, got, 2));
    EXPECT_EQ(got.replies[0].first, "fast");
    EXPECT_EQ(got.replies[1].first, "slow");
}

TEST(CurlHttpClientTest, TimeoutAndCancel) {
    LoopbackServer server;
    std::mutex m;
    std::condition_variable released;
    bool release = false;
    server.OnHandler("GET", "/hang", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        res.set_content("late", "text/plain");
    });
    server.On("GET", "/quick", 200, "{}");
    lm::CurlHttpClient client;
    Collected got;
    lm::HttpRequest slow = Request("GET", server.Base() + "/hang");
    // The handler holds its reply for up to 5 seconds and is released only after delivery, so at
    // 0.2 seconds the client's own limit ends the request.
    slow.timeoutSeconds = 0.2;
    client.Send(slow, got.For("timeout"));
    uint64_t cancelled = client.Send(Request("GET", server.Base() + "/quick"), got.For("cancelled"));
    // No poll has run since Send, so the callback can't have fired before the cancellation,
    // however quickly the server answers.
    client.Cancel(cancelled);
    ASSERT_TRUE(Deliver(client, got, 1));
    {
        std::lock_guard lock(m);
        release = true;
    }
    released.notify_all();
    EXPECT_EQ(got.replies[0].first, "timeout");
    EXPECT_EQ(got.replies[0].second.status, 0);
    EXPECT_FALSE(got.replies[0].second.error.empty());
    // Up to 20 rounds of 50 ms, about a second, let the client drop what is left. A callback that
    // wrongly ran for the cancelled request would then show as a second reply.
    for (int i = 0; i < 20 && client.InFlight() > 0; ++i) {
        client.WaitForCompletion(0.05);
        client.Poll();
    }
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_EQ(got.replies.size(), 1u);  // the cancelled callback never ran
}
