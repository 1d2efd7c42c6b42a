/*
 * Serves the social part of the game: friendships, friend codes with invitation prizes, friends'
 * points and presents. Register ties the routes to the private handlers, and a handler works on
 * its Call, which carries the signed-in player, the request's fields and the storage transaction.
 * The handlers' own checks throw ApiError before a friendship, present or payment is written.
 * Friendship comes first in the flow: SendPresent needs it, and CollectPresent then pays what
 * SendPresent stored. UseFriendCode likewise records the invitations that CollectInvitationPrize
 * counts.
 */
#include "server/SocialHandlers.h"

#include <algorithm>
#include <cctype>

#include "server/ApiError.h"
#include "server/GameServer.h"
#include "server/RankingHandlers.h"

namespace lm::server {

using nlohmann::json;

namespace {

// A rolling window of 7 * 86400 = 604800 seconds back from now, not calendar days.
constexpr int64_t kPresentListDays = 7;
constexpr size_t kMaxSocialIds = 5000;

// The id goes out as decimal text, so a client that keeps numbers as doubles does not round ids
// above 2^53.
json UserRef(int64_t id) {
    return json{{"id", std::to_string(id)}};
}

}  // namespace

// The lambdas keep this pointer, so the handlers object must live as long as the server can still
// call its routes. The GET routes ask for kSessionReading; a handler that writes must stay on
// kSession.
void SocialHandlers::Register(GameServer& server) {
    server.Route("GET", "/social/friends", Access::kSessionReading, [this](Call& c) { return Friends(c); });
    server.Route("POST", "/social/friends", Access::kSession, [this](Call& c) { return AddFriend(c); });
    server.Route("POST", "/social/ranking", Access::kSession, [this](Call& c) { return SocialRanking(c); });
    server.Route("POST", "/social/invitations/use-code", Access::kSession,
                 [this](Call& c) { return UseFriendCode(c); });
    server.Route("GET", "/social/invitations/prizes", Access::kSessionReading,
                 [this](Call& c) { return InvitationPrizes(c); });
    server.Route("POST", "/social/invitations/prizes/collect", Access::kSession,
                 [this](Call& c) { return CollectInvitationPrize(c); });
    server.Route("GET", "/social/presents", Access::kSessionReading, [this](Call& c) { return Presents(c); });
    server.Route("POST", "/social/presents", Access::kSession, [this](Call& c) { return SendPresent(c); });
    server.Route("POST", "/social/presents/collect", Access::kSession,
                 [this](Call& c) { return CollectPresent(c); });
}

// The 1 names the same kind of ranking period in both calls and must be changed in both together,
// or points of one kind would be looked up under the start of another.
int64_t SocialHandlers::WeeklyPoints(StorageTransaction& tx, int64_t accountId) {
    return tx.RankingPoints(accountId, 1, RankingHandlers::PeriodStart(1, context_.Now()));
}

json SocialHandlers::Friends(Call& call) {
    json list = json::array();
    // The points are looked up once per friend, so the cost of this reply grows with the length of
    // the friends list.
    for (const Account& friendAccount : call.Tx().FriendsOf(call.Player().id)) {
        list.push_back({{"user", {{"id", std::to_string(friendAccount.id)}, {"name", friendAccount.name}}},
                        {"points", WeeklyPoints(call.Tx(), friendAccount.id)}});
    }
    return list;
}

json SocialHandlers::AddFriend(Call& call) {
    const int64_t friendId = call.fields.Integer("friend_user_id", 1, INT64_MAX);
    // The player's own id gets the same answer as an id that does not exist. The other player is
    // not asked: the friendship is stored at once.
    if (friendId == call.Player().id || !call.Tx().AccountById(friendId)) {
        throw ApiError(status::kNotFound, "unknown_player", "no such player to add");
    }
    call.Tx().AddFriendship(call.Player().id, friendId, context_.Now());
    return json{{"ok", true}};
}

json SocialHandlers::SocialRanking(Call& call) {
    const json body = json::parse(call.request.body);
    if (!body.is_object() || !body.contains("facebook_ids") || !body["facebook_ids"].is_array()) {
        throw ApiError(status::kInvalid, "invalid_body", "the body is {\"facebook_ids\": [ ... ]}");
    }
    const json& ids = body["facebook_ids"];
    // Checked before the loop, so an oversized list costs neither the copying nor the account
    // lookup. Exactly 5000 ids still pass.
    if (ids.size() > kMaxSocialIds) throw ApiError(status::kInvalid, "too_many_ids", "too many social ids");
    std::vector<std::string> wanted;
    for (const json& id : ids) {
        std::string text;
        // A whole number and its text form end up the same: 123 and "123" both become 123. A
        // number with a fraction part, such as 12.0, is refused.
        if (id.is_number_integer()) {
            text = id.dump();
        } else if (id.is_string()) {
            text = id.get<std::string>();
        } else {
            throw ApiError(status::kInvalid, "invalid_id", "social ids are numbers or texts");
        }
        // The limit is 64 bytes, not characters. One bad id refuses the whole request rather than
        // being left out of the reply.
        if (text.empty() || text.size() > 64 || !RequestFields::IsCleanText(text)) {
            throw ApiError(status::kInvalid, "invalid_id", "a social id is not valid");
        }
        wanted.push_back(text);
    }
    json list = json::array();
    // The reply follows the accounts found, not the ids asked for, so each entry repeats its
    // facebook_id for the client to match by; it cannot rely on position.
    for (const Account& account : call.Tx().AccountsByFacebookIds(wanted)) {
        list.push_back({{"facebook_id", account.facebookId},
                        {"points", WeeklyPoints(call.Tx(), account.id)},
                        {"user", {{"id", std::to_string(account.id)}, {"name", account.name}}}});
    }
    return list;
}

json SocialHandlers::UseFriendCode(Call& call) {
    std::string code = call.fields.Text("friend_code", 32);
    // Codes are compared in upper case without spaces, so "ab c1" is looked up as "ABC1". The
    // lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    const auto inviter = call.Tx().AccountByFriendCode(code);
    // A player's own code is answered like an unknown one. The error_code text tells the client
    // the two refusals apart: 1 for a wrong code, 2 for an existing friendship.
    if (!inviter || inviter->id == call.Player().id) {
        throw ApiError(status::kRefusedCode, "wrong_code", "no player has this friend code",
                       json{{"error_code", "1"}});
    }
    // This stands before RecordInvitation, so a code used between players who are friends already,
    // by whatever route, does not count as an invitation.
    if (call.Tx().AreFriends(call.Player().id, inviter->id)) {
        throw ApiError(status::kRefusedCode, "already_friends", "you are friends already",
                       json{{"error_code", "2"}});
    }
    call.Tx().AddFriendship(call.Player().id, inviter->id, context_.Now());
    // Each player counts once, for the first code they used.
    call.Tx().RecordInvitation(inviter->id, call.Player().id, context_.Now());
    return json{{"ok", true}};
}

json SocialHandlers::InvitationPrizes(Call& call) {
    const int64_t invited = call.Tx().InvitedCount(call.Player().id);
    const auto collected = call.Tx().CollectedInvitationPrizes(call.Player().id);
    json prizes = json::array();
    // The rules set the list and its order; the account only adds the collected mark. A prize
    // taken out of the rules is no longer shown, even if it was collected.
    for (const json& prize : context_.Rules()["invitation_prizes"]) {
        const int64_t id = prize["id"].get<int64_t>();
        prizes.push_back(
            {{"id", id},
             {"invited_users", prize["invited_users"]},
             {"reward_type", prize["reward_type"]},
             {"reward_amount", prize["reward_amount"]},
             {"collected", std::find(collected.begin(), collected.end(), id) != collected.end()}});
    }
    return json{{"invited_users", invited}, {"prizes", prizes}};
}

json SocialHandlers::CollectInvitationPrize(Call& call) {
    Account& account = call.Player();
    const int64_t prizeId = call.fields.Integer("friend_invitation_prize_id", 1, 1000000);
    const json* prize = context_.Rules().FindById("invitation_prizes", prizeId);
    if (!prize) throw ApiError(status::kInvalid, "unknown_prize", "no such invitation prize");
    // Invitations are counted, not spent: with 7 invited players, prizes at 3 and at 5 can both be
    // collected.
    if (call.Tx().InvitedCount(account.id) < (*prize)["invited_users"].get<int64_t>()) {
        throw ApiError(status::kConflict, "not_reached", "not enough friends have used your code yet");
    }
    // The record doubles as the check against collecting twice: a false result means it was there
    // before. It has to come before Pay, or a repeated request would be paid again.
    if (!call.Tx().RecordInvitationPrize(account.id, prizeId, context_.Now())) {
        throw ApiError(status::kConflict, "already_collected", "this invitation prize was already collected");
    }
    context_.Pay(call.Tx(), account,
                 Reward{(*prize)["reward_type"].get<int>(), (*prize)["reward_amount"].get<int64_t>()},
                 "invitation_prize", std::to_string(prizeId));
    return json{{"user", context_.UserJson(call.Tx(), account)}};
}

json SocialHandlers::Presents(Call& call) {
    const int64_t me = call.Player().id;
    json sent = json::array();
    json received = json::array();
    // Presents in both directions come from one query and are sorted into the two lists below.
    // SendPresent refuses a present to oneself, so an entry made there lands in just one list.
    for (const Present& p : call.Tx().PresentsOf(me, context_.Now() - kPresentListDays * 86400)) {
        json entry = {{"id", std::to_string(p.id)},
                      {"collected", p.collected},
                      {"reward_type", std::to_string(p.rewardType)},
                      {"reward_amount", std::to_string(p.rewardAmount)}};
        if (p.senderId == me) {
            entry["receiving_user"] = UserRef(p.receiverId);
            sent.push_back(entry);
        }
        if (p.receiverId == me) {
            entry["sending_user"] = UserRef(p.senderId);
            received.push_back(entry);
        }
    }
    return json{{"sent_presents", sent}, {"received_presents", received}};
}

json SocialHandlers::SendPresent(Call& call) {
    const int64_t me = call.Player().id;
    const int64_t receiver = call.fields.Integer("receiving_user_id", 1, INT64_MAX);
    const int64_t configId = call.fields.Integer("present_config_id", 1, 1000000);
    const json* config = context_.Rules().FindById("presents", configId);
    if (!config) throw ApiError(status::kInvalid, "unknown_present", "no such present");
    // Friendship is checked when sending only; CollectPresent does not ask for it again.
    if (receiver == me || !call.Tx().AreFriends(me, receiver)) {
        throw ApiError(status::kConflict, "not_friends", "presents go to friends only");
    }
    // This looks in one direction: a present waiting from the friend to this player does not block
    // sending one back.
    if (call.Tx().HasUncollectedPresent(me, receiver)) {
        throw ApiError(status::kConflict, "present_waiting",
                       "your last present to this friend is not collected yet");
    }
    // The day number times 86400 is the second the count starts from, so day 20000 counts from
    // 1728000000. The limit covers presents to all friends together and starts anew with the day,
    // not 24 hours after the last present.
    if (call.Tx().PresentsSentSince(me, context_.Today() * 86400) >=
        context_.Rules()["presents_per_day"].get<int64_t>()) {
        throw ApiError(status::kConflict, "limit_reached", "no more presents today");
    }
    Present present;
    present.senderId = me;
    present.receiverId = receiver;
    present.configId = configId;
    // The reward is copied into the present, so a later change of the rules does not alter what a
    // waiting present pays.
    present.rewardType = (*config)["reward_type"].get<int>();
    present.rewardAmount = (*config)["reward_amount"].get<int64_t>();
    present.createdAt = context_.Now();
    present.id = call.Tx().CreatePresent(present);
    return json{{"ok", true}, {"present_id", std::to_string(present.id)}};
}

json SocialHandlers::CollectPresent(Call& call) {
    Account& account = call.Player();
    const int64_t presentId = call.fields.Integer("present_id", 1, INT64_MAX);
    const auto present = call.Tx().PresentById(presentId);
    // Another player's present is answered like a missing one, so the reply does not reveal that
    // the id exists.
    if (!present || present->receiverId != account.id) {
        throw ApiError(status::kNotFound, "no_such_present", "no such present for this player");
    }
    if (present->collected)
        throw ApiError(status::kConflict, "already_collected", "this present was already collected");
    // Marking and paying go through the same transaction and belong together: a mark without the
    // payment loses the reward, a payment without the mark could be collected again.
    call.Tx().MarkPresentCollected(presentId);
    context_.Pay(call.Tx(), account, Reward{present->rewardType, present->rewardAmount}, "present",
                 std::to_string(presentId));
    return json{{"user", context_.UserJson(call.Tx(), account)}};
}

}  // namespace lm::server
