#pragma once
// The local stand-in for the picture search the rival screen uses: searches answer in the search
// service's reply shape, and every hit points at an avatar picture this server draws itself.
#include <cstdint>
#include <string>

#include "server/Call.h"
#include "server/ServerContext.h"

namespace lm::server {

class GameServer;

class ImageSearch {
public:
    explicit ImageSearch(ServerContext& context) : context_(context) {}
    void Register(GameServer& server);

    // A PNG avatar of size × size pixels, always the same for one number.
    static std::string AvatarPng(uint64_t number, int size = 128);

private:
    nlohmann::json Search(Call& call);
    nlohmann::json Avatar(Call& call);
    std::string BaseUrl(const Call& call) const;

    ServerContext& context_;
};

}  // namespace lm::server
