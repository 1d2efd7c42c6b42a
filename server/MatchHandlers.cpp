/*
 * Runs matches and challenges from issue to payout. NewMatch saves a pending match with its seed
 * and rival; PostInputs may attach the recorded inputs; PostScore checks the signed score and
 * settles it as a normal match or as one side of a challenge. A challenge is settled when its
 * second score arrives. Storage is reached through the call's transaction, and the player's
 * account is changed in place, so the order of payments, saves and reloads matters. Rival scores
 * prepared after a match is issued are used again when a score comes without inputs.
 */
#include "server/MatchHandlers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

#include "common/Signatures.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"
#include "server/ApiError.h"
#include "server/GameServer.h"
#include "server/MatchReferee.h"
#include "server/RankingHandlers.h"

namespace lm::server {

using nlohmann::json;

namespace {

constexpr int64_t kInt32Max = 2147483647;
constexpr int64_t kInt32Min = -2147483647 - 1;
constexpr int64_t kChallengeListDays = 14;

// Looks at characters, not structure: an empty text passes, and so does one with empty places
// between commas.
bool IsBoosterList(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ','; });
}

// Counts places, not distinct boosters: "3,3,7" gives 3. The empty text needs its own case,
// because no commas would otherwise count as one entry.
int64_t CountEntries(const std::string& list) {
    if (list.empty()) return 0;
    return static_cast<int64_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

// The id is sent even when the account cannot be found; the name is then empty.
json UserRef(const std::optional<Account>& account, int64_t id) {
    return json{{"id", std::to_string(id)}, {"name", account ? account->name : std::string()}};
}

// Null tells the client that this side has not played yet.
json MatchRef(const std::optional<int64_t>& points, int64_t seed) {
    if (!points) return nullptr;
    return json{{"points", *points}, {"seed", seed}};
}

}  // namespace

// GET /match saves a pending match, so it is registered with kSession like the POST routes; the
// two lists, which just read, use kSessionReading. The handlers hold this, so the object must
// outlive the server's use of them.
void MatchHandlers::Register(GameServer& server) {
    server.Route("GET", "/match", Access::kSession, [this](Call& c) { return NewMatch(c); });
    server.Route("POST", "/match", Access::kSession, [this](Call& c) { return PostScore(c); });
    server.Route("POST", "/match/inputs", Access::kSession, [this](Call& c) { return PostInputs(c); });
    server.Route("GET", "/match/challenge", Access::kSessionReading,
                 [this](Call& c) { return ListChallenges(c); });
    server.Route("POST", "/match/challenge", Access::kSession, [this](Call& c) { return NewChallenge(c); });
    server.Route("GET", "/match/challenge/rematch", Access::kSessionReading,
                 [this](Call& c) { return ListRematches(c); });
    server.Route("POST", "/match/challenge/seen", Access::kSession, [this](Call& c) { return MarkSeen(c); });
}

json MatchHandlers::NewMatch(Call& call) {
    Account& account = call.Player();
    const GameRules& rules = context_.Rules();
    const int cards = static_cast<int>(call.fields.Integer("cards", 1, 3));
    const int casino = static_cast<int>(call.fields.Integer("casino_id", 1, rules.CasinoCount()));
    const auto config = rules.Match(casino, cards);
    if (!config)
        throw ApiError(status::kInvalid, "cards_not_offered", "this casino does not offer that many cards");
    const auto unlocked = call.Tx().UnlockedCasinos(account.id);
    // Casino 1 is open to everyone and needs no unlock record.
    if (casino != 1 && std::find(unlocked.begin(), unlocked.end(), casino) == unlocked.end()) {
        throw ApiError(status::kConflict, "casino_locked", "this casino is not unlocked yet");
    }
    // Checks the balance but takes nothing: the entry is charged in ScoreNormal, once the score is
    // in.
    if (account.coins < config->coinsToPlay) {
        throw ApiError(status::kNotEnough, "not_enough_coins", "not enough coins to play here");
    }
    CheckMatchesPerHour(call);
    PendingMatch match;
    match.accountId = account.id;
    match.casino = casino;
    match.cards = cards;
    match.seed = context_.RandomBetween(1, kInt32Max);
    match.rivalName = context_.RivalName();
    match.rivalPoints = context_.RivalPoints(config->rivalMedian, config->rivalSpread);
    match.issuedAt = context_.Now();
    // The id must be set before the match is copied into the hook below, which outlives this local
    // variable.
    match.id = call.Tx().SavePendingMatch(match);
    call.afterCommit = [this, match] { rivalScores_.Prepare(match); };
    return json{{"user", match.rivalName}, {"points", match.rivalPoints}, {"seed", match.seed}};
}

// Reads the form, checks its signature and then applies the rules of play. The signature is built
// from the values the client sent, so fields are parsed but not corrected before it is checked.
// Card count and score limits come after it, which is why their first ranges are so wide.
MatchHandlers::Score MatchHandlers::ReadSignedScore(Call& call) {
    const RequestFields& f = call.fields;
    Score score;
    score.points = f.Integer("points", kInt32Min, kInt32Max);
    score.seed = f.Integer("seed", kInt32Min, kInt32Max);
    score.result = f.Text("result", 1);
    if (score.result != "0" && score.result != "1" && score.result != "2") {
        throw ApiError(status::kInvalid, "invalid_result", "the result is \"1\", \"0\" or \"2\"");
    }
    score.casino = static_cast<int>(f.Integer("casino_id", 0, 1000));
    score.cards = static_cast<int>(f.Integer("cards", 0, 1000));
    // Kept within 32 bits so that the cast for the signature below loses nothing.
    const int64_t timestamp = f.Integer("timestamp", kInt32Min, kInt32Max);
    const std::string boostersUsed = f.OptionalText("boosters_used", 512).value_or("");
    if (!IsBoosterList(boostersUsed)) {
        throw ApiError(status::kInvalid, "invalid_boosters",
                       "boosters_used is a comma-separated list of numbers");
    }
    const auto challenge = f.OptionalText("challenge_id", 32);
    const int64_t videos = f.OptionalInteger("videos_watched", 0, 1000).value_or(0);
    const int64_t notUsed = f.OptionalInteger("number_boosters_not_used", 0, 1000).value_or(0);
    const std::string signature = f.Text("signature", 64);
    if (challenge) {
        const auto id = RequestFields::ParseInteger(*challenge);
        // Zero must be refused here, since PostScore reads a challenge id of 0 as a normal match.
        if (!id || *id <= 0)
            throw ApiError(status::kInvalid, "invalid_challenge", "challenge_id is not a challenge");
        score.challengeId = *id;
    }
    score.boostersSpent = CountEntries(boostersUsed);

    ScoreSignatureFields signed_;
    signed_.accountId = std::to_string(call.Player().id);
    signed_.timestamp = static_cast<int32_t>(timestamp);
    signed_.points = score.points;
    signed_.seed = score.seed;
    signed_.result = score.result;
    signed_.casino = score.casino;
    signed_.cards = score.cards;
    signed_.boostersUsed = boostersUsed;
    // Signed as the text that was sent, not as the parsed number, so that both sides hash the same
    // characters.
    signed_.challengeId = challenge.value_or("");
    signed_.videosWatched = videos;
    signed_.boostersNotUsed = notUsed;
    context_.CheckSignature(
        call.Tx(), call.Player(), timestamp,
        [&signed_](const std::string& secret) { return ScoreSignatureInput(signed_, secret); }, signature);
    if (score.cards < 1 || score.cards > 3) {
        throw ApiError(status::kInvalid, "invalid_cards", "a match is played on one to three cards");
    }
    // The limit grows with the cards: at 1000 points per card, three cards allow 3000 and refuse
    // 3001. The card count has to be checked first.
    const int64_t ceiling = context_.Rules()["match"]["max_points_per_card"].get<int64_t>() * score.cards;
    if (score.points < 0 || score.points > ceiling) {
        throw ApiError(status::kInvalid, "impossible_score",
                       "no match on that many cards can yield this score");
    }
    return score;
}

json MatchHandlers::PostScore(Call& call) {
    const Score score = ReadSignedScore(call);
    json reply = score.challengeId != 0 ? ScoreChallenge(call, score) : ScoreNormal(call, score);
    // Added last so that it shows the balances after settling. A refused score comes back as an
    // ordinary return value, so its reply carries the user too.
    reply["user"] = context_.UserJson(call.Tx(), call.Player());
    return reply;
}

// The accepted seed may thus differ from match.seed, so ScoreNormal compares the inputs' seed with
// the score's own seed and not with the match's.
bool MatchHandlers::SeedAccepted(const PendingMatch& match, int64_t seed) const {
    if (seed == match.seed) return true;
    // A new player's first matches are dealt from seeds built into the client.
    const json& schedule = context_.Rules()["match"]["client_seed_schedule"];
    return std::any_of(schedule.begin(), schedule.end(),
                       [seed](const json& s) { return s.get<int64_t>() == seed; });
}

void MatchHandlers::CheckMatchesPerHour(Call& call) {
    const int64_t limit = context_.Rules()["match"].value("matches_per_hour", int64_t{0});
    // A missing or zero limit switches the check off.
    if (limit <= 0) return;
    // Counts the last 3600 seconds. Callers check before they save the new match, so with a limit
    // of 30 the thirtieth passes and the thirty-first is refused.
    if (call.Tx().MatchesIssuedSince(call.Player().id, context_.Now() - 3600) >= limit) {
        throw ApiError(status::kTooMany, "too_many_matches",
                       "no more matches this hour; " + std::to_string(limit) + " is the most");
    }
}

// Throws instead of giving a refused verdict. ScoreNormal calls it before any ledger entry, so a
// score that fails here does not reach the charge for the entry or the closing of the match.
void MatchHandlers::CheckPlausible(const PendingMatch& match, int64_t points) const {
    const json& rules = context_.Rules()["match"];
    // No match is over before its clock has run: a score that comes sooner was not played for.
    const int64_t least = rules.value("least_seconds_to_score", int64_t{0});
    if (context_.Now() - match.issuedAt < least) {
        throw ApiError(status::kConflict, "match_too_short", "this match cannot have been played yet");
    }
    // A player beats the rival's target by some way, not by any amount.
    const int64_t multiple = rules.value("plausible_rival_multiple", int64_t{0});
    const int64_t perCard = rules.value("plausible_points_per_card", int64_t{0});
    // With a multiple of 3, 500 points per card, a rival at 400 and two cards, the limit is 3 *
    // 400 + 500 * 2 = 2200: 2200 passes and 2201 does not. A multiple of zero switches this off.
    if (multiple > 0 && points > multiple * match.rivalPoints + perCard * match.cards) {
        throw ApiError(status::kInvalid, "implausible_score", "this score is out of reach of this match");
    }
}

void MatchHandlers::SpendBoosters(Call& call, int64_t count, const std::string& reference) {
    // The count comes from the client's list, so it is capped at what the account holds: five
    // claimed with three left spends three, and with none left no entry is written.
    const int64_t spent = std::min(count, call.Player().boosterUses);
    if (spent > 0)
        context_.Credit(call.Tx(), call.Player(), LedgerEntry{"match_boosters", 0, 0, -spent, reference});
}

int64_t MatchHandlers::CountedMatches(const Account& account) const {
    // Past the rule's matches the player is counted as seasoned for good.
    const int64_t covered = context_.Rules()["match"]["new_player_matches"].get<int64_t>();
    // With a rule of 5 matches, 4 scored gives 4, while 5 gives the largest integer, beyond any
    // limit it is compared with.
    return account.matchesScored < covered ? account.matchesScored : std::numeric_limits<int64_t>::max();
}

// Finds the open normal match and checks that the request belongs to it. ScoreNormal and
// PostInputs both go through here, so inputs and score are held to the same casino, cards, seed
// and lifetime.
PendingMatch MatchHandlers::OpenMatchFor(Call& call, int casino, int cards, int64_t seed) {
    const json& rules = context_.Rules()["match"];
    // Challenge id 0 asks for the normal match; matches made by NewChallenge carry their
    // challenge's id.
    const auto pending = call.Tx().PendingMatchOf(call.Player().id, 0);
    // A match exactly as old as its lifetime can still be scored.
    if (!pending || context_.Now() - pending->issuedAt > rules["lifetime_seconds"].get<int64_t>()) {
        throw ApiError(status::kConflict, "no_pending_match", "there is no open match to score");
    }
    if (pending->casino != casino || pending->cards != cards) {
        throw ApiError(status::kConflict, "wrong_match",
                       "the casino or card count differs from the open match");
    }
    if (!SeedAccepted(*pending, seed)) {
        throw ApiError(status::kConflict, "wrong_seed", "this seed is not the open match's");
    }
    return *pending;
}

// Settles a normal match: find it, reach a verdict, move the coins, then either refuse or update
// wins, trophies and milestones. The verdict's result decides the payments, not the one the client
// claimed.
json MatchHandlers::ScoreNormal(Call& call, const Score& score) {
    Account& account = call.Player();
    const PendingMatch pending = OpenMatchFor(call, score.casino, score.cards, score.seed);
    CheckPlausible(pending, score.points);
    // NewMatch saved the match after finding this configuration; reading it without a test relies
    // on the rules still offering that casino and card count.
    const MatchConfig config = *context_.Rules().Match(pending.casino, pending.cards);
    // Taken before matchesScored goes up below, so the verdict sees the count as it stood when the
    // match was played.
    const int64_t counted = CountedMatches(account);
    MatchVerdict verdict;
    if (!pending.inputs.empty()) {
        // Inputs recorded on another seed say nothing about this score, so it is refused without a
        // replay.
        verdict = pending.inputsSeed == score.seed
                      ? MatchReferee::Replayed(pending, score.points, counted)
                      : MatchVerdict{true, true, "the inputs were played on another seed"};
    } else {
        // Without inputs the verdict rests on the claimed score and result and on the rival scores
        // prepared when the match was issued.
        verdict =
            MatchReferee::Unverified(pending, score.points, score.result, counted, rivalScores_.Of(pending));
        // Where the rules demand inputs, this overrides whatever verdict was reached above.
        if (!context_.Rules()["match"]["accept_unverified_scores"].get<bool>()) {
            verdict.refused = true;
            verdict.reason = "the score came without the match's inputs";
        }
    }
    const std::string reference = std::to_string(pending.id);
    const std::string& result = verdict.outcome.resultado;
    // A refused score is a lost match that earns nothing: the entry is kept, no prize, trophies or place.
    if (result == "1" && !verdict.refused) {
        context_.Credit(call.Tx(), account, LedgerEntry{"match_prize", config.coinsPrize, 0, 0, reference});
    }
    // The entry is charged here and not at the start. With an entry of 100 and a prize of 250, a
    // "1" nets 150, a "0" costs 100 and a "2" moves nothing; a refused score costs 100 whatever
    // its result.
    if (result != "2" || verdict.refused) {
        context_.Credit(call.Tx(), account, LedgerEntry{"match_entry", -config.coinsToPlay, 0, 0, reference});
    }
    // Comes before the refusal returns, so boosters used in a refused match are spent as well.
    SpendBoosters(call, score.boostersSpent, reference);
    if (verdict.refused) return RefuseScore(call, pending, score, verdict.reason);

    json reply = json::object();
    // The verdict decides whether this match uses up one of the new player's matches that
    // CountedMatches looks at.
    if (verdict.outcome.cuentaJugadorNuevo) ++account.matchesScored;
    if (result == "1") {
        ++account.matchesWon;
        RankingHandlers::AddTrophies(context_, call.Tx(), account, config.pointsPrize);
        for (const json& milestone : context_.Rules()["milestones"]) {
            // Compared for equality with the count just raised, so a milestone at 10 wins pays on
            // the tenth and not on the eleventh. If two milestones share a number, both pay and
            // the reply shows the later one.
            if (milestone["wins"].get<int64_t>() != account.matchesWon) continue;
            const Reward reward{milestone["reward_type"].get<int>(),
                                milestone["reward_amount"].get<int64_t>()};
            context_.Pay(call.Tx(), account, reward, "milestone",
                         std::to_string(milestone["id"].get<int64_t>()));
            reply["milestone"] = {{"milestone_id", milestone["id"]},
                                  {"reward_type", reward.type},
                                  {"reward_amount", reward.amount}};
        }
    }
    // The counters raised above live just in the account object until this save, so it has to
    // follow them.
    call.Tx().SaveAccountState(account);
    call.Tx().CloseMatch(pending.id, score.points, result, context_.Now());
    reply["result"] = result;
    reply["rival_points"] = verdict.outcome.puntosRival;
    reply["verified"] = verdict.replayed;
    return reply;
}

// Closes the match as refused and returns the error as a body with the status set by hand.
// Throwing would leave PostScore before it adds the user, whose coins and boosters have already
// been charged.
json MatchHandlers::RefuseScore(Call& call, const PendingMatch& match, const Score& score,
                                const std::string& reason) {
    // Kept with the match's ledger: why this score earned nothing.
    constexpr size_t kMaxReason = 240;
    // The note keeps at most 240 characters of the reason, while the reply gives it in full.
    context_.Note(call.Tx(), call.Player(), "match_refused",
                  std::to_string(match.id) + ": " + reason.substr(0, kMaxReason));
    call.Tx().CloseMatch(match.id, score.points, "refused", context_.Now());
    call.status = status::kConflict;
    return ApiError(status::kConflict, "score_refused", "the score does not count: " + reason).Body();
}

// Stores the recorded play of the open match so that ScoreNormal can replay it later. Nothing is
// judged here beyond whether the set-up fits the account and the texts can be read.
json MatchHandlers::PostInputs(Call& call) {
    const json& rules = context_.Rules()["match"];
    if (!rules["verify_matches"].get<bool>()) {
        throw ApiError(status::kNotFound, "not_verifying", "this server does not verify matches");
    }
    const RequestFields& f = call.fields;
    // The list's own cap comes first: a huge list is refused before anything else is read.
    const std::string inputs = f.Text("inputs", std::numeric_limits<size_t>::max());
    // The field reader is given no real limit above, so an oversized list gets this answer and its
    // own status.
    if (inputs.size() > partida::kMaxTextoRegistro) {
        throw ApiError(status::kTooLarge, "too_many_inputs", "the input list is larger than any match makes");
    }
    const int64_t seed = f.Integer("seed", kInt32Min, kInt32Max);
    const int casino = static_cast<int>(f.Integer("casino_id", 0, 1000));
    const int cards = static_cast<int>(f.Integer("cards", 0, 1000));
    const std::string setup = f.Text("setup", 256);
    const int64_t timestamp = f.Integer("timestamp", kInt32Min, kInt32Max);
    const std::string signature = f.Text("signature", 64);
    const std::string accountId = std::to_string(call.Player().id);
    // Set-up and inputs are signed as the raw texts, before either is decoded.
    context_.CheckSignature(
        call.Tx(), call.Player(), timestamp,
        [&](const std::string& secret) {
            return MatchInputsSignatureInput(accountId, static_cast<int32_t>(timestamp), seed, casino, cards,
                                             setup, inputs, secret);
        },
        signature);
    const PendingMatch pending = OpenMatchFor(call, casino, cards, seed);
    // Inputs are accepted once per match, so a stored recording cannot be swapped for another.
    // ScoreNormal uses the same test for emptiness to tell whether any were sent.
    if (!pending.inputs.empty()) {
        throw ApiError(status::kConflict, "inputs_already_sent", "this match's inputs were already sent");
    }
    partida::Configuracion declared;
    std::string why;
    if (!partida::LeeDeclaracion(setup, declared, &why)) {
        throw ApiError(status::kInvalid, "invalid_setup", "the set-up cannot be read: " + why);
    }
    CheckDeclaredSetup(call, declared);
    std::vector<partida::Entrada> entradas;
    // Decoding proves that the list is readable and gives the count for the reply; what is stored
    // is the text itself.
    if (!partida::DecodificaEntradasTexto(inputs, entradas, &why)) {
        throw ApiError(status::kInvalid, "invalid_inputs", "the input list cannot be read: " + why);
    }
    // The seed is stored too, because ScoreNormal needs it to tell whether the score belongs to
    // these inputs.
    call.Tx().SaveMatchInputs(pending.id, seed, setup, inputs);
    return json{{"ok", true}, {"inputs", entradas.size()}};
}

// Compares the declared set-up with the account's records. Declaring less than the account holds
// is accepted; declaring more is refused.
void MatchHandlers::CheckDeclaredSetup(Call& call, const partida::Configuracion& declared) {
    const Account& account = call.Player();
    // Games played count the matches started, so they never pass the matches this server handed out.
    const int64_t issued = call.Tx().MatchesIssuedSince(account.id, 0);
    const int64_t played = call.Tx().PlayedMatches(account.id);
    // Throws, so the first mismatch ends the check.
    auto refuse = [](const std::string& what) {
        throw ApiError(status::kInvalid, "setup_not_held", "the set-up does not match the account: " + what);
    };
    if (declared.partidasJugadas > issued) refuse("more games played than the server has seen");
    if (declared.primeraPartida && played > 0) refuse("the guided first match was already played");
    if (declared.usosBooster > account.boosterUses) refuse("more booster uses than the account holds");
    // Indexed by booster id from 1 to 9, with index 0 unused. A booster without a stock record
    // stays at zero, so declaring even one of it is refused.
    std::array<int64_t, 10> held{};
    for (const BoosterStock& b : call.Tx().Boosters(account.id))
        if (b.id >= 1 && b.id <= 9) held[static_cast<size_t>(b.id)] = b.uses;
    for (size_t k = 1; k < held.size(); ++k)
        if (declared.stockBoosters[k] > held[k])
            refuse("more of booster " + std::to_string(k) + " than held");
}

// Records one side's score. The challenger plays first and the challenged second; the second score
// settles the challenge.
json MatchHandlers::ScoreChallenge(Call& call, const Score& score) {
    Account& account = call.Player();
    auto challenge = call.Tx().ChallengeById(score.challengeId);
    // A player who is on neither side gets the same answer as for a challenge that does not exist.
    if (!challenge || (challenge->challengerId != account.id && challenge->challengedId != account.id)) {
        throw ApiError(status::kNotFound, "no_such_challenge", "no such challenge for this player");
    }
    const bool challenger = challenge->challengerId == account.id;
    if (challenger ? challenge->challengerPoints.has_value() : challenge->challengedPoints.has_value()) {
        throw ApiError(status::kConflict, "already_played", "this side of the challenge was already played");
    }
    // This order guarantees that both scores are present when the challenged side reaches
    // SettleChallenge.
    if (!challenger && !challenge->challengerPoints) {
        throw ApiError(status::kConflict, "challenger_first", "the challenger has not played yet");
    }
    // Compared with the challenge's seed alone: the seeds of the client's schedule, which
    // SeedAccepted allows, do not count here.
    if (score.seed != challenge->seed || score.cards != 1) {
        throw ApiError(status::kConflict, "wrong_seed", "a challenge is played on its own seed and one card");
    }
    const std::string reference = std::to_string(challenge->id);
    // A negative reward takes the stake. Each side pays it when its score comes in, not when the
    // challenge is made.
    context_.Pay(call.Tx(), account, Reward{challenge->rewardType, -challenge->costAmount}, "challenge_stake",
                 reference);
    if (challenger) {
        // NewChallenge saves a pending match for the challenger, so this one is looked up by
        // challenge id, checked and closed.
        const auto pending = call.Tx().PendingMatchOf(account.id, challenge->id);
        if (pending) CheckPlausible(*pending, score.points);
        if (pending) call.Tx().CloseMatch(pending->id, score.points, score.result, context_.Now());
        challenge->challengerPoints = score.points;
    } else {
        challenge->challengedPoints = score.points;
        SettleChallenge(call.Tx(), *challenge);
        // SettleChallenge pays through account objects of its own, which leaves this one stale.
        // The reload must come before SpendBoosters and before PostScore reports the balances.
        account = *call.Tx().AccountById(account.id);  // settlement may have paid this player
    }
    SpendBoosters(call, score.boostersSpent, reference);
    call.Tx().SaveChallenge(*challenge);
    return json::object();
}

// Needs both scores set. With a stake of 50 each, a tie gives 50 back to both; otherwise the
// winner gets 100, a gain of 50, and the loser's stake stays paid.
void MatchHandlers::SettleChallenge(StorageTransaction& tx, Challenge& challenge) {
    auto challenger = tx.AccountById(challenge.challengerId);
    auto challenged = tx.AccountById(challenge.challengedId);
    const std::string reference = std::to_string(challenge.id);
    if (*challenge.challengerPoints == *challenge.challengedPoints) {
        context_.Pay(tx, *challenger, Reward{challenge.rewardType, challenge.costAmount}, "challenge_refund",
                     reference);
        context_.Pay(tx, *challenged, Reward{challenge.rewardType, challenge.costAmount}, "challenge_refund",
                     reference);
        return;
    }
    Account& winner = *challenge.challengerPoints > *challenge.challengedPoints ? *challenger : *challenged;
    context_.Pay(tx, winner, Reward{challenge.rewardType, challenge.rewardAmount}, "challenge_prize",
                 reference);
}

// Creates the challenge and the challenger's pending match on the same seed. The stake is checked
// here but not taken.
json MatchHandlers::NewChallenge(Call& call) {
    Account& account = call.Player();
    const int64_t targetId = call.fields.Integer("user_to_challenge_id", 1, INT64_MAX);
    const int64_t prizeId = call.fields.Integer("challenge_prize_id", 1, INT64_MAX);
    const json* prize = context_.Rules().FindById("challenge_prizes", prizeId);
    if (!prize) throw ApiError(status::kInvalid, "unknown_prize", "no such challenge prize");
    const auto target = call.Tx().AccountById(targetId);
    if (!target || target->id == account.id) {
        throw ApiError(status::kNotFound, "unknown_player", "no such player to challenge");
    }
    for (const Challenge& open : call.Tx().ChallengesOf(account.id, 0)) {
        // Blocks a second challenge to the same player until that player has scored. A challenge
        // in the other direction does not count.
        if (open.challengerId == account.id && open.challengedId == targetId && !open.challengedPoints) {
            throw ApiError(status::kConflict, "already_challenged",
                           "a challenge to this player is still open");
        }
    }
    Challenge challenge;
    challenge.challengerId = account.id;
    challenge.challengedId = target->id;
    challenge.prizeId = prizeId;
    challenge.rewardType = (*prize)["reward_type"].get<int>();
    challenge.costAmount = (*prize)["cost_amount"].get<int64_t>();
    // Both stakes together, which is what lets the winner's prize be covered by what the two sides
    // paid.
    challenge.rewardAmount = 2 * challenge.costAmount;
    challenge.seed = context_.RandomBetween(1, kInt32Max);
    challenge.createdAt = context_.Now();
    // Type 1 is paid in coins, type 2 in gems and any other type in booster uses.
    const int64_t balance = challenge.rewardType == 1   ? account.coins
                            : challenge.rewardType == 2 ? account.gems
                                                        : account.boosterUses;
    if (balance < challenge.costAmount) {
        throw ApiError(status::kNotEnough, challenge.rewardType == 2 ? "not_enough_gems" : "not_enough_coins",
                       "not enough to stake this challenge");
    }
    CheckMatchesPerHour(call);
    // Must come before the pending match is filled in, since that match carries the new id.
    challenge.id = call.Tx().CreateChallenge(challenge);
    const json& rival = context_.Rules()["match"]["challenge_casino_rival"];
    PendingMatch match;
    match.accountId = account.id;
    match.casino = 1;
    // One card, as ScoreChallenge demands of both sides.
    match.cards = 1;
    match.seed = challenge.seed;
    match.rivalName = target->name;
    // A drawn score shown under the target's name. It feeds the plausibility limit, but the winner
    // is decided by the two players' real scores.
    match.rivalPoints =
        context_.RivalPoints(rival["rival_median"].get<int64_t>(), rival["rival_spread"].get<int64_t>());
    match.challengeId = challenge.id;
    match.issuedAt = context_.Now();
    call.Tx().SavePendingMatch(match);
    return json{{"challenge_id", std::to_string(challenge.id)},
                {"match", {{"user", match.rivalName}, {"points", match.rivalPoints}, {"seed", match.seed}}}};
}

// Shapes a challenge for one viewer, whose side decides which seen flag is shown. Ids, amounts and
// the flag are sent as text, while points and seed stay numbers.
json MatchHandlers::ChallengeJson(StorageTransaction& tx, const Challenge& c, int64_t viewer) {
    const bool seen = viewer == c.challengerId ? c.challengerSeen : c.challengedSeen;
    return json{{"id", std::to_string(c.id)},
                {"challenger_user", UserRef(tx.AccountById(c.challengerId), c.challengerId)},
                {"challenged_user", UserRef(tx.AccountById(c.challengedId), c.challengedId)},
                {"challenger_match", MatchRef(c.challengerPoints, c.seed)},
                {"challenged_match", MatchRef(c.challengedPoints, c.seed)},
                {"result_seen", seen ? "true" : "false"},
                {"reward_type", std::to_string(c.rewardType)},
                {"reward_amount", std::to_string(c.rewardAmount)}};
}

json MatchHandlers::ListChallenges(Call& call) {
    const int64_t me = call.Player().id;
    json made = json::array();
    json received = json::array();
    // Fourteen days back, 14 * 86400 = 1209600 seconds.
    const int64_t since = context_.Now() - kChallengeListDays * 86400;
    for (const Challenge& c : call.Tx().ChallengesOf(me, since)) {
        // A challenge the player made is listed even before anyone has played it, and stays until
        // marked as seen or too old.
        if (c.challengerId == me && !c.challengerSeen) made.push_back(ChallengeJson(call.Tx(), c, me));
        // A received one appears once the challenger has a score, because ScoreChallenge would
        // turn the player away before that.
        if (c.challengedId == me && !c.challengedSeen && c.challengerPoints) {
            received.push_back(ChallengeJson(call.Tx(), c, me));
        }
    }
    return json{{"challenged_users", made}, {"challenged_by_users", received}};
}

// Lists finished challenges with the opponent's current ranking points, whether or not they were
// seen.
json MatchHandlers::ListRematches(Call& call) {
    const int64_t me = call.Player().id;
    json made = json::array();
    json received = json::array();
    json ranking = json::array();
    std::set<int64_t> listed;
    const int64_t week = RankingHandlers::PeriodStart(1, context_.Now());
    const int64_t since = context_.Now() - kChallengeListDays * 86400;
    for (const Challenge& c : call.Tx().ChallengesOf(me, since)) {
        if (!c.challengerPoints || !c.challengedPoints) continue;
        const int64_t other = c.challengerId == me ? c.challengedId : c.challengerId;
        const int64_t points = call.Tx().RankingPoints(other, 1, week);
        json entry = ChallengeJson(call.Tx(), c, me);
        entry["points"] = points;
        (c.challengerId == me ? made : received).push_back(entry);
        // Insert succeeds for an opponent's first appearance, so three challenges with one player
        // give three entries but a single ranking row.
        if (listed.insert(other).second) {
            ranking.push_back({{"user", {{"id", std::to_string(other)}}}, {"points", points}});
        }
    }
    return json{{"challenged_users", made}, {"challenged_by_users", received}, {"users_ranking", ranking}};
}

json MatchHandlers::MarkSeen(Call& call) {
    const int64_t me = call.Player().id;
    const int64_t id = call.fields.Integer("challenge_id", 1, INT64_MAX);
    auto challenge = call.Tx().ChallengeById(id);
    if (!challenge || (challenge->challengerId != me && challenge->challengedId != me)) {
        throw ApiError(status::kNotFound, "no_such_challenge", "no such challenge for this player");
    }
    // An unfinished challenge cannot be marked, since ListChallenges would then drop it before its
    // result was known.
    if (!challenge->challengerPoints || !challenge->challengedPoints) {
        throw ApiError(status::kConflict, "not_finished", "the challenge has no result yet");
    }
    (challenge->challengerId == me ? challenge->challengerSeen : challenge->challengedSeen) = true;
    // Just the caller's own flag has changed, so the other side still sees the result; marking
    // twice has no further effect.
    call.Tx().SaveChallenge(*challenge);
    return json{{"ok", true}};
}

}  // namespace lm::server
