/*
 * Serves the request handlers with time, random numbers, sessions, signature checks, payments and
 * the JSON parts of replies. SessionKey turns a session token into its storage key, Authenticate
 * turns the key into an Account, CheckSignature admits a signed claim once, and Credit or Pay
 * changes the balances. These steps write through the caller's StorageTransaction, and Credit
 * updates the caller's Account as well, so that both stay in step.
 */
#include "server/ServerContext.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "common/Signatures.h"
#include "server/ApiError.h"

namespace lm::server {

using nlohmann::json;

namespace {

std::string HexOf(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 15]);
    }
    return hex;
}

}  // namespace

// Members initialise in declaration order, so settings_ and rules_ must be declared ahead of
// deviceHash_ and islands_, which read them.
ServerContext::ServerContext(ServerSettings settings, GameRules rules, Storage& storage)
    : settings_(std::move(settings)),
      rules_(std::move(rules)),
      deviceHash_(settings_.deviceKey),
      islands_(rules_),
      storage_(storage) {
    // Keeps the order of settings_.signingSecrets, because CheckSignature walks both lists with
    // one index.
    for (const std::string& secret : settings_.signingSecrets)
        signingSecrets_.emplace_back(secret);
    uint64_t seed = settings_.randomSeed;
    // Zero asks for a random seed; another value makes RandomBetween repeat its sequence from run
    // to run.
    if (seed == 0) seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    random_.seed(seed);
}

int64_t ServerContext::Now() const {
    if (settings_.clock) return settings_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Rounds down before 1970 as well: -1 gives -(86400 / 86400) = -1 and -86401 gives -2, where plain
// division would put -1 on day 0.
int64_t ServerContext::DayOf(int64_t unixSeconds) {
    return unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
}

// At 90000 seconds, on day 1, this is 2 * 86400 - 90000 = 82800.
int64_t ServerContext::SecondsToMidnight() const {
    return (Today() + 1) * 86400 - Now();
}

std::string ServerContext::PublicBaseUrl(int localPort) const {
    if (!settings_.publicUrl.empty()) return settings_.publicUrl;
    std::string host = settings_.host;
    // A wildcard address names no machine; a client on this one can still use the loopback.
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (host == "::") host = "::1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(localPort);
}

// Both ends can be drawn, and low must not exceed high. The lock is needed because each draw
// changes the shared engine.
int64_t ServerContext::RandomBetween(int64_t low, int64_t high) {
    std::lock_guard<std::mutex> guard(randomLock_);
    return std::uniform_int_distribution<int64_t>(low, high)(random_);
}

// Draws from OpenSSL's generator instead of random_, so session tokens do not depend on
// randomSeed.
std::string ServerContext::RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no system randomness");
    }
    return HexOf(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string ServerContext::Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 unavailable");
    }
    return HexOf(digest, length);
}

std::string ServerContext::DeviceHash(const std::string& device) const {
    const std::string digest = deviceHash_.Digest(device);
    return HexOf(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
}

// The token is a hex time stamp followed by random hex. Storage receives its SessionKey form,
// while the caller gets the token itself.
std::string ServerContext::IssueSession(StorageTransaction& tx, int64_t accountId) {
    const int64_t now = Now();
    if (now - lastSessionPrune_ > 3600) {
        tx.DeleteExpiredSessions(now);
        lastSessionPrune_ = now;
    }
    // Microseconds of the wall clock, never twice the same nor backwards within this process.
    const auto micros = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count());
    uint64_t last = lastSessionStamp_.load();
    uint64_t stamp = 0;
    do {
        // With the last stamp at 1000 and the clock at 990 the next one is 1001. When another
        // thread got in first, the failed exchange reloads last and the maximum is taken again.
        stamp = std::max(micros, last + 1);
    } while (!lastSessionStamp_.compare_exchange_weak(last, stamp));
    static const char digits[] = "0123456789abcdef";
    std::string token(kSessionStampDigits, '0');
    for (size_t i = 0; i < kSessionStampDigits; ++i)
        token[kSessionStampDigits - 1 - i] = digits[(stamp >> (4 * i)) & 15];
    token += RandomHex(kSessionRandomBytes);
    tx.SaveSession(SessionKey(token), accountId, now + settings_.sessionLifetimeSeconds);
    return token;
}

// Keeps the stamp in front, so that the keys of issued sessions sort by time, and puts a hash of
// the whole token behind it. A token of another length is hashed without the prefix; an empty one
// stays empty, which Authenticate answers with no_session.
std::string ServerContext::SessionKey(const std::string& token) {
    if (token.empty()) return std::string();
    if (token.size() != kSessionStampDigits + 2 * kSessionRandomBytes) return Sha256Hex(token);
    return token.substr(0, kSessionStampDigits) + Sha256Hex(token);
}

Account ServerContext::Authenticate(StorageTransaction& tx, const std::string& sessionKey) {
    if (sessionKey.empty()) {
        throw ApiError(status::kSessionExpired, "no_session", "sign in first");
    }
    auto account = tx.SessionAccount(sessionKey, Now());
    if (!account)
        throw ApiError(status::kSessionExpired, "session_expired", "the session is unknown or expired");
    return *account;
}

void ServerContext::CheckSessionDevice(const Account& account, const std::string& deviceHash) const {
    if (!SignaturesEqual(account.device, deviceHash)) {
        throw ApiError(status::kSessionExpired, "session_device_mismatch",
                       "the session belongs to another device; sign in again");
    }
}

// The input callback builds the text to sign from a given secret, so this method needs no
// knowledge of the request's fields. The time window comes first, then the match, then the record,
// so only a matching signature is stored.
void ServerContext::CheckSignature(StorageTransaction& tx, const Account& account, int64_t timestamp,
                                   const std::function<std::string(const std::string&)>& input,
                                   const std::string& signature) {
    const int64_t now = Now();
    const int64_t window = rules_["match"]["signature_window_seconds"].get<int64_t>();
    if (std::llabs(now - timestamp) > window) {
        throw ApiError(status::kForbidden, "stale_timestamp",
                       "the request's timestamp is outside the accepted window");
    }
    bool matched = false;
    // Each configured secret is accepted as it stands and in its per-account form. The comparison
    // stands left of || so that it runs even after a match.
    for (size_t i = 0; i < signingSecrets_.size(); ++i) {
        matched = SignaturesEqual(SignatureOf(input(settings_.signingSecrets[i])), signature) || matched;
        matched = SignaturesEqual(SignatureOf(input(AccountSigningSecret(signingSecrets_[i], account.id))),
                                  signature) ||
                  matched;
    }
    if (!matched) throw ApiError(status::kForbidden, "bad_signature", "the signature does not match");
    // An accepted timestamp is at most one window old, so a signature from two windows back would
    // be refused as stale without its record.
    if (now - lastSignaturePrune_ > window) {
        tx.ForgetSignaturesBefore(now - 2 * window);
        lastSignaturePrune_ = now;
    }
    // Kept under the time it was signed at, which a replay must carry too to match: signatures then
    // arrive in about the order they are kept in, and the oldest ones are forgotten from one end.
    if (!tx.RecordSignature(signature, account.id, timestamp)) {
        throw ApiError(status::kForbidden, "replayed_signature", "this signed request was already accepted");
    }
}

// Books a change of balances, where negative amounts are prices. All three are tested before
// anything is written, so a refused entry changes nothing. The Account is updated with the ledger,
// so a second Credit in the same request, such as a chest's content after its price, sees the new
// balance.
void ServerContext::Credit(StorageTransaction& tx, Account& account, const LedgerEntry& entry) {
    if (account.coins + entry.coins < 0 || account.gems + entry.gems < 0 ||
        account.boosterUses + entry.boosterUses < 0) {
        const bool coins = account.coins + entry.coins < 0;
        throw ApiError(status::kNotEnough, coins ? "not_enough_coins" : "not_enough_gems",
                       coins
                           ? "not enough coins"
                           : (account.gems + entry.gems < 0 ? "not enough gems" : "not enough booster uses"));
    }
    // Nothing to book leaves no ledger row; Note bypasses this method to write a row without
    // amounts.
    if (entry.coins == 0 && entry.gems == 0 && entry.boosterUses == 0) return;
    LedgerEntry stamped = entry;
    stamped.at = Now();
    tx.ApplyLedger(account.id, stamped);
    account.coins += entry.coins;
    account.gems += entry.gems;
    account.boosterUses += entry.boosterUses;
}

void ServerContext::Note(StorageTransaction& tx, const Account& account, const std::string& kind,
                         const std::string& reference) {
    LedgerEntry entry{kind, 0, 0, 0, reference};
    entry.at = Now();
    tx.ApplyLedger(account.id, entry);
}

// Type 1 is coins, 2 gems and 3 booster uses. Another type leaves the entry at zero, so Credit
// books nothing.
void ServerContext::Pay(StorageTransaction& tx, Account& account, const Reward& reward,
                        const std::string& kind, const std::string& reference) {
    LedgerEntry entry{kind, 0, 0, 0, reference};
    if (reward.type == 1) entry.coins = reward.amount;
    if (reward.type == 2) entry.gems = reward.amount;
    if (reward.type == 3) entry.boosterUses = reward.amount;
    Credit(tx, account, entry);
}

json ServerContext::UserJson(StorageTransaction& tx, const Account& account) {
    // Indexed by booster id, so slot 0 stays unused. Ids 1 to 9 appear in the reply even without
    // stock; others are skipped.
    std::vector<int64_t> uses(10, 0);
    for (const BoosterStock& stock : tx.Boosters(account.id)) {
        if (stock.id >= 1 && stock.id <= 9) uses[static_cast<size_t>(stock.id)] = stock.uses;
    }
    // Filled in place: JSON built from nested initialiser lists is copied at every level, and this object
    // goes out with most replies, while their transaction holds the write lock.
    json user = json::object();
    json& boosters = user["boosters"] = json::array();
    for (int id = 1; id <= 9; ++id) {
        json& entry = boosters.emplace_back(json::object());
        entry["id"] = id;
        entry["uses"] = uses[static_cast<size_t>(id)];
    }
    user["id"] = std::to_string(account.id);
    user["name"] = account.name;
    user["coins"] = account.coins;
    user["gems"] = account.gems;
    user["booster_uses"] = account.boosterUses;
    user["test_group"] = account.testGroup;
    user["friend_code"] = account.friendCode;
    return user;
}

void ServerContext::RefreshDailyVideo(Account& account) const {
    if (account.dailyVideoDay != Today()) {
        account.dailyVideoDay = Today();
        account.dailyVideoNext = 1;
    }
}

// The account is const, so a series from another day is not reset but read as standing at reward
// 1, the value RefreshDailyVideo would store.
json ServerContext::DailyVideoJson(const Account& account) const {
    const json& rewards = rules_["ads"]["daily_video_rewards"];
    json next = json::object();
    int64_t blocked = 0;
    const bool current = account.dailyVideoDay == Today();
    const int64_t nextId = current ? account.dailyVideoNext : 1;
    if (nextId >= 1 && nextId <= static_cast<int64_t>(rewards.size())) {
        const json& reward = rewards[static_cast<size_t>(nextId - 1)];
        next = {{"id", nextId}, {"type", reward["type"]}, {"amount", reward["amount"]}};
    } else {
        // blocked_until carries the seconds left until midnight, not a point in time.
        blocked = SecondsToMidnight();
    }
    return json{{"next_reward", next}, {"blocked_until", blocked}};
}

// Changes nothing on the account; the caller stores the day. seriesDay must not be null, and 0 in
// it means already collected today.
Reward ServerContext::DailyBonusOffer(const Account& account, int64_t* seriesDay) const {
    const int64_t today = Today();
    if (account.dailyBonusLastDay == today) {
        *seriesDay = 0;
        return Reward{1, 0};
    }
    const json& schedule = rules_["daily_bonus"];
    const int64_t length = static_cast<int64_t>(schedule.size());
    // A bonus collected yesterday continues the series, and a gap restarts it at 1. With seven
    // entries, day 3 leads to 3 % 7 + 1 = 4 and day 7 to 1. The schedule needs at least one entry.
    const int64_t day = account.dailyBonusLastDay == today - 1 ? account.dailyBonusDay % length + 1 : 1;
    *seriesDay = day;
    return Reward{1, schedule[static_cast<size_t>(day - 1)].get<int64_t>()};
}

std::string ServerContext::AccountSigningSecret(const std::string& serverSecret, int64_t accountId) {
    return AccountSigningSecret(KeyedHash(serverSecret), accountId);
}

std::string ServerContext::AccountSigningSecret(const KeyedHash& serverSecret, int64_t accountId) {
    const std::string digest = serverSecret.Digest("account-signing-secret:" + std::to_string(accountId));
    // Its first half: 32 hex digits.
    return HexOf(reinterpret_cast<const unsigned char*>(digest.data()), std::min<size_t>(16, digest.size()));
}

json ServerContext::ProfileReply(StorageTransaction& tx, Account& account, const std::string& session,
                                 bool signIn) {
    int64_t seriesDay = 0;
    const Reward bonus = DailyBonusOffer(account, &seriesDay);
    json reply = {
        {"session", session},
        {"user", UserJson(tx, account)},
        {"show_roulette", account.rouletteLastDay != Today()},
        {"daily_bonus", seriesDay == 0 ? json(false) : json{{"coins", bonus.amount}, {"day", seriesDay}}},
        {"daily_video_reward", DailyVideoJson(account)}};
    // Client keys derive from the first configured secret. CheckSignature accepts keys derived
    // from the others too, so a new secret can go in front while clients still hold an older key.
    if (!settings_.signingSecrets.empty())
        reply["signing_secret"] = AccountSigningSecret(signingSecrets_.front(), account.id);
    if (signIn) reply["daily_match_timer"] = account.dailyMatchLastDay == Today() ? SecondsToMidnight() : 0;
    return reply;
}

// Indexed by casino number, with slot 0 unused. Casino 1 is open without an unlock, and stored
// numbers outside the rules' range are ignored.
std::vector<bool> ServerContext::OpenCasinos(StorageTransaction& tx, const Account& account) const {
    std::vector<bool> open(static_cast<size_t>(rules_.CasinoCount()) + 1, false);
    if (open.size() > 1) open[1] = true;
    for (int casino : tx.UnlockedCasinos(account.id)) {
        if (casino >= 1 && casino <= rules_.CasinoCount()) open[static_cast<size_t>(casino)] = true;
    }
    return open;
}

json ServerContext::IslandsJson(StorageTransaction& tx, const Account& account) {
    return islands_.Json(OpenCasinos(tx, account));
}

std::shared_ptr<const std::string> ServerContext::IslandsText(StorageTransaction& tx,
                                                              const Account& account) {
    return islands_.Text(OpenCasinos(tx, account));
}

std::string ServerContext::RivalName() {
    const json& names = rules_["match"]["rival_first_names"];
    const std::string initials = rules_["match"].value("rival_last_initials", std::string());
    std::string name = names[static_cast<size_t>(RandomBetween(0, static_cast<int64_t>(names.size()) - 1))];
    if (!initials.empty()) {
        name += ' ';
        name += initials[static_cast<size_t>(RandomBetween(0, static_cast<int64_t>(initials.size()) - 1))];
        name += '.';
    }
    return name;
}

int64_t ServerContext::RivalPoints(int64_t median, int64_t spread) {
    // The sum of three uniform draws is bell-shaped around the median, so a player who scores the median
    // wins about half the time and extremes are rare.
    int64_t offset = 0;
    for (int i = 0; i < 3; ++i)
        offset += RandomBetween(-spread, spread);
    // With a spread of 100 the offset lies within 300 either way, halved within 150. A result of
    // 1137 is then lowered to 1125, a multiple of 25, and a negative one becomes 0.
    const int64_t points = median + offset / 2;
    return std::max<int64_t>(points - points % 25, 0);
}

}  // namespace lm::server
