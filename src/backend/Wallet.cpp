/*
 * Copies server balances from a reply into the wallet; an unasked currency keeps its previous
 * value.
 */
#include "backend/Wallet.h"

#include "backend/ReplyJson.h"

namespace player {

void Wallet::Apply(const lm::Json& user, bool coins, bool gems) {
    if (coins) userCoins = lm::JsonToInt(reply::Field(user, "coins"), "user.coins");
    if (gems) usergems = lm::JsonToInt(reply::Field(user, "gems"), "user.gems");
}

}  // namespace player
