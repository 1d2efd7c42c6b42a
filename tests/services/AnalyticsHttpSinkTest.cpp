// RudderStack-style delivery against a loopback server: batches arrive, a server that is down or
// answers errors costs the frame loop nothing, and the queue stays bounded.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ServicesFixture.h"
#include "platform/AnalyticsHttpSink.h"
#include "platform/CurlHttpClient.h"

namespace {

// The body as sent: gzip is undone here when the server library has not done it already.
std::string Gunzip(const std::string& body) {
    // A gzip stream starts with the bytes 0x1f 0x8b. The casts matter where char is signed, since
    // 0x8b would then compare as a negative number. Bodies without that mark, or shorter than two
    // bytes, come back as they are.
    if (body.size() < 2 || static_cast<unsigned char>(body[0]) != 0x1f ||
        static_cast<unsigned char>(body[1]) != 0x8b)
        return body;
    z_stream z{};
    // 15 is the largest window size, and adding 16 tells zlib to expect a gzip wrapper instead of
    // a zlib one.
    inflateInit2(&z, 15 + 16);
    // One call to inflate fills this fixed 1 MiB buffer, so a body must unpack to no more than
    // that.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    // Cuts the buffer down to the bytes actually produced, so no zero padding reaches the JSON
    // parser.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// A real HTTP server on its own thread that answers batch posts with one fixed status and
// remembers what came in. The handler runs off the test thread, so the accessors take the mutex
// and return copies.
class LoopbackServer {
public:
    explicit LoopbackServer(int status = 200) {
        // The handler holds `this`, so the object must stay in place until the server thread has
        // ended.
        server.Post("/v1/batch", [this, status](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            encoding = req.get_header_value("Content-Encoding");
            // A body is stored whatever status is returned, so Hits counts attempts, including
            // repeats of the same batch. The two headers keep just the latest request's value.
            bodies.push_back(Gunzip(req.body));
            authorization = req.get_header_value("Authorization");
            res.status = status;
            res.set_content("OK", "text/plain");
        });
        server.set_keep_alive_max_count(1);  // no idle connection to wait for at the end
        // Binding happens before the thread starts, so the port is known and Url is valid as soon
        // as the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits for the server to be running, up to about 2 s (2000 sleeps of 1 ms), so a failed
        // start cannot hang the test here.
        for (int i = 0; i < 2000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Stopping makes the listen call return, so the join can finish. Destroying a thread that
        // is still joinable would end the process.
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<nlohmann::json> Batches() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<nlohmann::json> out;
        for (auto& b : bodies)
            out.push_back(nlohmann::json::parse(b));
        return out;
    }
    size_t Hits() {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies.size();
    }
    std::string Encoding() {
        std::lock_guard<std::mutex> lock(mutex);
        return encoding;
    }
    std::string Authorization() {
        std::lock_guard<std::mutex> lock(mutex);
        return authorization;
    }

private:
    httplib::Server server;
    std::thread thread;
    // Guards the bodies and both header strings.
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::string authorization, encoding;
    int port = 0;
};

// A port nothing listens on: kept bound (not listening) so no server of a test beside this one takes it.
int ClosedPort() {
    // The descriptor is deliberately not closed here: that keeps the port reserved until the
    // process ends, and connection attempts to it are refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
    // then reads back which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// A server that takes connections and never answers them.
class SilentListener {
public:
    // Listens but never accepts. The system completes the connection from the backlog, so a client
    // can connect and send its request, then waits for an answer until its own timeout.
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    int fd = -1;
    int port = 0;
};

// Runs the sink over a real curl client with two clocks: transfers take real time, while the flush
// interval and the retry delays follow the virtual time that Step advances.
class AnalyticsHttp : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        lm::CurlHttpClient::Settings settings;
        settings.connectTimeoutSeconds = 2;
        curl = std::make_unique<lm::CurlHttpClient>(settings);
        lm::HttpClient::Set(curl.get());
    }
    void TearDown() override {
        // The sink goes first, since it may still have a transfer under way on the client. The
        // client is then unregistered before it is destroyed, so no dangling pointer stays
        // registered.
        sinkUnderTest.reset();
        lm::HttpClient::Set(nullptr);
        curl.reset();
        ServicesTest::TearDown();
    }
    // The flush interval of 10 s, the three attempts and the retry base of 1 s are the same for
    // each sink made here. The returned reference lasts until the next Make, which destroys the
    // previous sink.
    lm::AnalyticsHttpSink& Make(const std::string& url, size_t batch = 3, size_t limit = 100,
                                double timeout = 2) {
        lm::AnalyticsHttpSink::Options o;
        o.dataPlaneUrl = url;
        o.writeKey = "write-key";
        o.flushIntervalSeconds = 10;
        o.batchSize = batch;
        o.queueLimit = limit;
        o.maxAttempts = 3;
        o.timeoutSeconds = timeout;
        o.retryBaseSeconds = 1;
        sinkUnderTest = std::make_unique<lm::AnalyticsHttpSink>(o);
        return *sinkUnderTest;
    }
    static lm::AnalyticsEvent Track(int i) {
        lm::AnalyticsEvent e{"rudderstack", "track", "event_" + std::to_string(i)};
        // The parameter repeats the index in the name, so a test can tell that an event kept its
        // own properties.
        e.params = {{"inGameSeconds", i}};
        return e;
    }
    // One frame of virtual time `dt`, after letting finished transfers reach the main thread.
    void Step(double dt = 0.1) {
        // Waiting in real time while a transfer is open stops virtual time from running far ahead
        // of the network. Poll comes before Update so that the sink acts on a finished transfer in
        // the same frame.
        if (sinkUnderTest->InFlight()) curl->WaitForCompletion(2);
        curl->Poll();
        lm::Time::Advance(dt);
        sinkUnderTest->Update();
    }
    // Frames until `done` holds; bounded so a fault fails instead of hanging.
    template <typename F>
    bool StepUntil(F done, int frames = 400) {
        // 400 frames of 0.1 s give 40 s of virtual time, well past the 10 s flush interval.
        for (int i = 0; i < frames && !done(); ++i)
            Step();
        // Asked once more after the loop, so a condition met on the last frame still counts.
        return done();
    }

    std::unique_ptr<lm::CurlHttpClient> curl;
    std::unique_ptr<lm::AnalyticsHttpSink> sinkUnderTest;
};

TEST_F(AnalyticsHttp, FullBatchesLeaveAtOnceTheRestAfterTheInterval) {
    LoopbackServer server;
    auto& out = Make(server.Url());
    out.Record({"firebase", "event", "ignored"});  // other destinations are not ours to send
    // The identify event takes a place in the queue: with six tracks it makes seven events, sent
    // as 3, 3 and 1. Its user id also has to appear on the tracks that follow.
    out.Record({"rudderstack", "identify", "user-9"});
    for (int i = 0; i < 6; ++i)
        out.Record(Track(i));
    // 40 frames cover 4 s, less than the flush interval, so these batches can have left only
    // because they were full.
    ASSERT_TRUE(StepUntil([&] { return out.Delivered() == 6; }, 40));  // two full batches, within 4 s
    EXPECT_EQ(out.Queued(), 1u);
    ASSERT_TRUE(StepUntil([&] { return out.Delivered() == 7; }));  // the last one after 10 s
    auto batches = server.Batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0]["batch"].size(), 3u);
    EXPECT_EQ(batches[0]["batch"][0]["type"], "identify");
    EXPECT_EQ(batches[0]["batch"][1]["event"], "event_0");
    EXPECT_EQ(batches[0]["batch"][1]["userId"], "user-9");
    EXPECT_EQ(batches[0]["batch"][1]["properties"]["inGameSeconds"], 0);
    EXPECT_EQ(batches[2]["batch"].size(), 1u);
    EXPECT_EQ(server.Authorization(), "Basic d3JpdGUta2V5Og==");  // "write-key:"
    EXPECT_EQ(server.Encoding(), "gzip");
}

TEST_F(AnalyticsHttp, ServerThatIsDownCostsTheFrameNothingAndIsRetriedABoundedNumberOfTimes) {
    auto& out = Make("http://127.0.0.1:" + std::to_string(ClosedPort()), 3, 5);
    for (int i = 0; i < 8; ++i)
        out.Record(Track(i));
    // Eight events against a limit of five leave five queued and three dropped.
    EXPECT_EQ(out.Queued(), 5u);  // bounded: the three oldest gave way
    EXPECT_EQ(out.Dropped(), 3u);
    auto start = std::chrono::steady_clock::now();
    out.Flush();
    out.Update();
    // Real time is measured here: starting the transfer must return without waiting for the
    // connection.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_TRUE(out.InFlight());
    // The three dropped at the limit plus the first batch of three, given up after its attempts,
    // make six.
    ASSERT_TRUE(StepUntil([&] { return out.Dropped() == 6; }));  // the first batch, after its attempts
    EXPECT_EQ(out.Delivered(), 0u);
}

TEST_F(AnalyticsHttp, ServerThatHangsIsGivenUpOnAfterItsTimeouts) {
    SilentListener hanging;
    // A batch size of two means the two events below are due at once, and the 0.2 s timeout keeps
    // the real wait short.
    auto& out = Make(hanging.Url(), 2, 100, 0.2);
    out.Record(Track(1));
    out.Record(Track(2));
    // These frames are stepped by hand because Step would wait for the transfer, and the time
    // measured has to be the cost of the frame itself.
    for (int frame = 0; frame < 5; ++frame) {
        auto start = std::chrono::steady_clock::now();
        lm::Time::Advance(0.1);
        curl->Poll();
        out.Update();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(StepUntil([&] { return out.Dropped() == 2; }));
    EXPECT_FALSE(out.InFlight());
}

TEST_F(AnalyticsHttp, ErrorAnswersAreRetriedThenDropped) {
    LoopbackServer server(503);
    auto& out = Make(server.Url(), 2);
    out.Record(Track(1));
    out.Record(Track(2));
    ASSERT_TRUE(StepUntil([&] { return out.Dropped() == 2; }));
    // One first attempt and two repeats.
    EXPECT_EQ(server.Hits(), 3u);  // maxAttempts

    LoopbackServer refusing(400);  // a refused batch is not sent again
    // Make replaces the sink, so `out` must not be used from here on.
    auto& again = Make(refusing.Url(), 1);
    again.Record(Track(3));
    ASSERT_TRUE(StepUntil([&] { return again.Dropped() == 1; }));
    EXPECT_EQ(refusing.Hits(), 1u);
}

}  // namespace

namespace {

TEST_F(AnalyticsHttp, UndeliveredEventsWaitForTheNextRun) {
    std::string file =
        (std::filesystem::temp_directory_path() / ("lumora-queue-" + std::to_string(::getpid()))).string();
    std::remove(file.c_str());
    {
        lm::AnalyticsHttpSink::Options o;
        o.dataPlaneUrl = "http://127.0.0.1:" + std::to_string(ClosedPort());
        o.writeKey = "k";
        o.queueFile = file;
        sinkUnderTest = std::make_unique<lm::AnalyticsHttpSink>(o);
        // No Update runs in this block, so the events are still queued when the sink is destroyed,
        // and that is when they have to reach the file.
        for (int i = 0; i < 4; ++i)
            sinkUnderTest->Record(Track(i));
        sinkUnderTest.reset();  // the end of the run
    }
    LoopbackServer server;
    // The second sink shares the queue file but has another address, so the kept events go to
    // wherever the new run points.
    lm::AnalyticsHttpSink::Options o;
    o.dataPlaneUrl = server.Url();
    o.writeKey = "k";
    o.queueFile = file;
    sinkUnderTest = std::make_unique<lm::AnalyticsHttpSink>(o);
    // The count is right before the first Update, so the constructor has already read the file.
    EXPECT_EQ(sinkUnderTest->Queued(), 4u);
    sinkUnderTest->Flush();
    ASSERT_TRUE(StepUntil([&] { return sinkUnderTest->Delivered() == 4; }));
    // The four events come back in one batch and in their original order, so index 3 holds the
    // last one recorded.
    EXPECT_EQ(server.Batches().at(0)["batch"][3]["event"], "event_3");
    // The sink ends first, so the check also covers what its destructor does with an empty queue.
    sinkUnderTest.reset();
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing left to keep
}

}  // namespace
