/*
 * Adds earned trophies to the current week and month, pays the prizes of periods that have ended
 * and answers GET /ranking. A ranking read first settles closed periods if this process has not
 * done so since the current week and month began, then reloads the account, builds both ranking
 * objects as text and adds the player's unreported prizes. Period starts, in seconds since the
 * epoch, key the points, the prizes and the cached lists, so they must come from PeriodStart. One
 * mutex guards the settled marks, another the cached lists.
 */
#include "server/RankingHandlers.h"

#include "server/GameServer.h"

namespace lm::server {

using nlohmann::json;

namespace {

// Days since the epoch of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so a leap day comes last; January and February count to the year
    // before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1 January 1970 has era 4 and doe 135080, so 584388 + 135080 - 719468 gives day 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* year, int64_t* month) {
    z += 719468;
    // Shifting negative values first makes the division round down, which keeps doe within
    // 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Here 0 is March and 10 and 11 are January and February, which belong to the next calendar
    // year; hence the year's correction below.
    const int64_t mp = (5 * doy + 2) / 153;
    *month = mp + (mp < 10 ? 3 : -9);
    *year = yoe + era * 400 + (*month <= 2);
}

const char* PrizeListOf(int kind) {
    return kind == 1 ? "weekly_prizes" : "monthly_prizes";
}

json RowJson(const RankingRow& row, bool withPosition) {
    json entry = {{"user", {{"id", std::to_string(row.accountId)}, {"name", row.name}}},
                  {"points", row.points}};
    if (withPosition) entry["position"] = row.position;
    return entry;
}

}  // namespace

void RankingHandlers::Register(GameServer& server) {
    server.Route("GET", "/ranking", Access::kSessionReading, [this](Call& c) { return Ranking(c); });
}

int64_t RankingHandlers::PeriodStart(int kind, int64_t now) {
    const int64_t day = ServerContext::DayOf(now);
    if (kind == 1) {
        // Day 0 gives 3, so its week starts on day -3. Adding 7 keeps days before the epoch within
        // 0..6, since C++ remainders can be negative.
        const int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;  // the epoch's first day was a Thursday
        return (day - sinceMonday) * 86400;
    }
    int64_t year = 0;
    int64_t month = 0;
    CivilFromDays(day, &year, &month);
    return DaysFromCivil(year, month, 1) * 86400;
}

int64_t RankingHandlers::PeriodEnd(int kind, int64_t now) {
    const int64_t start = PeriodStart(kind, now);
    if (kind == 1) return start + 7 * 86400;
    // The first of a month plus 32 days lands in the next month whatever its length: on the 2nd
    // after 31 days, on the 5th after 28. The end is therefore the next period's start.
    return PeriodStart(2, start + 32 * 86400);
}

void RankingHandlers::AddTrophies(ServerContext& context, StorageTransaction& tx, const Account& account,
                                  int64_t trophies) {
    // Losses and zero gains stop here, so this path never lowers a player's points.
    if (trophies <= 0) return;
    for (int kind : {1, 2}) {
        tx.AddRankingPoints(account.id, kind, PeriodStart(kind, context.Now()), account.country, trophies);
    }
}

// Prizes follow the rules in force when the period is settled, not those in force while it ran.
void RankingHandlers::SettleClosedPeriods(ServerContext& context, StorageTransaction& tx) {
    const json& rules = context.Rules()["rankings"];
    for (int kind : {1, 2}) {
        const json& table = rules[PrizeListOf(kind)];
        // The furthest position with a prize limits the rows read: prizes for 1 and for 2 to 10
        // read ten. Without position_end a prize covers its position_start alone.
        int64_t lastPosition = 0;
        for (const json& prize : table)
            lastPosition =
                std::max(lastPosition, prize.value("position_end", prize["position_start"].get<int64_t>()));
        for (int64_t start : tx.UnsettledPeriods(kind, PeriodStart(kind, context.Now()))) {
            for (const RankingRow& row : tx.RankingTop(kind, start, "", static_cast<int>(lastPosition))) {
                RankingPrize won{0, row.accountId, kind, start, row.position, 0, 0, 0};
                // Ranges may overlap and their amounts add up: with 100 coins for position 1 and 5
                // gems for 1 to 10, the first player gets both. Types other than 1 and 2 count as
                // boosters.
                for (const json& prize : table) {
                    const int64_t first = prize["position_start"].get<int64_t>();
                    const int64_t last = prize.value("position_end", first);
                    if (row.position < first || row.position > last) continue;
                    const int type = prize["prize_type"].get<int>();
                    const int64_t amount = prize["amount"].get<int64_t>();
                    (type == 1 ? won.coins : type == 2 ? won.gems : won.boosters) += amount;
                }
                // A position in a gap between the ranges gets neither a credit nor a prize record.
                if (won.coins == 0 && won.gems == 0 && won.boosters == 0) continue;
                auto winner = tx.AccountById(row.accountId);
                // The ledger reference joins kind and start, such as "1:345600" for the week from
                // Monday 5 January 1970.
                context.Credit(tx, *winner,
                               LedgerEntry{"ranking_prize", won.coins, won.gems, won.boosters,
                                           std::to_string(kind) + ":" + std::to_string(start)});
                tx.SaveRankingPrize(won);
            }
            // Reached even when nobody won, so a period without winners is closed too.
            tx.MarkPeriodSettled(kind, start);
        }
    }
}

std::string RankingHandlers::TopList(StorageTransaction& tx, int kind, int64_t start,
                                     const std::string& country) {
    // Read before the rows: if the rankings change in between, the list is filed under the older
    // version, and a reader seeing the newer one builds it again. Without a version the cache is
    // neither read nor filled.
    const auto version = tx.RankingsVersion();
    const ListKey key{kind, start, country};
    if (version) {
        std::lock_guard<std::mutex> guard(listsLock_);
        const auto found = lists_.find(key);
        if (found != lists_.end() && found->second.version == *version) return found->second.text;
    }
    // The lock is not held while the list is built, so slow reads don't block other lists; two
    // requests may build the same one.
    const int size = static_cast<int>(context_.Rules()["rankings"]["list_size"].get<int64_t>());
    json list = json::array();
    for (const RankingRow& row : tx.RankingTop(kind, start, country, size))
        list.push_back(RowJson(row, country.empty()));
    std::string text = ReplyText(list);
    if (version) {
        std::lock_guard<std::mutex> guard(listsLock_);
        if (lists_.size() > 4096) lists_.clear();  // lists of past periods and rare countries
        SharedList& shared = lists_[key];
        // Another request may have stored a newer list meanwhile, which must not be replaced by
        // this older one. Empty text marks an entry just created.
        if (shared.text.empty() || shared.version < *version) shared = SharedList{*version, text};
    }
    return text;
}

std::string RankingHandlers::RankingObject(StorageTransaction& tx, const Account& account, int kind) {
    const int64_t now = context_.Now();
    const int64_t start = PeriodStart(kind, now);
    // A player without a row in this ranking gets null instead of a rank.
    auto own = [&](const std::string& where) -> json {
        const auto row = tx.RankingRowOf(account.id, kind, start, where);
        if (!row) return nullptr;
        return json{{"rank", row->position}, {"points", row->points}};
    };
    json prizes = json::array();
    for (const json& prize : context_.Rules()["rankings"][PrizeListOf(kind)]) {
        prizes.push_back({{"position_start", prize["position_start"]},
                          {"prize_type", prize["prize_type"]},
                          {"amount", prize["amount"]}});
    }
    const json object = {{"type", 1},
                         {"subtype", kind},
                         {"start_time", start},
                         {"end_time", PeriodEnd(kind, now)},
                         {"user_ranking", own("")},
                         {"user_country_ranking", own(account.country)},
                         {"prizes", prizes}};
    // The object's own fields, then the two shared lists spliced in before its closing brace.
    std::string text = ReplyText(object);
    // Dropping the last character reopens the object; it already has fields, so the comma that
    // follows is valid.
    text.pop_back();
    text += ",\"ranking\":" + TopList(tx, kind, start, "");
    text += ",\"country_ranking\":" + TopList(tx, kind, start, account.country);
    text += '}';
    return text;
}

json RankingHandlers::Ranking(Call& call) {
    {
        // Closed periods are settled once per period and process; the storage remembers across restarts.
        std::lock_guard<std::mutex> guard(settleLock_);
        // The lock stays held through settlement, so other requests in this process wait for it
        // rather than settle the same periods.
        const int64_t now = context_.Now();
        // A kind not yet in the map reads as 0, which makes the first request of a process settle.
        // The marks are set after settlement returns, so one that throws is tried again by a later
        // request.
        if (settledBefore_[1] != PeriodStart(1, now) || settledBefore_[2] != PeriodStart(2, now)) {
            SettleClosedPeriods(context_, call.Tx());
            settledBefore_[1] = PeriodStart(1, now);
            settledBefore_[2] = PeriodStart(2, now);
        }
    }
    Account& account = call.Player();
    account = *call.Tx().AccountById(account.id);  // settlement may have paid this player
    const std::string weekly = RankingObject(call.Tx(), account, 1);
    const std::string monthly = RankingObject(call.Tx(), account, 2);
    json reply = json::object();
    json won = json::object();
    for (const RankingPrize& prize : call.Tx().UnreportedRankingPrizes(account.id)) {
        won[prize.periodKind == 1 ? "weekly" : "monthly"] = {{"coins", prize.coins},
                                                             {"gems", prize.gems},
                                                             {"boosters", prize.boosters},
                                                             {"ranking_position", prize.position}};
        call.Tx().MarkRankingPrizeReported(prize.id);
    }
    if (!won.empty()) reply["prizes"] = won;
    reply["user"] = context_.UserJson(call.Tx(), account);
    // The reply goes out as text so that the shared lists are not built up again as JSON values.
    const std::string rest = ReplyText(reply);
    // The reply's opening brace is cut off and its fields follow the rankings; "user" is set in
    // every case, so the comma always has a field after it.
    call.rawBody = "{\"rankings\":[" + weekly + "," + monthly + "]," + rest.substr(1);
    call.contentType = "application/json";
    return json::object();
}

}  // namespace lm::server
