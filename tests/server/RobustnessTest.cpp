/*
 * Sends a running server malformed, oversized, concurrent and too frequent requests, and checks
 * the status, the error name and what is left in the balances and the request log. The fixtures
 * differ in the settings they change in Configure, which ServerFixture calls before it creates the
 * server. Robustness collects the log lines in a string that the server's threads write and the
 * tests read, so both sides take the same lock. The two rate-limit fixtures use a small burst and
 * an almost zero refill, which makes the number of refusals predictable.
 */
#include <mutex>

#include "ServerFixture.h"

namespace lm::server::test {

class Robustness : public ServerFixture {
protected:
    void Configure(ServerSettings& settings) override {
        settings.maxBodyBytes = 4096;
        // Runs on the server's threads, hence the lock. The callback holds this, which is sound
        // because TearDown stops the server and joins its thread before log_ is destroyed.
        settings.requestLog = [this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock_);
            log_ += line + "\n";
        };
    }
    std::mutex logLock_;
    std::string log_;
};

TEST_F(Robustness, MalformedRequestsAreRefusedWithJsonErrors) {
    Player p = SignUp("b-1");
    // With its field name the body is over 10000 bytes, well past the limit of 4096 set in
    // Configure.
    const std::string big(10000, 'a');
    const Reply huge =
        Read(client_->Post("/metric", Identity(p), "name=" + big, "application/x-www-form-urlencoded"));
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(huge.body["error"], "body_too_large");
    // A raw body and the error it must give. The bodies are posted as they stand because FormBody
    // would encode the percent signs and hide the faults. %C0%AF is an overlong UTF-8 form of "/"
    // and %00 is a NUL byte; both decode as percent-encoding but are not acceptable text.
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {"", "missing_field"},           {"name=%ZZ", "malformed_form"}, {"name=a&name=b", "duplicate_field"},
        {"name=%C0%AF", "invalid_text"}, {"name=%00x", "invalid_text"},
    };
    for (const Case& c : cases) {
        const Reply r =
            Read(client_->Post("/metric", Identity(p), c.body, "application/x-www-form-urlencoded"));
        EXPECT_EQ(r.status, 422) << c.body;
        EXPECT_EQ(r.body["error"], c.error) << c.body;
    }
    // A negative number, an exponent, a value too large for 64 bits, trailing letters and a piece
    // of SQL. Post encodes them, so the server's number parsing sees exactly these strings.
    for (const char* amount : {"-1", "1e9", "99999999999999999999999", "12abc", "' OR 1=1 --"}) {
        const Reply r = Post(p, "/casino/unlock", {{"casino_id", amount}});
        EXPECT_EQ(r.status, 422) << amount;
    }
    EXPECT_EQ(Get(p, "/match?cards=x&casino_id=1").status, 422);
    EXPECT_EQ(Get(p, "/no/such/endpoint").status, 404);
    // No refused request, the casino unlocks included, has cost the player anything.
    EXPECT_EQ(Coins(p), 1500);
}

TEST_F(Robustness, NamesWithHiddenOrReorderingCharactersAreRefused) {
    Player p = SignUp("names-1");
    for (const char* name : {"Ana%E2%80%AEevil",  // right-to-left override
                             "Ana%E2%81%A6x",     // isolate
                             "An%E2%80%8Ba",      // zero-width space
                             "%EF%BB%BFAna",      // byte-order mark
                             "Ana%EF%B7%90",      // non-character U+FDD0
                             "Ana%EF%BF%BE",      // non-character U+FFFE
                             "Ana%C2%85"}) {      // a C1 control
        // The names are already percent-encoded, so they are joined by hand; FormBody would encode
        // them a second time.
        const Reply r = Read(client_->Put("/user", Identity(p), std::string("name=") + name,
                                          "application/x-www-form-urlencoded"));
        EXPECT_EQ(r.status, 422) << name;
        EXPECT_EQ(r.body["error"], "invalid_text") << name;
    }
    // An accented letter and a four-byte emoji pass, so the rule is aimed at certain characters
    // and not at everything outside ASCII.
    const Reply accented = Read(client_->Put("/user", Identity(p), "name=Ma%C3%B1a%20%F0%9F%8E%B2",
                                             "application/x-www-form-urlencoded"));
    EXPECT_EQ(accented.status, 200);
}

TEST_F(Robustness, TheRequestLogShowsAShortHashOfTheDevice) {
    Player p = SignUp("device-credential-1234");
    ASSERT_EQ(Get(p, "/island?cards=0&casino_id=0").status, 200);
    std::lock_guard<std::mutex> guard(logLock_);
    EXPECT_EQ(log_.find("device-credential-1234"), std::string::npos);
    // The first 12 characters of the device hash must be in the log, so requests of one device can
    // still be matched to each other without showing its id.
    EXPECT_NE(log_.find(server_->Context().DeviceHash("device-credential-1234").substr(0, 12)),
              std::string::npos);
}

TEST_F(Robustness, RequestLogNeverHoldsSessionsOrSignatures) {
    Player p = SignUp("b-2");
    const Reply match = Get(p, "/match?cards=1&casino_id=1");
    // Kept in a variable because its signature is looked up in the log afterwards.
    const httplib::Params form = ScoreForm(p, 100, match.body["seed"], "0", 1, 1, now_);
    ASSERT_EQ(Post(p, "/match", form).status, 200);
    ASSERT_EQ(client_->Get("/image-search?key=search-key-1234&q=sun+moon")->status, 200);
    std::lock_guard<std::mutex> guard(logLock_);
    EXPECT_EQ(log_.find(p.session), std::string::npos);
    EXPECT_EQ(log_.find(form.find("signature")->second), std::string::npos);
    // Shows that the match request was logged at all; without it the searches for absent strings
    // would also pass on an empty log.
    EXPECT_NE(log_.find("\"path\":\"/match\""), std::string::npos);
    EXPECT_NE(log_.find("[redacted]"), std::string::npos);
    EXPECT_EQ(log_.find("search-key-1234"), std::string::npos);
}

// Eight players play six matches each at the same time, then every stored balance is compared with
// the sum of its ledger entries. An update lost between threads would make the two differ.
TEST_F(Robustness, ConcurrentPlayersLoseNoUpdate) {
    constexpr int kPlayers = 8;
    constexpr int kMatches = 6;
    std::vector<Player> players;
    for (int i = 0; i < kPlayers; ++i)
        players.push_back(SignUp("load-" + std::to_string(i)));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (const Player& p : players) {
        // Each thread has its own copy of the player and its own client, so the threads meet only
        // in the server and in the atomic failure count.
        threads.emplace_back([&, p] {
            httplib::Client client("127.0.0.1", port_);
            for (int m = 0; m < kMatches; ++m) {
                auto match = client.Get("/match?cards=1&casino_id=1", Identity(p));
                if (!match || match->status != 200) {
                    ++failures;
                    continue;
                }
                const json body = json::parse(match->body);
                const int64_t points = m % 2 == 0 ? 9900 : 0;
                // The clock stands still here, so now_ + m gives each of a player's matches its
                // own timestamp.
                const httplib::Params form =
                    ScoreForm(p, points, body["seed"], m % 2 == 0 ? "1" : "0", 1, 1, now_ + m);
                // Values are joined without URL-encoding, which works as long as none of them
                // contains a reserved character. Use FormBody if such a field is added.
                std::string text;
                for (const auto& [k, v] : form)
                    text += (text.empty() ? "" : "&") + k + "=" + v;
                auto score = client.Post("/match", Identity(p), text, "application/x-www-form-urlencoded");
                if (!score || score->status != 200) ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    auto tx = storage_->Begin();
    for (const Player& p : players) {
        const auto account = tx->AccountById(std::stoll(p.id));
        const LedgerTotals totals = tx->LedgerTotalsOf(account->id);
        EXPECT_EQ(account->coins, totals.coins);
        EXPECT_EQ(account->gems, totals.gems);
        EXPECT_EQ(tx->PlayedMatches(account->id), kMatches);
    }
}

class RateLimited : public ServerFixture {
protected:
    void Configure(ServerSettings& settings) override {
        // One request per 1000 seconds: nothing noticeable is refilled during a test, so the burst
        // of 3 is the whole allowance.
        settings.requestsPerSecondPerDevice = 0.001;
        settings.requestBurstPerDevice = 3;
    }
};

TEST_F(RateLimited, RatesAreCountedPerAccountWhateverDeviceHeaderIsSent) {
    // Signed in: the account is counted, so rotating "x-uuid" lifts nothing (and the foreign devices are
    // refused as another device's session besides).
    Player p = SignUp("busy-device");
    int refused = 0;
    for (int i = 0; i < 5; ++i) {
        Player rotated = p;
        rotated.device = i == 0 ? p.device : "rotated-" + std::to_string(i);
        const int status = Get(rotated, "/island?cards=0&casino_id=0").status;
        // Either refusal counts: 429 from the rate limit, or 418 for a session used with another
        // device's id.
        refused += status == 429 || status == 418;
        if (i == 0) {
            EXPECT_EQ(status, 200);
        }
    }
    EXPECT_EQ(refused, 4);
    // The player's own device has sent just one request with this session, fewer than the burst of
    // 3. The refusal shows that the requests under other device names drew on the same account.
    EXPECT_EQ(Get(p, "/island?cards=0&casino_id=0").status, 429);
}

class AddressRateLimited : public ServerFixture {
protected:
    void Configure(ServerSettings& settings) override {
        settings.requestsPerSecondPerDevice = 0.001;
        settings.requestsPerSecondPerAddress = 0.001;
        settings.requestBurstPerAddress = 3;
    }
};

// Five requests come from one loopback address with five device names. The burst of 3 lets three
// through and refuses two; counted per device, none would be refused.
TEST_F(AddressRateLimited, RequestsWithoutASessionAreCountedPerAddressNotPerDevice) {
    int refused = 0;
    for (int i = 0; i < 5; ++i)
        refused += Get(Player{"device-" + std::to_string(i), "", ""}, "/config").status == 429;
    EXPECT_EQ(refused, 2);
}

}  // namespace lm::server::test
