#pragma once
// Start-up and account endpoints: address and version check, configuration, sign-in, registration, name
// and test-group changes, the island map and casino unlocks, push tokens and metrics.
#include "server/Call.h"
#include "server/ServerContext.h"

namespace lm::server {

class GameServer;

class AccountHandlers {
public:
    explicit AccountHandlers(ServerContext& context) : context_(context) {}
    void Register(GameServer& server);

    // "1" when the version is below the minimum, "2" below the recommended one, else "0".
    static std::string ObsoleteFlag(const std::string& version, const std::string& minimum,
                                    const std::string& recommended);

private:
    nlohmann::json ConfigUrl(Call& call);
    nlohmann::json Login(Call& call);
    nlohmann::json RegisterGuest(Call& call);
    nlohmann::json RegisterFacebook(Call& call);
    nlohmann::json UpdateUser(Call& call);
    nlohmann::json UnlockCasino(Call& call);
    nlohmann::json DeviceToken(Call& call);
    nlohmann::json Metric(Call& call, bool withUser);

    std::string RequireDevice(const Call& call) const;
    std::string ValidName(const std::string& name) const;
    Account CreateAccount(StorageTransaction& tx, const std::string& device, const std::string& name,
                          const std::string& country);
    std::string NewFriendCode(StorageTransaction& tx);

    ServerContext& context_;
};

}  // namespace lm::server
