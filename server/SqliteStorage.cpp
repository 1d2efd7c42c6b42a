/*
 * Keeps the game's accounts, matches, rankings, challenges and presents in one SQLite database.
 * Opening the storage checks the file, brings its schema up to date and then starts the writer.
 * Writing transactions share a single connection and take part in a common batch; reading ones
 * borrow a connection from a pool and give it back when destroyed. A statement that would write
 * through a reading connection throws WriteNeeded, so such work has to run in a writing
 * transaction. Work not committed before its transaction is destroyed is dropped.
 */
#include "server/SqliteStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace lm::server {

namespace {

// Each step moves the schema one version on; a database is brought up to date when it is opened.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  device TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  facebook_id TEXT NOT NULL DEFAULT '',
  friend_code TEXT NOT NULL UNIQUE,
  country TEXT NOT NULL,
  test_group INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
  gems INTEGER NOT NULL DEFAULT 0 CHECK (gems >= 0),
  booster_uses INTEGER NOT NULL DEFAULT 0 CHECK (booster_uses >= 0),
  created_at INTEGER NOT NULL,
  daily_bonus_day INTEGER NOT NULL DEFAULT 0,
  daily_bonus_last_day INTEGER NOT NULL DEFAULT -1,
  daily_video_next INTEGER NOT NULL DEFAULT 1,
  daily_video_day INTEGER NOT NULL DEFAULT -1,
  roulette_last_day INTEGER NOT NULL DEFAULT -1,
  daily_match_last_day INTEGER NOT NULL DEFAULT -1,
  missions_day INTEGER NOT NULL DEFAULT -1,
  missions_collected INTEGER NOT NULL DEFAULT 0,
  matches_scored INTEGER NOT NULL DEFAULT 0,
  matches_won INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX accounts_facebook ON accounts(facebook_id) WHERE facebook_id <> '';
CREATE TABLE boosters (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  booster_id INTEGER NOT NULL,
  uses INTEGER NOT NULL CHECK (uses >= 0),
  PRIMARY KEY (account_id, booster_id)
) WITHOUT ROWID;
CREATE TABLE ledger (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  kind TEXT NOT NULL,
  coins INTEGER NOT NULL,
  gems INTEGER NOT NULL,
  booster_uses INTEGER NOT NULL,
  reference TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX ledger_account ON ledger(account_id, kind, created_at);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_expiry ON sessions(expires_at);
CREATE TABLE casinos_unlocked (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  casino INTEGER NOT NULL,
  unlocked_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, casino)
) WITHOUT ROWID;
CREATE TABLE matches (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  casino INTEGER NOT NULL,
  cards INTEGER NOT NULL,
  seed INTEGER NOT NULL,
  rival_name TEXT NOT NULL,
  rival_points INTEGER NOT NULL,
  challenge_id INTEGER NOT NULL DEFAULT 0,
  issued_at INTEGER NOT NULL,
  open INTEGER NOT NULL DEFAULT 1,
  points INTEGER,
  result TEXT,
  closed_at INTEGER
);
CREATE INDEX matches_open ON matches(account_id, challenge_id) WHERE open = 1;
CREATE TABLE signatures (
  signature TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  used_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX signatures_age ON signatures(used_at);
CREATE TABLE ranking_points (
  kind INTEGER NOT NULL,
  period_start INTEGER NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  country TEXT NOT NULL,
  points INTEGER NOT NULL,
  PRIMARY KEY (kind, period_start, account_id)
) WITHOUT ROWID;
CREATE INDEX ranking_order ON ranking_points(kind, period_start, points DESC, account_id);
CREATE INDEX ranking_country ON ranking_points(kind, period_start, country, points DESC, account_id);
CREATE TABLE ranking_settled (
  kind INTEGER NOT NULL,
  period_start INTEGER NOT NULL,
  PRIMARY KEY (kind, period_start)
) WITHOUT ROWID;
CREATE TABLE ranking_prizes (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  kind INTEGER NOT NULL,
  period_start INTEGER NOT NULL,
  position INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  gems INTEGER NOT NULL,
  boosters INTEGER NOT NULL,
  reported INTEGER NOT NULL DEFAULT 0,
  UNIQUE (account_id, kind, period_start)
);
CREATE TABLE friends (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  friend_id INTEGER NOT NULL REFERENCES accounts(id),
  since INTEGER NOT NULL,
  PRIMARY KEY (account_id, friend_id)
) WITHOUT ROWID;
CREATE TABLE invitations (
  invited_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  inviter_id INTEGER NOT NULL REFERENCES accounts(id),
  at INTEGER NOT NULL
);
CREATE INDEX invitations_inviter ON invitations(inviter_id);
CREATE TABLE invitation_prizes (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  prize_id INTEGER NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY (account_id, prize_id)
) WITHOUT ROWID;
CREATE TABLE challenges (
  id INTEGER PRIMARY KEY,
  challenger_id INTEGER NOT NULL REFERENCES accounts(id),
  challenged_id INTEGER NOT NULL REFERENCES accounts(id),
  prize_id INTEGER NOT NULL,
  reward_type INTEGER NOT NULL,
  cost_amount INTEGER NOT NULL,
  reward_amount INTEGER NOT NULL,
  seed INTEGER NOT NULL,
  challenger_points INTEGER,
  challenged_points INTEGER,
  challenger_seen INTEGER NOT NULL DEFAULT 0,
  challenged_seen INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX challenges_challenger ON challenges(challenger_id, created_at);
CREATE INDEX challenges_challenged ON challenges(challenged_id, created_at);
CREATE TABLE presents (
  id INTEGER PRIMARY KEY,
  sender_id INTEGER NOT NULL REFERENCES accounts(id),
  receiver_id INTEGER NOT NULL REFERENCES accounts(id),
  config_id INTEGER NOT NULL,
  reward_type INTEGER NOT NULL,
  reward_amount INTEGER NOT NULL,
  collected INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX presents_sender ON presents(sender_id, created_at);
CREATE INDEX presents_receiver ON presents(receiver_id, created_at);
CREATE TABLE device_tokens (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  type INTEGER NOT NULL,
  token TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, type)
) WITHOUT ROWID;
CREATE TABLE metrics (
  id INTEGER PRIMARY KEY,
  account_id INTEGER REFERENCES accounts(id),
  device TEXT NOT NULL,
  name TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql",
    // Device identifiers become keyed hashes; the server rewrites the rows kept in the clear once.
    R"sql(
ALTER TABLE accounts ADD COLUMN device_hashed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE metrics ADD COLUMN device_hashed INTEGER NOT NULL DEFAULT 0;
CREATE INDEX matches_issued ON matches(account_id, issued_at);
)sql",
    // The inputs a client recorded for a match, replayed when its score arrives.
    R"sql(
ALTER TABLE matches ADD COLUMN inputs_seed INTEGER;
ALTER TABLE matches ADD COLUMN setup TEXT;
ALTER TABLE matches ADD COLUMN inputs TEXT;
)sql",
    // Used signatures are kept under the time they were signed at, so that new ones go to the end of the
    // table and old ones leave from its start; those kept before, under their text alone, are looked up
    // there until they are old enough to forget.
    R"sql(
ALTER TABLE signatures RENAME TO signatures_before;
CREATE TABLE signatures (
  used_at INTEGER NOT NULL,
  signature TEXT NOT NULL,
  account_id INTEGER NOT NULL,
  PRIMARY KEY (used_at, signature)
) WITHOUT ROWID;
)sql",
};

// Rows of sessions and used signatures forgotten at most with each new one: old rows leave a few at a
// time, as new ones come, rather than all at once in one long transaction.
constexpr int kForgetStep = 16;

// One use of a prepared statement that stays the property of the connection: parameters are bound
// from left to right, rows are stepped through, and the destructor hands the statement back ready
// for its next use. Two live objects for the same SQL text could share one statement, so the
// methods below close a block around a statement they are done with.
class Statement {
public:
    // On a reading connection a statement that would change the database is refused here, before
    // anything is bound or run. The caller gets WriteNeeded and not a database error, so the two
    // can be told apart.
    Statement(SqliteConnection& connection, const char* sql)
        : stmt_(connection.Statement(sql)), db_(connection.Handle()) {
        if (connection.Reading() && !sqlite3_stmt_readonly(stmt_)) throw WriteNeeded();
    }
    // Reset ends a select that was left before its last row, which would otherwise hold its
    // snapshot open. Reset keeps bound values, so they are cleared separately; a parameter
    // forgotten next time is then NULL and not a leftover.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLite numbers parameters from 1, so the index goes up before it is used. Returning the
    // object lets calls be chained, and their order must be that of the question marks in the SQL.
    Statement& Bind(int64_t value) {
        Check(sqlite3_bind_int64(stmt_, ++index_, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy at once, so the string may be gone before
    // the statement runs. The length is passed explicitly, so a zero byte inside the text does not
    // cut it short.
    Statement& Bind(const std::string& value) {
        Check(sqlite3_bind_text(stmt_, ++index_, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // An absent value still uses up a parameter position, so the values bound after it keep their
    // places.
    Statement& BindOptional(const std::optional<int64_t>& value) {
        if (value) return Bind(*value);
        Check(sqlite3_bind_null(stmt_, ++index_));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        // Busy databases, broken constraints and damaged pages all arrive here as other result
        // codes and become exceptions. A caller that needs no row must still step once, or the
        // statement has no effect.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    void Run() {
        while (Step()) {
        }
    }
    // SQLite converts NULL to 0 here; where the two mean different things, use OptionalInt.
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::optional<int64_t> OptionalInt(int column) const {
        if (IsNull(column)) return std::nullopt;
        return Int(column);
    }
    std::string Text(int column) const {
        // The text is fetched before its size: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then gives the length of the converted form. NULL has no text and
        // becomes an empty string. The bytes are copied, because the next step or the reset makes
        // the pointer invalid.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    sqlite3_stmt* stmt_;
    sqlite3* db_;
    // The position bound last. It is not set back, so one object serves for one round of binding.
    int index_ = 0;
};

// A macro and not a constant, so that it joins the SQL literals around it at compile time. The
// order is a contract with ReadAccount, which reads by position: a new column goes to the same
// place in both.
#define ACCOUNT_COLUMNS                                                                            \
    "id, device, name, facebook_id, friend_code, country, test_group, coins, gems, booster_uses, " \
    "created_at, daily_bonus_day, daily_bonus_last_day, daily_video_next, daily_video_day, "       \
    "roulette_last_day, daily_match_last_day, missions_day, missions_collected, matches_scored, "  \
    "matches_won"

// Counts through the columns from first, so with 0 the id is column 0 and matches_won is column
// 20. A select that puts other columns in front passes how many there are. A swapped pair of
// numbers would be read without any error.
Account ReadAccount(const Statement& s, int first = 0) {
    Account a;
    int c = first;
    a.id = s.Int(c++);
    a.device = s.Text(c++);
    a.name = s.Text(c++);
    a.facebookId = s.Text(c++);
    a.friendCode = s.Text(c++);
    a.country = s.Text(c++);
    a.testGroup = static_cast<int>(s.Int(c++));
    a.coins = s.Int(c++);
    a.gems = s.Int(c++);
    a.boosterUses = s.Int(c++);
    a.createdAt = s.Int(c++);
    a.dailyBonusDay = s.Int(c++);
    a.dailyBonusLastDay = s.Int(c++);
    a.dailyVideoNext = s.Int(c++);
    a.dailyVideoDay = s.Int(c++);
    a.rouletteLastDay = s.Int(c++);
    a.dailyMatchLastDay = s.Int(c++);
    a.missionsDay = s.Int(c++);
    a.missionsCollected = s.Int(c++);
    a.matchesScored = s.Int(c++);
    a.matchesWon = s.Int(c++);
    return a;
}

// ReadChallenge uses fixed positions in this list, so a column added in the middle shifts the
// numbers there.
#define CHALLENGE_COLUMNS                                                                         \
    "id, challenger_id, challenged_id, prize_id, reward_type, cost_amount, reward_amount, seed, " \
    "challenger_points, challenged_points, challenger_seen, challenged_seen, created_at"

Challenge ReadChallenge(const Statement& s) {
    Challenge c;
    c.id = s.Int(0);
    c.challengerId = s.Int(1);
    c.challengedId = s.Int(2);
    c.prizeId = s.Int(3);
    c.rewardType = static_cast<int>(s.Int(4));
    c.costAmount = s.Int(5);
    c.rewardAmount = s.Int(6);
    c.seed = s.Int(7);
    // A score that has not arrived is NULL and must stay apart from a score of 0, hence the
    // optional values.
    c.challengerPoints = s.OptionalInt(8);
    c.challengedPoints = s.OptionalInt(9);
    c.challengerSeen = s.Int(10) != 0;
    c.challengedSeen = s.Int(11) != 0;
    c.createdAt = s.Int(12);
    return c;
}

// Read by position in ReadPresent; the two change together.
#define PRESENT_COLUMNS \
    "id, sender_id, receiver_id, config_id, reward_type, reward_amount, collected, created_at"

Present ReadPresent(const Statement& s) {
    Present p;
    p.id = s.Int(0);
    p.senderId = s.Int(1);
    p.receiverId = s.Int(2);
    p.configId = s.Int(3);
    p.rewardType = static_cast<int>(s.Int(4));
    p.rewardAmount = s.Int(5);
    p.collected = s.Int(6) != 0;
    p.createdAt = s.Int(7);
    return p;
}

// One class for both kinds of transaction, told apart by batch_: set for a writing one, null for a
// reading one, which owns its connection through reader_ instead. Each query method is the same
// for both kinds, since it works on connection_ whichever that is.
class SqliteTransaction : public StorageTransaction {
public:
    // A writing transaction on the shared writer, under the write lock.
    SqliteTransaction(SqliteStorage& storage, SqliteConnection& writer, SqliteWriteBatch& batch)
        : connection_(writer), batch_(&batch), storage_(&storage) {
        // Entering the batch is matched by exactly one Keep in Commit or Drop in the destructor.
        batch_->Enter();
    }
    // A reading transaction on a pooled connection; the snapshot starts with its first read.
    SqliteTransaction(SqliteStorage& storage, std::unique_ptr<SqliteConnection> reader)
        : connection_(*reader),
          storage_(&storage),
          reader_(std::move(reader)),
          rankingsVersion_(storage.RankingsVersion()) {
        // If this throws, the destructor does not run, and the connection is closed along with
        // reader_ instead of going back to the pool.
        connection_.Run("BEGIN DEFERRED");
    }
    // Leaving without Commit undoes the work, which is how an exception in the middle of a request
    // cancels it.
    ~SqliteTransaction() override {
        if (batch_) {
            if (!finished_) batch_->Drop();
            return;
        }
        if (!finished_) {
            try {
                connection_.Run("ROLLBACK");
            } catch (...) {
                // The connection already ended the transaction on its own.
            }
        }
        // Given back last, once its transaction is over: the next borrower starts with BEGIN,
        // which SQLite refuses inside an open transaction.
        storage_->ReturnReader(std::move(reader_));
    }

    // The number was read when the transaction was made, not now. A change counted after that is
    // missing from the number even if the snapshot already holds it. A writing transaction has no
    // number to give.
    std::optional<uint64_t> RankingsVersion() const override {
        if (batch_) return std::nullopt;
        return rankingsVersion_;
    }

    void Commit() override {
        // Set first, so that the destructor does not end the same transaction again with Drop or
        // ROLLBACK.
        finished_ = true;
        if (batch_) {
            batch_->Keep();
        } else {
            connection_.Run("COMMIT");
        }
    }

    // Like the other lookups of one row, gives nullopt when there is none. The account is copied
    // out before the statement is reset at the end of the scope.
    std::optional<Account> AccountById(int64_t id) override {
        Statement s(connection_, "SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE id = ?");
        s.Bind(id);
        if (!s.Step()) return std::nullopt;
        return ReadAccount(s);
    }
    std::optional<Account> AccountByDevice(const std::string& device) override {
        Statement s(connection_, "SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE device = ?");
        s.Bind(device);
        if (!s.Step()) return std::nullopt;
        return ReadAccount(s);
    }
    std::optional<Account> AccountByFriendCode(const std::string& code) override {
        Statement s(connection_, "SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE friend_code = ?");
        s.Bind(code);
        if (!s.Step()) return std::nullopt;
        return ReadAccount(s);
    }
    // One query for each id asked, so the result follows the order of the ids, and an id listed
    // twice gives its accounts twice. The column is not unique, so one id can also bring several
    // accounts.
    std::vector<Account> AccountsByFacebookIds(const std::vector<std::string>& facebookIds) override {
        std::vector<Account> found;
        for (const auto& facebookId : facebookIds) {
            // The test against the empty string repeats the condition of the partial index
            // accounts_facebook, without which SQLite could not use that index. It also keeps an
            // empty id from matching the accounts that have none.
            Statement s(connection_, "SELECT " ACCOUNT_COLUMNS
                                     " FROM accounts WHERE facebook_id = ? AND "
                                     "facebook_id <> ''");
            s.Bind(facebookId);
            while (s.Step())
                found.push_back(ReadAccount(s));
        }
        return found;
    }
    // The account given is left out, so that saving its own id again does not count as taken.
    // Accounts without an id store an empty string, so the question makes sense for a real id
    // only.
    bool FacebookIdTaken(const std::string& facebookId, int64_t exceptAccount) override {
        Statement s(connection_, "SELECT 1 FROM accounts WHERE facebook_id = ? AND id <> ?");
        s.Bind(facebookId).Bind(exceptAccount);
        return s.Step();
    }
    bool FriendCodeTaken(const std::string& code) override {
        Statement s(connection_, "SELECT 1 FROM accounts WHERE friend_code = ?");
        s.Bind(code);
        return s.Step();
    }
    // The balances are not inserted, even if the argument has some: they start at 0 and change
    // through ApplyLedger. The device must already be hashed, because the row is marked 1 and
    // HashClearDevices will pass it by. A device or friend code already in use breaks a UNIQUE
    // constraint and throws.
    int64_t CreateAccount(const Account& a) override {
        Statement s(connection_,
                    "INSERT INTO accounts (device, name, facebook_id, friend_code, country, test_group, "
                    "created_at, device_hashed) VALUES (?, ?, ?, ?, ?, ?, ?, 1)");
        s.Bind(a.device).Bind(a.name).Bind(a.facebookId).Bind(a.friendCode).Bind(a.country);
        s.Bind(a.testGroup).Bind(a.createdAt).Run();
        // The id column is an INTEGER PRIMARY KEY and therefore the rowid itself, so the last
        // inserted rowid is the new account's id.
        return sqlite3_last_insert_rowid(connection_.Handle());
    }
    // Writes the account's progress but leaves out coins, gems and booster uses. A caller holding
    // an older copy of the account can therefore not overwrite a balance that ApplyLedger has
    // changed since. Device, friend code and country are not saved either.
    void SaveAccountState(const Account& a) override {
        {
            // Touches the row only when the name differs, so the count of changed rows says
            // whether it did. Ranking rows show the account's name, so a new name makes the
            // rankings different although no points moved.
            Statement renamed(connection_, "UPDATE accounts SET name = ? WHERE id = ? AND name IS NOT ?");
            renamed.Bind(a.name).Bind(a.id).Bind(a.name).Run();
            if (sqlite3_changes(connection_.Handle()) > 0) MarkRankingsChanged();
        }
        Statement s(connection_,
                    "UPDATE accounts SET name = ?, facebook_id = ?, test_group = ?, daily_bonus_day = ?, "
                    "daily_bonus_last_day = ?, daily_video_next = ?, daily_video_day = ?, "
                    "roulette_last_day = ?, daily_match_last_day = ?, missions_day = ?, "
                    "missions_collected = ?, matches_scored = ?, matches_won = ? WHERE id = ?");
        s.Bind(a.name).Bind(a.facebookId).Bind(a.testGroup).Bind(a.dailyBonusDay).Bind(a.dailyBonusLastDay);
        s.Bind(a.dailyVideoNext).Bind(a.dailyVideoDay).Bind(a.rouletteLastDay).Bind(a.dailyMatchLastDay);
        s.Bind(a.missionsDay).Bind(a.missionsCollected).Bind(a.matchesScored).Bind(a.matchesWon).Bind(a.id);
        s.Run();
    }
    // Changes the balances and writes down why, in the same transaction, so the sums from
    // LedgerTotalsOf can be compared with the account. Amounts are signed: with 100 coins, an
    // entry of -30 leaves 70.
    void ApplyLedger(int64_t accountId, const LedgerEntry& e) override {
        {
            // Adds inside the database instead of storing a computed total. With 100 coins an
            // entry of -120 would give -20, which the CHECK on the column refuses; the exception
            // then comes before the ledger row is written.
            Statement s(
                connection_,
                "UPDATE accounts SET coins = coins + ?, gems = gems + ?, booster_uses = booster_uses + ? "
                "WHERE id = ?");
            s.Bind(e.coins).Bind(e.gems).Bind(e.boosterUses).Bind(accountId).Run();
        }
        Statement s(connection_,
                    "INSERT INTO ledger (account_id, kind, coins, gems, booster_uses, reference, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.Bind(accountId)
            .Bind(e.kind)
            .Bind(e.coins)
            .Bind(e.gems)
            .Bind(e.boosterUses)
            .Bind(e.reference)
            .Bind(e.at);
        s.Run();
    }
    LedgerTotals LedgerTotalsOf(int64_t accountId) override {
        // SUM over no rows is NULL, so COALESCE turns an account without entries into zeros. An
        // aggregate without GROUP BY gives one row even then, which is why the result of Step is
        // not looked at.
        Statement s(connection_,
                    "SELECT COALESCE(SUM(coins),0), COALESCE(SUM(gems),0), COALESCE(SUM(booster_uses),0), "
                    "COUNT(*) FROM ledger WHERE account_id = ?");
        s.Bind(accountId);
        s.Step();
        return LedgerTotals{s.Int(0), s.Int(1), s.Int(2), s.Int(3)};
    }
    // Ordered by id, the order in which the entries were written, and not by their own time.
    std::vector<LedgerEntry> LedgerOf(int64_t accountId, const std::string& kind) override {
        Statement s(connection_,
                    "SELECT kind, coins, gems, booster_uses, reference, created_at FROM ledger WHERE "
                    "account_id = ? AND kind = ? ORDER BY id");
        s.Bind(accountId).Bind(kind);
        std::vector<LedgerEntry> entries;
        while (s.Step())
            entries.push_back(LedgerEntry{s.Text(0), s.Int(1), s.Int(2), s.Int(3), s.Text(4), s.Int(5)});
        return entries;
    }
    // An entry made exactly at since is counted. The index ledger_account narrows the search by
    // account, kind and time; the reference is compared row by row.
    int64_t CountLedger(int64_t accountId, const std::string& kind, const std::string& reference,
                        int64_t since) override {
        Statement s(connection_,
                    "SELECT COUNT(*) FROM ledger WHERE account_id = ? AND kind = ? AND reference = ? AND "
                    "created_at >= ?");
        s.Bind(accountId).Bind(kind).Bind(reference).Bind(since);
        s.Step();
        return s.Int(0);
    }
    std::vector<BoosterStock> Boosters(int64_t accountId) override {
        Statement s(connection_,
                    "SELECT booster_id, uses FROM boosters WHERE account_id = ? ORDER BY booster_id");
        s.Bind(accountId);
        std::vector<BoosterStock> list;
        while (s.Step())
            list.push_back(BoosterStock{static_cast<int>(s.Int(0)), s.Int(1)});
        return list;
    }
    // Adds to the stock instead of replacing it: 3 uses and 2 more make 5, while an account
    // without this booster gets a new row with 2. In the SQL, excluded is the row that could not
    // be inserted.
    void AddBoosters(int64_t accountId, int boosterId, int64_t uses) override {
        Statement s(connection_,
                    "INSERT INTO boosters (account_id, booster_id, uses) VALUES (?, ?, ?) "
                    "ON CONFLICT (account_id, booster_id) DO UPDATE SET uses = uses + excluded.uses");
        s.Bind(accountId).Bind(boosterId).Bind(uses).Run();
    }

    // Stores the hash given, and uses the occasion to clear away a few expired sessions, so the
    // cleaning is paid for in small parts by new sign-ins.
    void SaveSession(const std::string& tokenHash, int64_t accountId, int64_t expiresAt) override {
        {
            Statement s(connection_,
                        "INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)");
            s.Bind(tokenHash).Bind(accountId).Bind(expiresAt).Run();
        }
        // The bound is 0 until DeleteExpiredSessions has been called, and nothing is cleared
        // before that. With 40 expired rows and a step of 16, three new sessions remove 16, 16 and
        // 8.
        if (const int64_t before = storage_->sessionsExpiredAt_) {
            // The limit sits in a subquery because SQLite accepts LIMIT directly on DELETE only
            // when built with a special option. The index sessions_expiry hands over the oldest
            // rows without a scan of the table.
            Statement s(connection_,
                        "DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE "
                        "expires_at <= ? ORDER BY expires_at LIMIT ?)");
            s.Bind(before).Bind(kForgetStep).Run();
        }
    }
    std::optional<Account> SessionAccount(const std::string& tokenHash, int64_t now) override {
        // No column of sessions shares a name with one of accounts.
        Statement s(connection_, "SELECT " ACCOUNT_COLUMNS
                                 " FROM sessions JOIN accounts ON accounts.id = sessions.account_id WHERE "
                                 "token_hash = ? AND expires_at > ?");
        // Expired rows may stay in the table for a while, so expiry is decided here and not by
        // whether the row exists. A session whose time equals now is already over, which agrees
        // with the <= used when deleting.
        s.Bind(tokenHash).Bind(now);
        if (!s.Step()) return std::nullopt;
        return ReadAccount(s);
    }
    // The expired sessions leave a few with each new one (SaveSession).
    void DeleteExpiredSessions(int64_t now) override { storage_->sessionsExpiredAt_ = now; }

    std::vector<int> UnlockedCasinos(int64_t accountId) override {
        Statement s(connection_, "SELECT casino FROM casinos_unlocked WHERE account_id = ? ORDER BY casino");
        s.Bind(accountId);
        std::vector<int> list;
        while (s.Step())
            list.push_back(static_cast<int>(s.Int(0)));
        return list;
    }
    // A plain INSERT: unlocking the same casino twice breaks the primary key and throws, so the
    // caller checks UnlockedCasinos first.
    void UnlockCasino(int64_t accountId, int casino, int64_t at) override {
        Statement s(connection_,
                    "INSERT INTO casinos_unlocked (account_id, casino, unlocked_at) VALUES (?, ?, ?)");
        s.Bind(accountId).Bind(casino).Bind(at).Run();
    }

    // Issues a match and returns its id. An account has at most one open match outside challenges,
    // because the earlier one is closed first; a match belonging to a challenge leaves the others
    // alone.
    int64_t SavePendingMatch(const PendingMatch& m) override {
        if (m.challengeId == 0) {
            // The match left behind is closed without points, so PlayedMatches does not count it
            // while MatchesIssuedSince still does.
            Statement s(connection_,
                        "UPDATE matches SET open = 0 WHERE account_id = ? AND challenge_id = 0 AND open = 1");
            s.Bind(m.accountId).Run();
        }
        Statement s(
            connection_,
            "INSERT INTO matches (account_id, casino, cards, seed, rival_name, rival_points, challenge_id, "
            "issued_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.Bind(m.accountId).Bind(m.casino).Bind(m.cards).Bind(m.seed).Bind(m.rivalName).Bind(m.rivalPoints);
        s.Bind(m.challengeId).Bind(m.issuedAt).Run();
        return sqlite3_last_insert_rowid(connection_.Handle());
    }
    // Finds the open match for a challenge, or the ordinary one when challengeId is 0. Nothing
    // here stops a challenge from having several open matches, so the newest is taken.
    std::optional<PendingMatch> PendingMatchOf(int64_t accountId, int64_t challengeId) override {
        Statement s(
            connection_,
            "SELECT id, account_id, casino, cards, seed, rival_name, rival_points, challenge_id, issued_at, "
            "inputs_seed, setup, inputs FROM matches WHERE account_id = ? AND challenge_id = ? AND open = 1 "
            "ORDER BY id DESC LIMIT 1");
        s.Bind(accountId).Bind(challengeId);
        if (!s.Step()) return std::nullopt;
        PendingMatch m;
        m.id = s.Int(0);
        m.accountId = s.Int(1);
        m.casino = static_cast<int>(s.Int(2));
        m.cards = static_cast<int>(s.Int(3));
        m.seed = s.Int(4);
        m.rivalName = s.Text(5);
        m.rivalPoints = s.Int(6);
        m.challengeId = s.Int(7);
        m.issuedAt = s.Int(8);
        // These three columns are NULL until SaveMatchInputs has run, and then read as 0 and two
        // empty strings. They are not optional values, so an empty inputs text is how a caller
        // sees that none have come.
        m.inputsSeed = s.Int(9);
        m.setup = s.Text(10);
        m.inputs = s.Text(11);
        return m;
    }
    // The match is found by id alone, whether open or not. A second call would replace the first
    // result, so the caller starts from PendingMatchOf, which returns open matches only.
    void CloseMatch(int64_t matchId, int64_t points, const std::string& result, int64_t at) override {
        Statement s(connection_,
                    "UPDATE matches SET open = 0, points = ?, result = ?, closed_at = ? WHERE id = ?");
        s.Bind(points).Bind(result).Bind(at).Bind(matchId).Run();
    }
    void SaveMatchInputs(int64_t matchId, int64_t seed, const std::string& setup,
                         const std::string& inputs) override {
        Statement s(connection_, "UPDATE matches SET inputs_seed = ?, setup = ?, inputs = ? WHERE id = ?");
        s.Bind(seed).Bind(setup).Bind(inputs).Bind(matchId).Run();
    }
    // Points are set by CloseMatch alone, so this counts matches that got a score, including a
    // score of 0, and leaves out those open or replaced by a newer one.
    int64_t PlayedMatches(int64_t accountId) override {
        Statement s(connection_, "SELECT COUNT(*) FROM matches WHERE account_id = ? AND points IS NOT NULL");
        s.Bind(accountId);
        s.Step();
        return s.Int(0);
    }

    // Counts each match handed out, whatever became of it, so abandoned ones weigh the same as
    // played ones. The index matches_issued has the same two columns in the same order.
    int64_t MatchesIssuedSince(int64_t accountId, int64_t since) override {
        Statement s(connection_, "SELECT COUNT(*) FROM matches WHERE account_id = ? AND issued_at >= ?");
        s.Bind(accountId).Bind(since);
        s.Step();
        return s.Int(0);
    }

    // Answers true the first time a signature is seen and false for a repeat. The time given must
    // be the one that was signed, not the time of arrival: it is part of the key, and the same
    // signature under another time would count as new.
    bool RecordSignature(const std::string& signature, int64_t accountId, int64_t at) override {
        // Signatures from before the change of key are found by their text alone. The flag saves
        // this lookup once that table is empty.
        if (storage_->signaturesBefore_) {
            Statement s(connection_, "SELECT 1 FROM signatures_before WHERE signature = ?");
            s.Bind(signature);
            if (s.Step()) return false;
        }
        {
            // Keyed by its time as well: a replay carries the same signed time, or its signature fails.
            Statement s(connection_,
                        "INSERT OR IGNORE INTO signatures (used_at, signature, account_id) VALUES (?, ?, ?)");
            s.Bind(at).Bind(signature).Bind(accountId).Run();
            // The insert is itself the test: an ignored row reports 0 changes, a new one 1. There
            // is no gap between looking and writing. The count belongs to the latest change on the
            // connection, so it is read before anything is deleted.
            if (sqlite3_changes(connection_.Handle()) != 1) return false;
        }
        // After the insert, so a replay that was refused above causes no cleaning. A bound of 0
        // means that none has been set yet.
        if (const int64_t before = storage_->signaturesForgottenBefore_) ForgetOldestSignatures(before);
        return true;
    }
    // The older signatures leave a few with each new one (RecordSignature); those kept in the table of
    // before, all at once, since no more come to it.
    void ForgetSignaturesBefore(int64_t at) override {
        // Kept in the storage and not in the database: after a restart nothing is forgotten until
        // this is called again.
        storage_->signaturesForgottenBefore_ = at;
        if (!storage_->signaturesBefore_) return;
        {
            Statement s(connection_, "DELETE FROM signatures_before WHERE used_at < ?");
            s.Bind(at).Run();
        }
        // Once no row is left, RecordSignature stops asking the old table. The empty table itself
        // stays until the next start, when FindSignaturesBefore drops it.
        Statement left(connection_, "SELECT 1 FROM signatures_before LIMIT 1");
        storage_->signaturesBefore_ = left.Step();
    }

    // Adds to the player's points for the period: 40 and then 25 make 65. The country is written
    // with the first points and not updated by later ones, so a player stays in one country's list
    // for the whole period.
    void AddRankingPoints(int64_t accountId, int kind, int64_t periodStart, const std::string& country,
                          int64_t points) override {
        Statement s(
            connection_,
            "INSERT INTO ranking_points (kind, period_start, account_id, country, points) VALUES (?, ?, ?, "
            "?, ?) ON CONFLICT (kind, period_start, account_id) DO UPDATE SET points = points + "
            "excluded.points");
        s.Bind(kind).Bind(periodStart).Bind(accountId).Bind(country).Bind(points).Run();
        MarkRankingsChanged();
    }
    // An empty country means the ranking of all countries. Ties go to the lower account id, and
    // RankingRowOf must use the same rule, or a player's own position would disagree with the
    // list.
    std::vector<RankingRow> RankingTop(int kind, int64_t periodStart, const std::string& country,
                                       int limit) override {
        std::vector<RankingRow> rows;
        auto read = [&rows](Statement& s) {
            while (s.Step()) {
                // The position comes from the rows read so far: the list is empty at the first
                // row, which therefore gets 0 + 1 = 1. Equal points still get different positions.
                rows.push_back(
                    RankingRow{s.Int(0), s.Text(1), s.Int(2), static_cast<int64_t>(rows.size()) + 1});
            }
        };
        if (country.empty()) {
            // Two queries instead of one with an optional condition, so that each follows an index
            // already in ranking order, ranking_order here and ranking_country below, and can stop
            // at the limit without sorting.
            Statement s(
                connection_,
                "SELECT r.account_id, a.name, r.points FROM ranking_points r JOIN accounts a ON a.id = "
                "r.account_id WHERE r.kind = ? AND r.period_start = ? ORDER BY r.points DESC, "
                "r.account_id LIMIT ?");
            s.Bind(kind).Bind(periodStart).Bind(limit);
            read(s);
        } else {
            Statement s(
                connection_,
                "SELECT r.account_id, a.name, r.points FROM ranking_points r JOIN accounts a ON a.id = "
                "r.account_id WHERE r.kind = ? AND r.period_start = ? AND r.country = ? ORDER BY "
                "r.points DESC, r.account_id LIMIT ?");
            s.Bind(kind).Bind(periodStart).Bind(country).Bind(limit);
            read(s);
        }
        return rows;
    }
    // Works out one player's position without reading the list, by counting who is ahead. Gives
    // nullopt when the player has no points row for the period. The player's own row is found
    // whatever its country; the country only limits who is counted.
    std::optional<RankingRow> RankingRowOf(int64_t accountId, int kind, int64_t periodStart,
                                           const std::string& country) override {
        int64_t points = 0;
        std::string name;
        {
            Statement s(
                connection_,
                "SELECT r.points, a.name FROM ranking_points r JOIN accounts a ON a.id = r.account_id "
                "WHERE r.kind = ? AND r.period_start = ? AND r.account_id = ?");
            s.Bind(kind).Bind(periodStart).Bind(accountId);
            if (!s.Step()) return std::nullopt;
            points = s.Int(0);
            name = s.Text(1);
        }
        int64_t ahead = 0;
        if (country.empty()) {
            // Ahead means more points, or the same points and a lower id. Take account 7 with 50
            // points, against account 3 with 80, account 5 with 50 and account 9 with 50: accounts
            // 3 and 5 are ahead, so the position is 2 + 1 = 3, as in RankingTop.
            Statement s(
                connection_,
                "SELECT COUNT(*) FROM ranking_points WHERE kind = ? AND period_start = ? AND (points > ? "
                "OR (points = ? AND account_id < ?))");
            s.Bind(kind).Bind(periodStart).Bind(points).Bind(points).Bind(accountId);
            s.Step();
            ahead = s.Int(0);
        } else {
            Statement s(
                connection_,
                "SELECT COUNT(*) FROM ranking_points WHERE kind = ? AND period_start = ? AND country = ? "
                "AND (points > ? OR (points = ? AND account_id < ?))");
            s.Bind(kind).Bind(periodStart).Bind(country).Bind(points).Bind(points).Bind(accountId);
            s.Step();
            ahead = s.Int(0);
        }
        return RankingRow{accountId, name, points, ahead + 1};
    }
    // No row and a row with 0 points both give 0.
    int64_t RankingPoints(int64_t accountId, int kind, int64_t periodStart) override {
        Statement s(
            connection_,
            "SELECT points FROM ranking_points WHERE kind = ? AND period_start = ? AND account_id = ?");
        s.Bind(kind).Bind(periodStart).Bind(accountId);
        return s.Step() ? s.Int(0) : 0;
    }
    // Periods that have points but no mark from MarkPeriodSettled, oldest first. The bound itself
    // is excluded, so passing the start of the running period leaves that one out. A period in
    // which nobody scored does not appear.
    std::vector<int64_t> UnsettledPeriods(int kind, int64_t before) override {
        Statement s(
            connection_,
            "SELECT DISTINCT r.period_start FROM ranking_points r WHERE r.kind = ? AND r.period_start < ? "
            "AND NOT EXISTS (SELECT 1 FROM ranking_settled t WHERE t.kind = r.kind AND t.period_start = "
            "r.period_start) ORDER BY r.period_start");
        s.Bind(kind).Bind(before);
        std::vector<int64_t> list;
        while (s.Step())
            list.push_back(s.Int(0));
        return list;
    }
    // Marking a period again changes nothing and does not throw.
    void MarkPeriodSettled(int kind, int64_t periodStart) override {
        Statement s(connection_, "INSERT OR IGNORE INTO ranking_settled (kind, period_start) VALUES (?, ?)");
        s.Bind(kind).Bind(periodStart).Run();
    }
    // The table allows one prize for an account, kind and period, so settling a period twice
    // throws here instead of giving the prize twice. The row starts as not reported, and
    // UnreportedRankingPrizes returns it until MarkRankingPrizeReported is called.
    void SaveRankingPrize(const RankingPrize& p) override {
        Statement s(
            connection_,
            "INSERT INTO ranking_prizes (account_id, kind, period_start, position, coins, gems, boosters) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.Bind(p.accountId)
            .Bind(p.periodKind)
            .Bind(p.periodStart)
            .Bind(p.position)
            .Bind(p.coins)
            .Bind(p.gems);
        s.Bind(p.boosters).Run();
    }
    std::vector<RankingPrize> UnreportedRankingPrizes(int64_t accountId) override {
        Statement s(
            connection_,
            "SELECT id, account_id, kind, period_start, position, coins, gems, boosters FROM ranking_prizes "
            "WHERE account_id = ? AND reported = 0 ORDER BY period_start");
        s.Bind(accountId);
        std::vector<RankingPrize> list;
        while (s.Step()) {
            list.push_back(RankingPrize{s.Int(0), s.Int(1), static_cast<int>(s.Int(2)), s.Int(3), s.Int(4),
                                        s.Int(5), s.Int(6), s.Int(7)});
        }
        return list;
    }
    void MarkRankingPrizeReported(int64_t prizeId) override {
        Statement s(connection_, "UPDATE ranking_prizes SET reported = 1 WHERE id = ?");
        s.Bind(prizeId).Run();
    }

    // A friendship is kept as two rows: 3 and 8 become (3, 8) and (8, 3). AreFriends and FriendsOf
    // can then search by account_id alone, but anything that removes a friendship has to remove
    // both. An existing pair keeps its first date.
    void AddFriendship(int64_t a, int64_t b, int64_t at) override {
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            Statement s(connection_,
                        "INSERT OR IGNORE INTO friends (account_id, friend_id, since) VALUES (?, ?, ?)");
            s.Bind(x).Bind(y).Bind(at).Run();
        }
    }
    bool AreFriends(int64_t a, int64_t b) override {
        Statement s(connection_, "SELECT 1 FROM friends WHERE account_id = ? AND friend_id = ?");
        s.Bind(a).Bind(b);
        return s.Step();
    }
    std::vector<Account> FriendsOf(int64_t accountId) override {
        Statement s(connection_, "SELECT " ACCOUNT_COLUMNS
                                 " FROM accounts WHERE id IN (SELECT friend_id FROM friends "
                                 "WHERE account_id = ?) ORDER BY id");
        s.Bind(accountId);
        std::vector<Account> list;
        while (s.Step())
            list.push_back(ReadAccount(s));
        return list;
    }
    // The invited account is the primary key, so it can have one inviter: if account 4 invites 9
    // and account 5 does so later, the second call changes nothing and returns false.
    bool RecordInvitation(int64_t inviterId, int64_t invitedId, int64_t at) override {
        Statement s(connection_,
                    "INSERT OR IGNORE INTO invitations (invited_id, inviter_id, at) VALUES (?, ?, ?)");
        s.Bind(invitedId).Bind(inviterId).Bind(at).Run();
        return sqlite3_changes(connection_.Handle()) == 1;
    }
    int64_t InvitedCount(int64_t inviterId) override {
        Statement s(connection_, "SELECT COUNT(*) FROM invitations WHERE inviter_id = ?");
        s.Bind(inviterId);
        s.Step();
        return s.Int(0);
    }
    // True comes once for an account and prize; a repeat finds the row already there and returns
    // false. That makes the answer fit to decide whether the prize is to be given.
    bool RecordInvitationPrize(int64_t accountId, int64_t prizeId, int64_t at) override {
        Statement s(connection_,
                    "INSERT OR IGNORE INTO invitation_prizes (account_id, prize_id, at) VALUES (?, ?, ?)");
        s.Bind(accountId).Bind(prizeId).Bind(at).Run();
        return sqlite3_changes(connection_.Handle()) == 1;
    }
    std::vector<int64_t> CollectedInvitationPrizes(int64_t accountId) override {
        Statement s(connection_,
                    "SELECT prize_id FROM invitation_prizes WHERE account_id = ? ORDER BY prize_id");
        s.Bind(accountId);
        std::vector<int64_t> list;
        while (s.Step())
            list.push_back(s.Int(0));
        return list;
    }

    // Both scores are left NULL and both seen marks 0, even if the argument holds others; they are
    // written later by SaveChallenge.
    int64_t CreateChallenge(const Challenge& c) override {
        Statement s(
            connection_,
            "INSERT INTO challenges (challenger_id, challenged_id, prize_id, reward_type, cost_amount, "
            "reward_amount, seed, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.Bind(c.challengerId).Bind(c.challengedId).Bind(c.prizeId).Bind(c.rewardType).Bind(c.costAmount);
        s.Bind(c.rewardAmount).Bind(c.seed).Bind(c.createdAt).Run();
        return sqlite3_last_insert_rowid(connection_.Handle());
    }
    std::optional<Challenge> ChallengeById(int64_t id) override {
        Statement s(connection_, "SELECT " CHALLENGE_COLUMNS " FROM challenges WHERE id = ?");
        s.Bind(id);
        if (!s.Step()) return std::nullopt;
        return ReadChallenge(s);
    }
    // Saves the scores and the seen marks only. Players, cost, reward and seed stay as they were
    // when the challenge was made, whatever the argument says. An absent score is written as NULL,
    // so a stale copy would erase one that has arrived.
    void SaveChallenge(const Challenge& c) override {
        Statement s(
            connection_,
            "UPDATE challenges SET challenger_points = ?, challenged_points = ?, challenger_seen = ?, "
            "challenged_seen = ? WHERE id = ?");
        s.BindOptional(c.challengerPoints).BindOptional(c.challengedPoints);
        s.Bind(c.challengerSeen ? 1 : 0).Bind(c.challengedSeen ? 1 : 0).Bind(c.id).Run();
    }
    // Covers challenges sent and received, so the account is bound twice, once for each side. Each
    // side has its own index, challenges_challenger and challenges_challenged.
    std::vector<Challenge> ChallengesOf(int64_t accountId, int64_t since) override {
        Statement s(connection_, "SELECT " CHALLENGE_COLUMNS
                                 " FROM challenges WHERE (challenger_id = ? OR "
                                 "challenged_id = ?) AND created_at >= ? ORDER BY id");
        s.Bind(accountId).Bind(accountId).Bind(since);
        std::vector<Challenge> list;
        while (s.Step())
            list.push_back(ReadChallenge(s));
        return list;
    }

    // The new present is not collected, whatever the argument says: the column is left to its
    // default of 0.
    int64_t CreatePresent(const Present& p) override {
        Statement s(connection_,
                    "INSERT INTO presents (sender_id, receiver_id, config_id, reward_type, reward_amount, "
                    "created_at) VALUES (?, ?, ?, ?, ?, ?)");
        s.Bind(p.senderId).Bind(p.receiverId).Bind(p.configId).Bind(p.rewardType).Bind(p.rewardAmount);
        s.Bind(p.createdAt).Run();
        return sqlite3_last_insert_rowid(connection_.Handle());
    }
    std::optional<Present> PresentById(int64_t id) override {
        Statement s(connection_, "SELECT " PRESENT_COLUMNS " FROM presents WHERE id = ?");
        s.Bind(id);
        if (!s.Step()) return std::nullopt;
        return ReadPresent(s);
    }
    // Does not tell whether the present had been collected before, so the caller looks at
    // PresentById first, in the same transaction, before giving the reward.
    void MarkPresentCollected(int64_t id) override {
        Statement s(connection_, "UPDATE presents SET collected = 1 WHERE id = ?");
        s.Bind(id).Run();
    }
    std::vector<Present> PresentsOf(int64_t accountId, int64_t since) override {
        Statement s(connection_, "SELECT " PRESENT_COLUMNS
                                 " FROM presents WHERE (sender_id = ? OR receiver_id = ?) "
                                 "AND created_at >= ? ORDER BY id");
        s.Bind(accountId).Bind(accountId).Bind(since);
        std::vector<Present> list;
        while (s.Step())
            list.push_back(ReadPresent(s));
        return list;
    }
    // Counts by sending time, collected or not.
    int64_t PresentsSentSince(int64_t senderId, int64_t since) override {
        Statement s(connection_, "SELECT COUNT(*) FROM presents WHERE sender_id = ? AND created_at >= ?");
        s.Bind(senderId).Bind(since);
        s.Step();
        return s.Int(0);
    }
    // The direction matters: a present waiting the other way, from receiver to sender, does not
    // count.
    bool HasUncollectedPresent(int64_t senderId, int64_t receiverId) override {
        Statement s(
            connection_,
            "SELECT 1 FROM presents WHERE sender_id = ? AND receiver_id = ? AND collected = 0 LIMIT 1");
        s.Bind(senderId).Bind(receiverId);
        return s.Step();
    }

    // One token for an account and type; a new one takes the place of the old and its time.
    void SaveDeviceToken(int64_t accountId, int type, const std::string& token, int64_t at) override {
        Statement s(connection_,
                    "INSERT INTO device_tokens (account_id, type, token, updated_at) VALUES (?, ?, ?, ?) ON "
                    "CONFLICT (account_id, type) DO UPDATE SET token = excluded.token, updated_at = "
                    "excluded.updated_at");
        s.Bind(accountId).Bind(type).Bind(token).Bind(at).Run();
    }
    // The account may be absent, in which case NULL is stored. As in CreateAccount, the row is
    // marked as hashed, so the device must be passed in its hashed form.
    void SaveMetric(std::optional<int64_t> accountId, const std::string& device, const std::string& name,
                    int64_t at) override {
        Statement s(
            connection_,
            "INSERT INTO metrics (account_id, device, name, at, device_hashed) VALUES (?, ?, ?, ?, 1)");
        s.BindOptional(accountId).Bind(device).Bind(name).Bind(at).Run();
    }

private:
    // The oldest few signed before the bound, as one range of the key.
    void ForgetOldestSignatures(int64_t before) {
        // Two steps: find the last of the oldest rows, at most kForgetStep of them, then delete
        // everything up to it. With 40 rows older than the bound, the inner select takes the first
        // 16, the outer one turns them round and keeps the 16th, and the delete leaves 24.
        int64_t lastAt = 0;
        std::string last;
        {
            Statement s(
                connection_,
                "SELECT used_at, signature FROM (SELECT used_at, signature FROM signatures WHERE used_at < "
                "? ORDER BY used_at, signature LIMIT ?) ORDER BY used_at DESC, signature DESC LIMIT 1");
            s.Bind(before).Bind(kForgetStep);
            if (!s.Step()) return;
            lastAt = s.Int(0);
            last = s.Text(1);
        }
        // The pair is compared by time first and by text second, the order of the primary key, so
        // the delete runs from the start of the table to one point. Comparing the time alone would
        // also take further rows signed at that same moment, beyond the limit.
        Statement s(connection_, "DELETE FROM signatures WHERE (used_at, signature) <= (?, ?)");
        s.Bind(lastAt).Bind(last).Run();
    }

    void MarkRankingsChanged() {
        if (batch_) batch_->MarkRankingsChanged();
    }

    // Declared before reader_, so it is bound while the constructor's argument still holds the
    // connection. Moving the pointer into reader_ does not move the connection, and the reference
    // stays valid.
    SqliteConnection& connection_;
    SqliteWriteBatch* batch_ = nullptr;  // writing transactions
    SqliteStorage* storage_ = nullptr;   // reading ones return their connection to its pool
    std::unique_ptr<SqliteConnection> reader_;
    bool finished_ = false;
    uint64_t rankingsVersion_ = 0;  // reading transactions: taken before the snapshot starts
};

}  // namespace

// The problem text may span several lines; they are joined with spaces so that the message stays
// on one.
std::string SqliteStorage::DamagedMessage(const std::string& path, const std::string& problem) {
    std::string detail = problem;
    std::replace(detail.begin(), detail.end(), '\n', ' ');
    return "the database " + path + " is damaged (" + detail +
           "); it is left as it is. Salvage what can be read into a new database with: lumora-server "
           "salvage --db " +
           path + " --to NEW.db";
}

// Runs while the constructor's members are initialised, before the writer opens the file, and
// returns the path unchanged or throws. Empty paths, in-memory databases and URIs are passed
// through, since there is no plain file name to examine.
std::string SqliteStorage::CheckedPath(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return path;
    struct stat info {};
    // O_EXCL makes the creation fail if the file exists after all, so a file that could not be
    // examined is not taken over as new.
    if (stat(path.c_str(), &info) != 0) {
        // Only its owner may read it: the players' accounts are in it.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw std::runtime_error("cannot create the database " + path + ": " + std::strerror(errno));
        }
        // An empty file is a valid empty database for SQLite, with schema version 0, so Migrate
        // will run each step on it.
        close(fd);
        return path;
    }
    if (!S_ISREG(info.st_mode)) throw std::runtime_error("the database " + path + " is not a file");
    if (access(path.c_str(), R_OK | W_OK) != 0) {
        throw std::runtime_error("cannot write the database " + path + ": " + std::strerror(errno));
    }
    // Made absolute first: the parent of a bare name such as game.db is an empty path, while the
    // absolute form gives the current folder.
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    // SQLite creates its write-ahead log beside the database. An unwritable folder is therefore
    // accepted only when a log that can be written is already there.
    if (access(folder.c_str(), W_OK) != 0 && access((path + "-wal").c_str(), W_OK) != 0) {
        throw std::runtime_error("cannot write in " + folder.string() + ", where the database " + path +
                                 " keeps its log: " + std::strerror(errno));
    }
    // Damaged pages found now stop the start, before a write could spread them.
    if (auto problem = Examine(path, false)) throw std::runtime_error(*problem);
    return path;
}

// Returns nothing when the database is sound, or a message for people. It uses a connection of its
// own, so it can run before any storage is open. The thorough check lists up to 20 problems and
// also compares indexes with their tables; the quick one stops at the first and skips that
// comparison.
std::optional<std::string> SqliteStorage::Examine(const std::string& path, bool thorough) {
    sqlite3* db = nullptr;
    std::string problem;
    int version = 0;
    // Without SQLITE_OPEN_CREATE a missing file is an error and not a new, empty database. A
    // failed open usually still gives a handle, which carries the error text and has to be closed
    // below; it is null only when there was no memory for it.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        // Waits up to 5 seconds for a lock held elsewhere, so a short write by another process is
        // not reported as damage.
        sqlite3_busy_timeout(db, 5000);
        // A damaged file must stay as it is: closing this look must not copy the log into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Makes SQLite refuse changes through this connection, though it was opened for reading
        // and writing.
        sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        const char* check = thorough ? "PRAGMA integrity_check(20)" : "PRAGMA quick_check(1)";
        if (sqlite3_prepare_v2(db, check, -1, &stmt, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db);
        } else {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                const std::string line = text ? text : "unreadable";
                // A sound database gives the single row ok, which leaves problem empty. Otherwise
                // each row is one finding, and they are joined as "first; second".
                if (line != "ok") problem += (problem.empty() ? "" : "; ") + line;
            }
            // The check can itself stop on an unreadable page. Its error is used only when no
            // finding was collected before, as the findings say more.
            if (rc != SQLITE_DONE && problem.empty()) problem = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        // Cleared after being finalized, since the second sqlite3_finalize runs even when no new
        // statement was prepared, and must then get null.
        stmt = nullptr;
        if (problem.empty() &&
            sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            version = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    // Closed only now, after the error texts were copied, because sqlite3_errmsg points into
    // memory that belongs to the handle.
    sqlite3_close(db);
    if (!problem.empty()) return DamagedMessage(path, problem);
    // A newer schema is not damage, so it gets a message of its own without the advice to salvage.
    if (version > SchemaVersion()) {
        return "the database " + path + " was written by a newer server (schema " + std::to_string(version) +
               "; this server knows up to " + std::to_string(SchemaVersion()) +
               "); run that server or a newer one";
    }
    return std::nullopt;
}

// The version is the number of steps, now 4. A database stores how many it has been through, so
// new steps go at the end; changing, removing or reordering an old one would not reach databases
// that already passed it.
int SqliteStorage::SchemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

// A database in memory belongs to the connection that opened it, so it is not shareable: it gets
// no pool of readers and no checkpointer, and reads go through the writer.
SqliteStorage::SqliteStorage(const std::string& path)
    : path_(path),
      shareable_(!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0),
      writer_(CheckedPath(path), false) {
    // Before the writer thread exists, so no posted work can meet tables of an older schema.
    Migrate();
    writerThread_ = std::make_unique<SqliteWriter>(batch_);
    if (shareable_) {
        checkpointer_ =
            std::make_unique<SqliteCheckpointer>(path_, writer_, [this] { batch_.RestartLogSoon(); });
    }
}

void SqliteStorage::Migrate() {
    // Each step opens its own transaction, and SQLite does not nest BEGIN, so the steps need the
    // writer to themselves, with no batch open on it.
    batch_.Exclusive([this] { MigrateNow(); });
}

// Reads the version stored in the file, 0 for a new one, and runs the steps from there. A database
// at version 2 runs the steps at index 2 and 3, storing 3 and then 4; one that is up to date runs
// none.
void SqliteStorage::MigrateNow() {
    int version = 0;
    {
        sqlite3_stmt* stmt = writer_.Statement("PRAGMA user_version");
        if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
        // The statement would otherwise stay open on its row while the steps below change the
        // schema.
        sqlite3_reset(stmt);
    }
    const int latest = SchemaVersion();
    // Tested before the first change, so a newer database is left untouched.
    if (version > latest)
        throw std::runtime_error("the database " + path_ + " was written by a newer server");
    for (int step = version; step < latest; ++step) {
        // Each step has its own transaction, which takes the write lock at once. If the third of
        // four fails, the first two stay done and the next start resumes at the third.
        writer_.Execute("BEGIN IMMEDIATE");
        try {
            writer_.Execute(kMigrations[step]);
            const std::string setVersion = "PRAGMA user_version = " + std::to_string(step + 1);
            writer_.Execute(setVersion.c_str());
            writer_.Execute("COMMIT");
        } catch (...) {
            writer_.Execute("ROLLBACK");
            throw;
        }
    }
    // After the steps, because the last of them is what creates signatures_before.
    FindSignaturesBefore();
}

// Decides at the start whether RecordSignature has to look in the old table too. The name is
// searched in the schema first, because preparing a select on a table that does not exist is an
// error.
void SqliteStorage::FindSignaturesBefore() {
    sqlite3_stmt* stmt =
        writer_.Statement("SELECT EXISTS (SELECT 1 FROM sqlite_schema WHERE name = 'signatures_before')");
    const bool present = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    sqlite3_reset(stmt);
    if (!present) return;
    // Prepared and finalized by hand, so that no statement is still reading the table when it is
    // dropped; SQLite refuses to drop a table in use.
    sqlite3_stmt* any = nullptr;
    sqlite3_prepare_v2(writer_.Handle(), "SELECT 1 FROM signatures_before LIMIT 1", -1, &any, nullptr);
    signaturesBefore_ = any && sqlite3_step(any) == SQLITE_ROW;
    sqlite3_finalize(any);
    // Emptied by age since the last start: nothing is looked up in it any more.
    if (!signaturesBefore_) writer_.Execute("DROP TABLE signatures_before");
}

// Replaces devices kept in the clear by what hash returns, and gives the number of rows rewritten.
// Value and mark change together in one transaction: after a failure none are changed, and a
// second run finds nothing left to do. Devices are unique in accounts, so two that hash alike
// would make it throw.
int64_t SqliteStorage::HashClearDevices(const std::function<std::string(const std::string&)>& hash) {
    return batch_.Exclusive([this, &hash] {
        int64_t rewritten = 0;
        writer_.Execute("BEGIN IMMEDIATE");
        try {
            // The names come from this fixed list and are put into the SQL as text, since a table
            // name cannot be a bound parameter.
            for (const char* table : {"accounts", "metrics"}) {
                const std::string select =
                    std::string("SELECT rowid, device FROM ") + table + " WHERE device_hashed = 0";
                const std::string update =
                    std::string("UPDATE ") + table + " SET device = ?, device_hashed = 1 WHERE rowid = ?";
                // The rows are collected before the first update, so that the select does not walk
                // over a table being changed under it. They are all in memory meanwhile.
                std::vector<std::pair<int64_t, std::string>> rows;
                sqlite3_stmt* read = nullptr;
                sqlite3_prepare_v2(writer_.Handle(), select.c_str(), -1, &read, nullptr);
                while (read && sqlite3_step(read) == SQLITE_ROW) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
                    rows.emplace_back(sqlite3_column_int64(read, 0), text ? text : "");
                }
                sqlite3_finalize(read);
                sqlite3_stmt* write = nullptr;
                if (sqlite3_prepare_v2(writer_.Handle(), update.c_str(), -1, &write, nullptr) != SQLITE_OK) {
                    throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(writer_.Handle()));
                }
                for (const auto& [rowid, device] : rows) {
                    // An empty device stays empty instead of becoming a hash that looks like a
                    // real one; the row is still marked, so it is not read again.
                    const std::string hashed = device.empty() ? device : hash(device);
                    sqlite3_bind_text(write, 1, hashed.data(), static_cast<int>(hashed.size()),
                                      SQLITE_TRANSIENT);
                    sqlite3_bind_int64(write, 2, rowid);
                    const int rc = sqlite3_step(write);
                    // The result is kept before the reset, which makes the statement ready for the
                    // next row: SQLite refuses to bind to one that is still running.
                    sqlite3_reset(write);
                    if (rc != SQLITE_DONE) {
                        sqlite3_finalize(write);
                        throw std::runtime_error(std::string("database: ") +
                                                 sqlite3_errmsg(writer_.Handle()));
                    }
                    ++rewritten;
                }
                sqlite3_finalize(write);
            }
            writer_.Execute("COMMIT");
        } catch (...) {
            writer_.Execute("ROLLBACK");
            throw;
        }
        return rewritten;
    });
}

// Looks for reasons why writing would fail and gives the first one found, or nothing. It examines
// the file and its disk without writing, then asks the batch about its last write. A database that
// is not a shareable file has nothing here to check.
std::optional<std::string> SqliteStorage::Problem() {
    if (!shareable_) return std::nullopt;
    if (access(path_.c_str(), W_OK) != 0) return "the database file cannot be written";
    struct statvfs disk {};
    // If the file system cannot be asked, the two disk tests are skipped and not counted as a
    // problem.
    if (statvfs(path_.c_str(), &disk) == 0) {
        if ((disk.f_flag & ST_RDONLY) != 0) return "the database's file system is read-only";
        // f_bavail counts blocks open to ordinary users, without those reserved for root, in units
        // of f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes. The cast comes first, so that
        // the product is worked out in 64 bits.
        const uint64_t freeBytes = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
        if (freeBytes < kLeastFreeBytes) return "the disk holding the database is full";
    }
    if (auto error = batch_.LastError()) return "the last write failed: " + *error;
    return std::nullopt;
}

void SqliteStorage::RunWrite(const std::function<void()>& work) {
    writerThread_->Run(work);
}

void SqliteStorage::PostWrite(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
    writerThread_->Post(std::move(work), std::move(done));
}

std::unique_ptr<StorageTransaction> SqliteStorage::Begin() {
    return std::make_unique<SqliteTransaction>(*this, writer_, batch_);
}

// Takes an idle connection or opens another, so a reader does not wait for one to come back. The
// pool has no upper limit: it grows to the largest number of readings open at the same time.
std::unique_ptr<StorageTransaction> SqliteStorage::BeginReading() {
    // A second connection to a database in memory would see a different, empty one, so reading
    // falls back to a transaction on the writer, where RankingsVersion gives nothing.
    if (!shareable_) return Begin();
    std::unique_ptr<SqliteConnection> reader;
    {
        // The lock covers the pool only; opening a connection takes longer and happens after it is
        // released.
        std::lock_guard<std::mutex> guard(poolLock_);
        if (!idleReaders_.empty()) {
            reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    if (!reader) reader = std::make_unique<SqliteConnection>(path_, true);
    return std::make_unique<SqliteTransaction>(*this, std::move(reader));
}

// Fills the pool ahead of time, so that the first readings do not pay for opening. The connections
// are opened before the lock is taken, and if one fails none of them joins the pool.
void SqliteStorage::OpenReaders(int count) {
    if (!shareable_) return;
    std::vector<std::unique_ptr<SqliteConnection>> opened;
    for (int i = 0; i < count; ++i)
        opened.push_back(std::make_unique<SqliteConnection>(path_, true));
    std::lock_guard<std::mutex> guard(poolLock_);
    for (auto& reader : opened)
        idleReaders_.push_back(std::move(reader));
}

// The connection must have ended its transaction, as the destructor of SqliteTransaction sees to;
// it becomes available to any thread as soon as it is in the list.
void SqliteStorage::ReturnReader(std::unique_ptr<SqliteConnection> reader) {
    std::lock_guard<std::mutex> guard(poolLock_);
    idleReaders_.push_back(std::move(reader));
}

// Runs the full check on the writer, with no batch open. A sound database answers with one row,
// ok; anything else in the first row is a finding, so the rest need not be read.
bool SqliteStorage::CheckIntegrity() {
    return batch_.Exclusive([this] {
        sqlite3_stmt* stmt = writer_.Statement("PRAGMA integrity_check");
        bool ok = sqlite3_step(stmt) == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
        // Stops the check after its first row, so that the statement does not stay open on the
        // writer.
        sqlite3_reset(stmt);
        return ok;
    });
}

}  // namespace lm::server
