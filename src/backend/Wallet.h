#pragma once
// The player's currencies as the server last gave them. Only reply handlers change them: the client never
// adds a prize or takes a price itself, so what the top bars show is always the server's figure.
#include "platform/Json.h"

namespace player {

struct Wallet {
    int userCoins = 0;
    int usergems = 0;

    // The "coins" and "gems" of a reply's "user" object, each when asked for; strict reads.
    void Apply(const lm::Json& user, bool coins, bool gems);
};

}  // namespace player
