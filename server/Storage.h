#pragma once
// What the game server keeps, behind an interface so that another database can serve the same handlers.
// Every handler works inside one transaction: all of its reads and writes commit together or not at all.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lm::server {

struct Account {
    int64_t id = 0;
    std::string device;  // the keyed hash of the device identifier
    std::string name;
    std::string facebookId;
    std::string friendCode;
    std::string country;
    int testGroup = 0;
    int64_t coins = 0;
    int64_t gems = 0;
    int64_t boosterUses = 0;
    int64_t createdAt = 0;
    // Daily state; days are counted from the Unix epoch in UTC.
    int64_t dailyBonusDay = 0;       // day of the series collected last (1..n)
    int64_t dailyBonusLastDay = -1;  // calendar day of that collection
    int64_t dailyVideoNext = 1;      // next daily video reward (1..4; 5 once all are collected)
    int64_t dailyVideoDay = -1;      // calendar day the series above belongs to
    int64_t rouletteLastDay = -1;
    int64_t dailyMatchLastDay = -1;
    int64_t missionsDay = -1;
    int64_t missionsCollected = 0;  // daily mission prizes collected on missionsDay
    int64_t matchesScored = 0;      // completed matches the new-player rule counted (it stops past them)
    int64_t matchesWon = 0;
};

struct BoosterStock {
    int id = 0;
    int64_t uses = 0;
};

// One change of an account's balances; the balances always equal the sum of their entries.
struct LedgerEntry {
    std::string kind;  // "welcome", "match_entry", "match_prize", "chest", ...
    int64_t coins = 0;
    int64_t gems = 0;
    int64_t boosterUses = 0;
    std::string reference;
    int64_t at = 0;  // Unix seconds; filled in by the server
};

struct LedgerTotals {
    int64_t coins = 0;
    int64_t gems = 0;
    int64_t boosterUses = 0;
    int64_t entries = 0;
};

struct PendingMatch {
    int64_t id = 0;
    int64_t accountId = 0;
    int casino = 0;
    int cards = 0;
    int64_t seed = 0;
    std::string rivalName;
    int64_t rivalPoints = 0;
    int64_t challengeId = 0;  // 0 outside a challenge
    int64_t issuedAt = 0;
    // The recorded inputs the client sent for this match (empty: none yet) and the set-up it declared
    // with them, kept until the score arrives and the match is replayed.
    int64_t inputsSeed =
        0;  // seed of the recorded inputs; for a new player's early matches, one the game carries
    std::string setup;
    std::string inputs;
};

struct RankingRow {
    int64_t accountId = 0;
    std::string name;
    int64_t points = 0;
    int64_t position = 0;
};

struct RankingPrize {
    int64_t id = 0;
    int64_t accountId = 0;
    int periodKind = 0;  // 1 weekly, 2 monthly
    int64_t periodStart = 0;
    int64_t position = 0;
    int64_t coins = 0;
    int64_t gems = 0;
    int64_t boosters = 0;
};

struct Challenge {
    int64_t id = 0;
    int64_t challengerId = 0;
    int64_t challengedId = 0;
    int64_t prizeId = 0;
    int rewardType = 1;
    int64_t costAmount = 0;
    int64_t rewardAmount = 0;
    int64_t seed = 0;
    std::optional<int64_t> challengerPoints;
    std::optional<int64_t> challengedPoints;
    bool challengerSeen = false;
    bool challengedSeen = false;
    int64_t createdAt = 0;
};

struct Present {
    int64_t id = 0;
    int64_t senderId = 0;
    int64_t receiverId = 0;
    int64_t configId = 0;
    int rewardType = 1;
    int64_t rewardAmount = 0;
    bool collected = false;
    int64_t createdAt = 0;
};

class StorageTransaction {
public:
    virtual ~StorageTransaction() = default;

    // Accounts
    virtual std::optional<Account> AccountById(int64_t id) = 0;
    virtual std::optional<Account> AccountByDevice(const std::string& device) = 0;
    virtual std::optional<Account> AccountByFriendCode(const std::string& code) = 0;
    virtual std::vector<Account> AccountsByFacebookIds(const std::vector<std::string>& facebookIds) = 0;
    virtual bool FacebookIdTaken(const std::string& facebookId, int64_t exceptAccount) = 0;
    virtual bool FriendCodeTaken(const std::string& code) = 0;
    // Creates the account with zero balances; its grants go through ApplyLedger.
    virtual int64_t CreateAccount(const Account& account) = 0;
    // Writes every field but the balances.
    virtual void SaveAccountState(const Account& account) = 0;
    virtual void ApplyLedger(int64_t accountId, const LedgerEntry& entry) = 0;
    virtual LedgerTotals LedgerTotalsOf(int64_t accountId) = 0;
    // The account's entries of one kind, oldest first (why scores were refused, for operators and audits).
    virtual std::vector<LedgerEntry> LedgerOf(int64_t accountId, const std::string& kind) = 0;
    // Entries of this kind and reference recorded at or after since.
    virtual int64_t CountLedger(int64_t accountId, const std::string& kind, const std::string& reference,
                                int64_t since) = 0;
    virtual std::vector<BoosterStock> Boosters(int64_t accountId) = 0;
    virtual void AddBoosters(int64_t accountId, int boosterId, int64_t uses) = 0;

    // Sessions, by the hash of their token
    virtual void SaveSession(const std::string& tokenHash, int64_t accountId, int64_t expiresAt) = 0;
    // The account of a session still valid at now, read with it in one statement (a writing transaction
    // on a shared database holds the account's row from here on, as AccountById would).
    virtual std::optional<Account> SessionAccount(const std::string& tokenHash, int64_t now) = 0;
    virtual void DeleteExpiredSessions(int64_t now) = 0;

    // Casinos
    virtual std::vector<int> UnlockedCasinos(int64_t accountId) = 0;
    virtual void UnlockCasino(int64_t accountId, int casino, int64_t at) = 0;

    // Matches
    virtual int64_t SavePendingMatch(const PendingMatch& match) = 0;  // replaces the open normal match
    virtual std::optional<PendingMatch> PendingMatchOf(int64_t accountId, int64_t challengeId) = 0;
    virtual void CloseMatch(int64_t matchId, int64_t points, const std::string& result, int64_t at) = 0;
    virtual void SaveMatchInputs(int64_t matchId, int64_t seed, const std::string& setup,
                                 const std::string& inputs) = 0;
    virtual int64_t PlayedMatches(int64_t accountId) = 0;
    // Matches of any kind handed out to the account at or after since, played or not.
    virtual int64_t MatchesIssuedSince(int64_t accountId, int64_t since) = 0;

    // Signatures already accepted; false when this one was seen before.
    virtual bool RecordSignature(const std::string& signature, int64_t accountId, int64_t at) = 0;
    virtual void ForgetSignaturesBefore(int64_t at) = 0;

    // Rankings
    virtual void AddRankingPoints(int64_t accountId, int kind, int64_t periodStart,
                                  const std::string& country, int64_t points) = 0;
    virtual std::vector<RankingRow> RankingTop(int kind, int64_t periodStart, const std::string& country,
                                               int limit) = 0;  // empty country: worldwide
    virtual std::optional<RankingRow> RankingRowOf(int64_t accountId, int kind, int64_t periodStart,
                                                   const std::string& country) = 0;
    virtual int64_t RankingPoints(int64_t accountId, int kind, int64_t periodStart) = 0;
    virtual std::vector<int64_t> UnsettledPeriods(int kind, int64_t before) = 0;
    virtual void MarkPeriodSettled(int kind, int64_t periodStart) = 0;
    virtual void SaveRankingPrize(const RankingPrize& prize) = 0;
    virtual std::vector<RankingPrize> UnreportedRankingPrizes(int64_t accountId) = 0;
    virtual void MarkRankingPrizeReported(int64_t prizeId) = 0;

    // Friends and invitations
    virtual void AddFriendship(int64_t a, int64_t b, int64_t at) = 0;
    virtual bool AreFriends(int64_t a, int64_t b) = 0;
    virtual std::vector<Account> FriendsOf(int64_t accountId) = 0;
    virtual bool RecordInvitation(int64_t inviterId, int64_t invitedId,
                                  int64_t at) = 0;  // false: already invited
    virtual int64_t InvitedCount(int64_t inviterId) = 0;
    virtual bool RecordInvitationPrize(int64_t accountId, int64_t prizeId,
                                       int64_t at) = 0;  // false: collected
    virtual std::vector<int64_t> CollectedInvitationPrizes(int64_t accountId) = 0;

    // Challenges
    virtual int64_t CreateChallenge(const Challenge& challenge) = 0;
    virtual std::optional<Challenge> ChallengeById(int64_t id) = 0;
    virtual void SaveChallenge(const Challenge& challenge) = 0;
    virtual std::vector<Challenge> ChallengesOf(int64_t accountId, int64_t since) = 0;

    // Presents
    virtual int64_t CreatePresent(const Present& present) = 0;
    virtual std::optional<Present> PresentById(int64_t id) = 0;
    virtual void MarkPresentCollected(int64_t id) = 0;
    virtual std::vector<Present> PresentsOf(int64_t accountId, int64_t since) = 0;  // sent and received
    virtual int64_t PresentsSentSince(int64_t senderId, int64_t since) = 0;
    virtual bool HasUncollectedPresent(int64_t senderId, int64_t receiverId) = 0;

    // Devices and metrics
    virtual void SaveDeviceToken(int64_t accountId, int type, const std::string& token, int64_t at) = 0;
    virtual void SaveMetric(std::optional<int64_t> accountId, const std::string& device,
                            const std::string& name, int64_t at) = 0;

    // For a reading transaction: how many committed changes of the rankings (their points or the names
    // shown in them) its snapshot includes at least, so ranking lists read under the same count are the
    // same and may be shared. Empty for a writing transaction.
    virtual std::optional<uint64_t> RankingsVersion() const { return std::nullopt; }

    virtual void Commit() = 0;  // without it, the destructor rolls everything back
};

// Thrown by a reading transaction asked to write.
class WriteNeeded : public std::runtime_error {
public:
    WriteNeeded() : std::runtime_error("a reading transaction was asked to write") {}
};

// Thrown when the database gave a transaction up to break a deadlock with another one (or could not
// order it among others); nothing of it was kept, so the work may simply run again.
class TransactionAborted : public std::runtime_error {
public:
    explicit TransactionAborted(const std::string& why) : std::runtime_error(why) {}
};

class Storage {
public:
    virtual ~Storage() = default;
    // Opens a transaction that holds the write lock until it is committed or destroyed.
    virtual std::unique_ptr<StorageTransaction> Begin() = 0;
    // Opens a transaction that only reads, from a consistent snapshot and without the write lock. Its
    // first attempt to write throws WriteNeeded, so the caller can run the work again with Begin().
    virtual std::unique_ptr<StorageTransaction> BeginReading() { return Begin(); }
    // Opens what that many reading transactions at once need ahead of time, so that the first crowd of
    // players does not wait while connections are made.
    virtual void OpenReaders(int /*count*/) {}
    // True when the database passes its own consistency check. Thorough and slow: for operators and
    // start-up, never for a request.
    virtual bool CheckIntegrity() = 0;
    // Why the storage cannot take writes at this moment (its file cannot be written, its disk is full,
    // its last commit failed), or nothing when it can. Cheap and lock-free, for health checks; a storage
    // that cannot tell answers nothing.
    virtual std::optional<std::string> Problem() { return std::nullopt; }
    // Takes one request from the bucket of key (refilled at perSecond, holding at most burst) where every
    // server instance on this database counts: true when the request may go on. Nothing when this storage
    // keeps no such count (it serves one process, whose own limiter holds).
    virtual std::optional<bool> TakeRateToken(const std::string& /*key*/, double /*perSecond*/,
                                              double /*burst*/) {
        return std::nullopt;
    }
    // Device identifiers are stored as keyed hashes (the server computes them; every device given to a
    // transaction is one). Rewrites identifiers a database from before that still holds in the clear
    // with hash(identifier), once, so their players stay signed in; returns how many were rewritten.
    // Storages that never held clear identifiers keep the default.
    virtual int64_t HashClearDevices(const std::function<std::string(const std::string&)>& /*hash*/) {
        return 0;
    }
    // Runs work, which opens, fills and commits one writing transaction (Begin), and returns once that
    // transaction has committed; rethrows what work threw. A storage with a single writer runs it on that
    // writer's own thread, one request after another without handing a lock over; others run it here.
    virtual void RunWrite(const std::function<void()>& work) { work(); }
    // True when writes run on a thread of the storage's own, so that a caller need not wait for them.
    virtual bool HasWriterThread() const { return false; }
    // Runs work as RunWrite does, but returns at once where the storage has a writer thread; done follows
    // once the transaction has committed, with what work threw (null when nothing), on that thread: it
    // must be quick and must not block. Without a writer thread both run here before this returns.
    virtual void PostWrite(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
        std::exception_ptr error;
        try {
            RunWrite(work);
        } catch (...) {
            error = std::current_exception();
        }
        done(error);
    }
};

// Runs work inside one transaction and commits it when the work returns normally.
template <typename Work>
auto InTransaction(Storage& storage, Work&& work) {
    auto transaction = storage.Begin();
    if constexpr (std::is_void_v<decltype(work(*transaction))>) {
        work(*transaction);
        transaction->Commit();
    } else {
        auto result = work(*transaction);
        transaction->Commit();
        return result;
    }
}

}  // namespace lm::server
