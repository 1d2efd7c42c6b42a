/*
 * Declares the handlers behind the social routes; Register is the one entry point, and the private
 * methods are reached through the routes it adds.
 */
#pragma once
// Friends, friend codes and invitation prizes, the friends' scores by social-network id, and presents.
#include "server/Call.h"
#include "server/ServerContext.h"

namespace lm::server {

class GameServer;

class SocialHandlers {
public:
    explicit SocialHandlers(ServerContext& context) : context_(context) {}
    void Register(GameServer& server);

private:
    nlohmann::json Friends(Call& call);
    nlohmann::json AddFriend(Call& call);
    nlohmann::json SocialRanking(Call& call);
    nlohmann::json UseFriendCode(Call& call);
    nlohmann::json InvitationPrizes(Call& call);
    nlohmann::json CollectInvitationPrize(Call& call);
    nlohmann::json Presents(Call& call);
    nlohmann::json SendPresent(Call& call);
    nlohmann::json CollectPresent(Call& call);

    int64_t WeeklyPoints(StorageTransaction& tx, int64_t accountId);

    // Held by reference, not owned: the context must outlive this object. It supplies the rules,
    // the clock and the payments.
    ServerContext& context_;
};

}  // namespace lm::server
