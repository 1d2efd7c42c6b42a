#pragma once
// What every handler shares: the rules, the storage, the clock and randomness, sessions, signature
// checks, and the reply pieces many endpoints send (the user object, the profile, the island map).
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <string>

#include "server/GameRules.h"
#include "server/IslandMap.h"
#include "server/KeyedHash.h"
#include "server/ServerSettings.h"
#include "server/Storage.h"

namespace lm::server {

class ServerContext {
public:
    ServerContext(ServerSettings settings, GameRules rules, Storage& storage);

    const ServerSettings& Settings() const { return settings_; }
    const GameRules& Rules() const { return rules_; }
    Storage& Store() { return storage_; }

    int64_t Now() const;
    int64_t Today() const { return DayOf(Now()); }
    static int64_t DayOf(int64_t unixSeconds);
    int64_t SecondsToMidnight() const;

    // The address clients are told to use: --public-url, else the listening address, never anything a
    // request says (a forged Host header would send other players' sessions elsewhere).
    std::string PublicBaseUrl(int localPort) const;

    int64_t RandomBetween(int64_t low, int64_t high);  // inclusive
    static std::string RandomHex(size_t bytes);        // from the system's cryptographic source
    static std::string Sha256Hex(const std::string& text);

    // The keyed hash a device identifier is stored and compared under (64 hex digits).
    std::string DeviceHash(const std::string& device) const;

    // Sessions: a fresh random token for the account (only its hash is stored), and the account of a token
    // by the key SessionKey gives for it (worked out before the transaction: it needs none).
    std::string IssueSession(StorageTransaction& tx, int64_t accountId);
    Account Authenticate(StorageTransaction& tx, const std::string& sessionKey);
    // What a session is stored under: the token's issue stamp (16 hex digits, so that new sessions are
    // kept side by side in the order they were issued rather than scattered over the whole table) and the
    // hash of the whole token. Tokens from before the stamp (32 hex digits) are stored under the hash alone.
    static std::string SessionKey(const std::string& token);
    // A session serves only the device it was issued to (deviceHash as DeviceHash gives it); any other
    // is refused as an expired session, so that device signs in as itself.
    void CheckSessionDevice(const Account& account, const std::string& deviceHash) const;

    // The signing secret of one account, derived from a server secret: what a client that must not hold
    // the server's own secret (the browser build) signs with. It is handed out only in that account's
    // sign-in replies, so it cannot sign for any other account.
    static std::string AccountSigningSecret(const std::string& serverSecret, int64_t accountId);

    // Accepts a signature made over input(secret) with one of the secrets (or the account's own secret
    // derived from one), at a timestamp inside the window,
    // seen for the first time; throws ApiError otherwise.
    void CheckSignature(StorageTransaction& tx, const Account& account, int64_t timestamp,
                        const std::function<std::string(const std::string& secret)>& input,
                        const std::string& signature);

    // Balances change only through here, so the ledger always adds up; a change that would leave a balance
    // below zero is refused.
    void Credit(StorageTransaction& tx, Account& account, const LedgerEntry& entry);
    void Pay(StorageTransaction& tx, Account& account, const Reward& reward, const std::string& kind,
             const std::string& reference);
    // A ledger entry that moves nothing, kept for the record (why a score earned nothing).
    void Note(StorageTransaction& tx, const Account& account, const std::string& kind,
              const std::string& reference);

    nlohmann::json UserJson(StorageTransaction& tx, const Account& account);
    nlohmann::json ProfileReply(StorageTransaction& tx, Account& account, const std::string& session,
                                bool signIn);
    nlohmann::json DailyVideoJson(const Account& account) const;
    nlohmann::json IslandsJson(StorageTransaction& tx, const Account& account);
    // The same as reply text, shared by every player with the same casinos open.
    std::shared_ptr<const std::string> IslandsText(StorageTransaction& tx, const Account& account);
    // Starts the day's daily video series anew when the day has changed.
    void RefreshDailyVideo(Account& account) const;
    // The daily bonus on offer today (day of the series, coins), or day 0 when already collected.
    Reward DailyBonusOffer(const Account& account, int64_t* seriesDay) const;

    std::string RivalName();
    int64_t RivalPoints(int64_t median, int64_t spread);

private:
    // open[n]: casino n is open for the account (the first always is).
    std::vector<bool> OpenCasinos(StorageTransaction& tx, const Account& account) const;
    static std::string AccountSigningSecret(const KeyedHash& serverSecret, int64_t accountId);

    ServerSettings settings_;
    GameRules rules_;
    KeyedHash deviceHash_;                   // under settings_.deviceKey
    std::vector<KeyedHash> signingSecrets_;  // under each of settings_.signingSecrets, in their order
    IslandMap islands_;
    Storage& storage_;
    std::mutex randomLock_;
    std::mt19937_64 random_;
    // Requests run side by side (a database with row locks has no single writer), so these are atomic.
    std::atomic<int64_t> lastSignaturePrune_{0};
    std::atomic<int64_t> lastSessionPrune_{0};
    static constexpr size_t kSessionStampDigits = 16;
    static constexpr size_t kSessionRandomBytes = 16;
    std::atomic<uint64_t> lastSessionStamp_{0};
};

}  // namespace lm::server
