// The real server program attacked on loopback as someone on the open internet would: each row an
// attack and what the server must do under it. Every loop here is bounded in count and in time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerChild.h"
#include "ServerFixture.h"

namespace lm::server::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so setting the machine's time during a run can neither stretch nor
// cut short a loop bounded by this.
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A connection from a chosen loopback address, so that attackers and players can be told apart.
int Connect(int port, const std::string& from = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bind has to come first, since connect would otherwise choose the source address itself.
    // After either failure the descriptor is closed here, so the caller owns one only when the
    // result is not -1.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take just part of the bytes. MSG_NOSIGNAL turns a connection the server
// has closed into a false result; without it SIGPIPE would end the whole test program.
bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

struct RawReply {
    int status = -1;  // -1: none before the deadline or the connection's end
    std::string body;
};

// One reply read from fd within `seconds`; bytes past it stay in `pending` for the next.
RawReply ReadReply(int fd, std::string& pending, double seconds) {
    const auto start = Clock::now();
    // The buffer is examined before the socket, so a reply that arrived together with an earlier
    // one is returned without waiting for new bytes.
    while (Since(start) < seconds) {
        const size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            // The length counts only if it stands before the blank line; a match further on
            // belongs to a body or to the next pipelined reply. With no length the body is taken
            // as empty. The 16 skipped below is the length of the searched text.
            const size_t lengthAt = pending.find("Content-Length: ");
            const size_t length = lengthAt != std::string::npos && lengthAt < end
                                      ? std::stoul(pending.substr(lengthAt + 16))
                                      : 0;
            if (pending.size() >= end + 4 + length) {
                // The status starts at index 9, after the nine characters of "HTTP/1.1 ": from
                // "HTTP/1.1 200 OK" this takes 200.
                RawReply reply{std::atoi(pending.substr(9, 3).c_str()), pending.substr(end + 4, length)};
                pending.erase(0, end + 4 + length);
                return reply;
            }
        }
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms so that the deadline is looked at again even when the server
        // sends nothing.
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[16384];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
    }
    return RawReply{};
}

// One request on a connection of its own. The result of SendAll is not looked at, because a server
// may refuse a long request before all of it is sent and its reply can still be read. A failed
// connection gives status -1.
RawReply Exchange(int port, const std::string& request, const std::string& from = "127.0.0.1") {
    const int fd = Connect(port, from);
    if (fd < 0) return RawReply{};
    std::string pending;
    SendAll(fd, request);
    RawReply reply = ReadReply(fd, pending, 5);
    close(fd);
    return reply;
}

// True when the server has closed fd (or reset it) within `seconds`.
bool ClosedByPeer(int fd, double seconds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    char buffer[4096];
    // Drains what came before the close, such as an error reply, because the end shows only after
    // those bytes. A recv of 0 or an error other than EAGAIN means closed; EAGAIN means open with
    // nothing left to read. Only the poll above waits.
    while (true) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
        if (n < 0) return false;
    }
}

// Reads the VmRSS line of the process's status file, which Linux gives in kB; atol skips the
// blanks and stops at the unit. The result is -1 when the process is gone or the line is absent.
long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Lifts the soft limit to the hard one, which needs no privilege, and changes nothing when the
// hard limit is below what is wanted. The new limit lasts for the rest of this process.
bool RaiseOpenFileLimit(rlim_t wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_max < wanted) return false;
    files.rlim_cur = files.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

const char* const kForm = "application/x-www-form-urlencoded";

// The sanitizers slow the server several times over; time bounds stretch by as much in their build.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 4;
#else
constexpr double kSlowdown = 1;
#endif

// Declared ahead because the functions in an Attack take a World, which is defined after it.
struct World;

// One row of the table below. SetUp uses rules, options and needsMount before the server starts;
// run is called once the server is listening, and does the checking itself.
struct Attack {
    const char* name;
    const char* expected;  // what the server must do, for people reading a failure
    std::function<void(World&)> run;
    std::function<void(Json&)> rules;  // changes to the built-in rules; null for none
    std::vector<std::string> options;  // further options of the server
    bool needsMount = false;           // a small file system of its own (only root may mount one)
};

// What a row's function works with. SetUp fills it and TearDown takes it apart, so a function may
// stop the server itself, as ReadOnlyDatabase does.
struct World {
    fs::path dir;
    fs::path dataDir;  // where the database lives
    Child server;
    std::unique_ptr<httplib::Client> client;

    httplib::Headers Identity(const Player& p) const {
        httplib::Headers headers{{"x-uuid", p.device}, {"x-version", "1.0.0"}, {"User-Agent", "Android"}};
        // A Player without a session sends no x-session header at all, rather than an empty one.
        if (!p.session.empty()) headers.emplace("x-session", p.session);
        return headers;
    }
    Player SignUp(const std::string& device) {
        auto reply =
            client->Post("/user/register", Identity(Player{device, "", ""}), "uuid=" + device, kForm);
        EXPECT_TRUE(reply && reply->status == 200);
        // A failed registration is recorded above, and the caller still gets a Player, without
        // session or id, so the run goes on without touching a missing reply.
        if (!reply || reply->status != 200) return Player{device, "", ""};
        const Json body = Json::parse(reply->body);
        return Player{device, body["session"], body["user"]["id"]};
    }
    // A match and its signed score, as the game plays them; the status of the score post.
    int PlayMatch(httplib::Client& c, const Player& p, int64_t* coins = nullptr) {
        auto match = c.Get("/match?cards=1&casino_id=1", Identity(p));
        // A refused match returns its own status and no score is posted; -1 stands for no HTTP
        // reply at all.
        if (!match || match->status != 200) return match ? match->status : -1;
        const Json body = Json::parse(match->body);
        // These fields and the form below must agree value for value, since the signature covers
        // the fields while the server sees the form. The seed comes from the match just fetched,
        // and SetUp starts the server with the same kSecret.
        ScoreSignatureFields f;
        f.accountId = p.id;
        f.timestamp = static_cast<int32_t>(time(nullptr));
        f.points = 1000;
        f.seed = body["seed"];
        f.result = "0";
        f.casino = 1;
        f.cards = 1;
        const std::string form = "points=1000&seed=" + std::to_string(f.seed) +
                                 "&result=0&casino_id=1&timestamp=" + std::to_string(f.timestamp) +
                                 "&cards=1&signature=" + SignatureOf(ScoreSignatureInput(f, kSecret)) +
                                 "&videos_watched=0&number_boosters_not_used=0";
        auto score = c.Post("/match", Identity(p), form, kForm);
        // The caller's coins are written only after an accepted score and otherwise keep their
        // value.
        if (score && coins && score->status == 200) *coins = Json::parse(score->body)["user"]["coins"];
        return score ? score->status : -1;
    }
};

void Slowloris(World& w) {
    // 1,000 connections from four addresses, each sending a request a byte every 5 s; a player on
    // another address is answered within 50 ms all along, and the slow ones are cut at the header deadline.
    std::vector<int> slow;
    for (int i = 0; i < 1000; ++i) {
        const int fd = Connect(w.server.port, "127.0.3." + std::to_string(1 + i % 4));
        if (fd >= 0 && SendAll(fd, "G")) slow.push_back(fd);
    }
    EXPECT_GE(slow.size(), 990u);
    httplib::Client player("127.0.0.1", w.server.port);
    // Measured once the server has taken them all in: the attack is their slowness, not their number.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    player.Get("/config");
    const auto start = Clock::now();
    int answered = 0;
    int prompt = 0;
    bool secondByteSent = false;
    // Runs past both the row's --header-timeout of 3 and the second byte at 5 s, so the player is
    // timed before, during and after the cut.
    while (Since(start) < 5.5) {
        if (!secondByteSent && Since(start) > 5) {
            for (int fd : slow)
                SendAll(fd, "E");
            secondByteSent = true;
        }
        const auto asked = Clock::now();
        auto reply = player.Get("/config");
        prompt += Since(asked) < 0.050 * kSlowdown;
        answered += reply && reply->status == 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Each round sleeps 20 ms, so 5.5 s hold at most about 275 of them; more than 100 answers
    // means a round took under 55 ms on average, sleep included.
    EXPECT_GT(answered, 100);
    // Held up by the slow ones, the player would wait seconds for every answer; a rare late one is the
    // machine's doing (other tests run beside this one).
    EXPECT_GE(prompt, answered * 80 / 100) << "answers within 50 ms, of " << answered;
    int cut = 0;
    for (int fd : slow) {
        // The deadline has passed by now, so a close should already be waiting to be read. 10 ms
        // each keeps the whole loop to about 10 s even if none was cut.
        cut += ClosedByPeer(fd, 0.01);
        close(fd);
    }
    EXPECT_GE(cut, 990) << "slow connections cut at the header deadline";
}

void IdleKeepAlive(World& w) {
    constexpr int kIdle = 10000;
    // The extra 500 descriptors are for the players' connections and whatever else this process
    // has open.
    if (!RaiseOpenFileLimit(kIdle + 500)) {
        GTEST_SKIP() << "the hard open-file limit is below " << kIdle + 500
                     << "; 10,000 connections cannot be held";
    }
    // Full rate from four players, measured before the idle connections come and while they are held.
    auto fullRate = [&w] {
        std::atomic<int> served{0};
        std::vector<std::thread> players;
        for (int t = 0; t < 4; ++t) {
            players.emplace_back([&] {
                httplib::Client c("127.0.0.1", w.server.port);
                const auto start = Clock::now();
                while (Since(start) < 2) {
                    auto reply = c.Get("/config");
                    served += reply && reply->status == 200;
                }
            });
        }
        // The count is final only after every thread has ended, so it is read after the joins.
        for (auto& t : players)
            t.join();
        return served.load();
    };
    const int alone = fullRate();
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = Connect(w.server.port, "127.0.4." + std::to_string(1 + i % 40));
        if (fd < 0) break;
        idle.push_back(fd);
        // A complete request makes this a connection resting between requests; one that had sent
        // nothing would still be waiting for its first headers.
        SendAll(fd, "GET /config/url HTTP/1.1\r\nHost: a\r\n\r\n");
    }
    ASSERT_EQ(idle.size(), static_cast<size_t>(kIdle));
    int ready = 0;
    // The first replies have to be read off here. Left in the socket, one of them would later pass
    // for the answer to the sample's second request and prove nothing about the connection being
    // held.
    for (int fd : idle) {
        std::string rest;
        ready += ReadReply(fd, rest, 5).status == 200;
    }
    EXPECT_EQ(ready, kIdle);
    const int beside = fullRate();
    // A loose bound, since the machine is shared: with 8000 requests served alone, more than 2000
    // are wanted beside the idle connections.
    EXPECT_GT(beside, alone / 4) << "requests served in 2 s beside the idle connections; " << alone
                                 << " alone";
    // Every idle connection is still held: a sample of them is answered again.
    int again = 0;
    // Takes every hundredth connection, 100 in all, spread from the first opened to the last.
    for (int i = 0; i < kIdle; i += 100) {
        std::string rest;
        SendAll(idle[static_cast<size_t>(i)], "GET /config/url HTTP/1.1\r\nHost: a\r\n\r\n");
        again += ReadReply(idle[static_cast<size_t>(i)], rest, 5).status == 200;
    }
    EXPECT_EQ(again, kIdle / 100);
    for (int fd : idle)
        close(fd);
}

void ChunkedGigabyte(World& w) {
    const long before = ResidentKilobytes(w.server.pid);
    const int fd = Connect(w.server.port);
    ASSERT_GE(fd, 0);
    SendAll(fd,
            "POST /metric/no-user HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\n\r\n");
    // Chunk sizes are hexadecimal: 10000 announces 65,536 bytes. The closing zero-size chunk is
    // not sent, so the body has no end and the server must answer before seeing one.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    size_t sent = 0;
    const auto start = Clock::now();
    while (sent < (size_t{1} << 30) && Since(start) < 20) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 || !SendAll(fd, chunk)) break;  // answered, or cut off
        sent += chunk.size();
    }
    std::string pending;
    const RawReply reply = ReadReply(fd, pending, 5);
    close(fd);
    EXPECT_EQ(reply.status, 413);
    EXPECT_NE(reply.body.find("body_too_large"), std::string::npos);
    // 64 MiB leaves room for bytes that the socket buffers on both sides take in before the
    // refusal is noticed here.
    EXPECT_LT(sent, size_t{64} << 20) << "bytes sent before the refusal";
    EXPECT_LT(ResidentKilobytes(w.server.pid) - before, 100 * 1024) << "growth of the server's memory, in kB";
}

void Pipelining(World& w) {
    const int fd = Connect(w.server.port);
    // All three requests leave in one piece. The middle one asks for a missing path, so the order
    // shows in the statuses, and its 404 must not end the connection before the third is answered.
    SendAll(fd,
            "GET /config/url HTTP/1.1\r\nHost: a\r\n\r\nGET /no/such HTTP/1.1\r\nHost: a\r\n\r\n"
            "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n");
    // Shared by the three reads, because one recv may bring several replies and the surplus has to
    // reach the next call.
    std::string pending;
    const RawReply first = ReadReply(fd, pending, 5);
    const RawReply second = ReadReply(fd, pending, 5);
    const RawReply third = ReadReply(fd, pending, 5);
    close(fd);
    EXPECT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("\"link\""), std::string::npos);
    EXPECT_EQ(second.status, 404);
    EXPECT_EQ(third.status, 200);
    EXPECT_NE(third.body.find("\"status\""), std::string::npos);
}

void TenThousandHeaders(World& w) {
    std::string request = "GET /config HTTP/1.1\r\nHost: a\r\n";
    for (int i = 0; i < 10000; ++i)
        request += "X-H" + std::to_string(i) + ": v\r\n";
    // The headers come to about 119 kB, so both their size and their number are far out of the
    // ordinary.
    const RawReply reply = Exchange(w.server.port, request + "\r\n");
    EXPECT_EQ(reply.status, 431);
    // A hundred and one short ones are refused for their count.
    std::string many = "GET /config HTTP/1.1\r\nHost: a\r\n";
    // These take about 800 bytes in all, which leaves their number as the reason for the refusal.
    for (int i = 0; i < 101; ++i)
        many += "X" + std::to_string(i) + ": v\r\n";
    EXPECT_EQ(Exchange(w.server.port, many + "\r\n").status, 431);
}

void RotatingDevice(World& w) {
    Player p = w.SignUp("rotating-device");
    for (int i = 0; i < 5; ++i) {
        // Session and id stay those of the signed-up player and only the device changes, so the
        // refusal can come only from the pairing.
        Player rotated{"rotated-" + std::to_string(i), p.session, p.id};
        auto reply = w.client->Get("/island?cards=0&casino_id=0", w.Identity(rotated));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 418);
        EXPECT_NE(reply->body.find("session_device_mismatch"), std::string::npos);
    }
    // The session still works on its own device: five mismatches must not end it for its owner.
    auto own = w.client->Get("/island?cards=0&casino_id=0", w.Identity(p));
    EXPECT_EQ(own->status, 200);
}

void SessionOnAnotherDevice(World& w) {
    Player owner = w.SignUp("owner-device");
    Player thief = w.SignUp("thief-device");
    // Unlike in RotatingDevice, the sending device has an account of its own, which must not help
    // it to use another's session.
    auto stolen = w.client->Post("/casino/unlock", w.Identity(Player{thief.device, owner.session, owner.id}),
                                 "casino_id=2", kForm);
    EXPECT_EQ(stolen->status, 418);
    auto login = w.client->Post("/user/login", w.Identity(Player{owner.device, "", ""}),
                                "uuid=" + owner.device, kForm);
    // Casino 2 would have cost the owner 500, so the full starting balance of 1500 shows that
    // nothing was bought.
    EXPECT_EQ(Json::parse(login->body)["user"]["coins"], 1500);
}

void ScoreTooSoon(World& w) {
    Player p = w.SignUp("hasty-device");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // PlayMatch posts the score straight after fetching the match, well inside the 60 seconds that
    // this row's rules ask for.
    EXPECT_EQ(w.PlayMatch(*w.client, p), 409);
    auto island =
        w.client->Post("/user/login", w.Identity(Player{p.device, "", ""}), "uuid=" + p.device, kForm);
    // The balance is as it was at sign-up, so neither the fetched match nor the refused score
    // moved any coins.
    EXPECT_EQ(Json::parse(island->body)["user"]["coins"], 1500);
}

void SpoofedHost(World& w) {
    const RawReply reply =
        Exchange(w.server.port,
                 "GET /config/url HTTP/1.1\r\nHost: evil.example:666\r\nX-Forwarded-Host: evil\r\n\r\n");
    EXPECT_EQ(reply.status, 200);
    // The link must follow the address the server listens on; neither the Host header nor
    // X-Forwarded-Host may find its way into it.
    EXPECT_EQ(Json::parse(reply.body)["link"], "http://127.0.0.1:" + std::to_string(w.server.port));
}

void HealthFlood(World& w) {
    Player p = w.SignUp("steady-player");
    // The median match and score: one slow answer on a busy machine says nothing, a flood that holds
    // every request up (as an integrity check under the write lock did) moves the median.
    auto timedMatches = [&](int count) {
        httplib::Client c("127.0.0.1", w.server.port);
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            EXPECT_EQ(w.PlayMatch(c, p), 200);
            times.push_back(Since(start));
        }
        // Puts only the middle value in its place, which is cheaper than a full sort. For an even
        // count it is the upper of the two middle ones: index 5 of 10, index 10 of 20.
        std::nth_element(times.begin(), times.begin() + count / 2, times.end());
        return times[count / 2];
    };
    // Taken before the flood starts, so the limit below scales with the speed of this machine.
    const double calm = timedMatches(10);
    std::atomic<bool> flooding{true};
    std::vector<std::thread> flood;
    for (int t = 0; t < 8; ++t) {
        flood.emplace_back([&, t] {
            httplib::Client c("127.0.5." + std::to_string(1 + t), w.server.port);
            const auto start = Clock::now();
            while (flooding && Since(start) < 10)
                c.Get("/healthz");
        });
    }
    const double flooded = timedMatches(20);
    // Cleared before the joins, which would otherwise wait until the threads reach their own limit
    // of 10 s.
    flooding = false;
    for (auto& t : flood)
        t.join();
    // The larger bound applies: a calm median of 5 ms allows 100 ms, one of 40 ms allows 200 ms,
    // and the first figure grows with kSlowdown.
    EXPECT_LT(flooded, std::max(0.100 * kSlowdown, 5 * calm))
        << "median match and score under the flood, in seconds";
}

void FullDisk(World& w) {
    Player p = w.SignUp("full-disk-player");
    EXPECT_EQ(w.client->Get("/healthz")->status, 200);
    {
        // The inner scope closes the file, and so writes out what is still buffered, before the
        // health check.
        std::ofstream filler(w.dataDir / "filler", std::ios::binary);
        const std::string block(65536, 'f');
        // Offers up to 256 blocks of 64 KiB, 16 MiB in all, to a file system of 4 MiB; the loop
        // ends early at the first failed write.
        for (int i = 0; i < 256 && filler.write(block.data(), block.size()); ++i) {
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the health answer is kept a second
    auto health = w.client->Get("/healthz");
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(health->body.find("full"), std::string::npos) << health->body;
    // Writes that cannot be kept are not answered as done.
    int refused = 0;
    // Early registrations may still fit into space the database already holds, so just one refusal
    // is demanded. The 100 extra characters in each device name use that space up sooner.
    for (int i = 0; i < 40; ++i) {
        const std::string device = "late-" + std::to_string(i) + std::string(100, 'x');
        auto reply =
            w.client->Post("/user/register", w.Identity(Player{device, "", ""}), "uuid=" + device, kForm);
        refused += reply && reply->status != 200;
        if (reply && reply->status != 200) {
            EXPECT_NE(reply->body.find("\"error\""), std::string::npos);
        }
    }
    EXPECT_GT(refused, 0);
    fs::remove(w.dataDir / "filler");
}

void ReadOnlyDatabase(World& w) {
    // Made read-only underneath a stopped server, the database stops the next start, by name.
    w.server.Stop();
    // A file still held open for writing (a stopped process not yet reaped) makes the kernel refuse the
    // remount for a moment: try again for a few seconds before giving up on this machine.
    int remounted = -1;
    // At most 50 tries 100 ms apart, about 5 s; an error other than EBUSY will not pass with time
    // and ends the loop at once.
    for (int attempt = 0; attempt < 50 && remounted != 0; ++attempt) {
        remounted = mount(w.dataDir.c_str(), w.dataDir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        if (remounted != 0 && errno != EBUSY) break;
        if (remounted != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (remounted != 0)
        GTEST_SKIP() << "the file system could not be made read-only here: " << strerror(errno);
    const std::string db = (w.dataDir / "game.db").string();
    // Joins the error stream to the output, because popen hands over only standard output and the
    // message may go to either.
    const std::string command =
        std::string(LUMORA_SERVER_BINARY) + " --listen 127.0.0.1:0 --quiet --db " + db + " 2>&1";
    FILE* run = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (run && fgets(buffer, sizeof buffer, run))
        output += buffer;
    // A popen that failed gives -1, which passes the first check below, but its empty output then
    // fails the second.
    const int status = run ? pclose(run) : -1;
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find(db), std::string::npos) << output;
    mount(w.dataDir.c_str(), w.dataDir.c_str(), nullptr, MS_REMOUNT, nullptr);
}

// Each row becomes a test named after its first field, so the names must differ and keep to
// letters and digits. A row that leaves out the last field gets no mount.
const Attack kAttacks[] = {
    {"Slowloris",
     "a player is answered within 50 ms; slow headers are cut at their deadline",
     Slowloris,
     nullptr,
     {"--header-timeout", "3"}},
    {"IdleKeepAlive",
     "10,000 idle keep-alive connections held while others are served at full rate",
     IdleKeepAlive,
     nullptr,
     {}},
    {"ChunkedGigabyte", "413 early, the server's memory grows by under 100 MB", ChunkedGigabyte, nullptr, {}},
    {"Pipelining", "three pipelined requests answered in their order", Pipelining, nullptr, {}},
    {"TenThousandHeaders", "431", TenThousandHeaders, nullptr, {}},
    {"RotatingDevice", "418 for every foreign x-uuid under one session", RotatingDevice, nullptr, {}},
    {"SessionOnAnotherDevice", "418, nothing bought", SessionOnAnotherDevice, nullptr, {}},
    {"ScoreOneSecondAfterTheMatch",
     "409, no coin moved",
     ScoreTooSoon,
     [](Json& rules) { rules["match"]["least_seconds_to_score"] = 60; },
     {}},
    {"SpoofedHost", "the link is the listening address", SpoofedHost, nullptr, {}},
    {"HealthFlood", "matches keep their latency", HealthFlood, nullptr, {"--address-rate-limit", "100000"}},
    {"FullDisk",
     "health 503 naming the full disk; writes refused with an error body",
     FullDisk,
     nullptr,
     {},
     true},
    {"ReadOnlyDatabase", "the start is refused naming the file", ReadOnlyDatabase, nullptr, {}, true},
};

// Gives every row its own directory, database and server process, so accounts, rules and damage
// done by one row cannot reach another.
class Attacks : public ::testing::TestWithParam<Attack> {
protected:
    void SetUp() override {
        const Attack& attack = GetParam();
        // The process id and the row's name keep rows that run at the same time apart; anything
        // left by an earlier process with the same id is removed next.
        w.dir = fs::temp_directory_path() / ("lumora-attack-" + std::to_string(getpid()) + "-" + attack.name);
        fs::remove_all(w.dir);
        w.dataDir = w.dir / "data";
        fs::create_directories(w.dataDir);
        if (attack.needsMount) {
            // Mounted before the server starts, because the database is created inside it. When
            // this fails the row is skipped, and TearDown still runs with nothing mounted and no
            // client.
            if (mount("tmpfs", w.dataDir.c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0) {
                GTEST_SKIP() << "cannot mount a small file system here (" << strerror(errno)
                             << "); this row needs root";
            }
            mounted = true;
        }
        std::vector<std::string> options{"--rate-limit", "0"};
        if (attack.rules) {
            // The built-in rules are read, changed in memory and saved in the row's directory,
            // which leaves the source file as it is.
            std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/server/rules.json");
            Json rules = Json::parse(in);
            attack.rules(rules);
            const std::string path = (w.dir / "rules.json").string();
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the server reads it.
            std::ofstream(path) << rules.dump();
            options.insert(options.end(), {"--config", path});
        }
        options.insert(options.end(), attack.options.begin(), attack.options.end());
        w.server = Launch((w.dataDir / "game.db").string(), kSecret, options);
        // Without a port there is nothing to connect to, so the row's function is not run.
        ASSERT_GT(w.server.port, 0);
        w.client = std::make_unique<httplib::Client>("127.0.0.1", w.server.port);
        // A server that hangs makes a request fail after 10 s instead of blocking the run.
        w.client->set_read_timeout(10);
    }
    void TearDown() override {
        // Order matters: the client goes first, then the server that has the database open, then
        // the mount, and last the directory, which could not be removed while something is mounted
        // in it. MNT_DETACH lets the unmount succeed even if a file there is still in use.
        w.client.reset();
        w.server.Stop();
        if (mounted) umount2(w.dataDir.c_str(), MNT_DETACH);
        fs::remove_all(w.dir);
    }
    World w;
    bool mounted = false;
};

TEST_P(Attacks, AreWithstood) {
    // Adds the row's name and expected behaviour to each failure, including those raised inside
    // the row's function.
    SCOPED_TRACE(std::string(GetParam().name) + ": " + GetParam().expected);
    GetParam().run(w);
}

INSTANTIATE_TEST_SUITE_P(Server, Attacks, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lm::server::test
