/*
 * Keeps the fifteen casinos of the island reply twice, as one list per island and as one flat
 * array by casino number. Apply fills both, and the getters read the flat array through Casino, so
 * a number without data ends in a default instead of an error.
 */
#include "backend/CasinoMap.h"

#include "backend/ReplyJson.h"

namespace player {

const lm::Json& CasinoMap::Casino(int numeroCasino) const {
    if (numeroCasino < 1 || numeroCasino > 15) return reply::Null();
    return porNumero[static_cast<size_t>(numeroCasino - 1)];
}

void CasinoMap::Apply(const lm::Json& islands) {
    if (!islands.is_array() || islands.size() != 3) throw lm::JsonError("islands: expected three islands");
    lm::Json* lists[] = {&casinos, &casinos2, &casinos3};
    for (size_t i = 0; i < 3; ++i) {
        const lm::Json& island = islands[i];
        lm::JsonToInt(reply::Field(island, "id"), "island.id");
        const lm::Json& list = reply::Field(island, "casinos");
        if (!list.is_array() || list.size() != 5)
            throw lm::JsonError("island.casinos: expected five casinos");
        *lists[i] = list;
        // Island index 1 and position 2 land in slot 7, which Casino reads as number 8.
        for (size_t k = 0; k < 5; ++k)
            porNumero[i * 5 + k] = list[k];
    }
}

int CasinoMap::GetUnlockCoins(int numeroCasino) const {
    // Casino 1 also answers for numbers outside 2..15.
    int n = numeroCasino >= 2 && numeroCasino <= 15 ? numeroCasino : 1;
    return reply::IntOr(reply::Field(Casino(n), "unlock_coins"), 0);
}

int CasinoMap::UltimoDesbloqueado(bool tutorialDone) const {
    if (!tutorialDone) return 0;
    // Casino 1's own flag is not read: with 2 and 3 unlocked and 4 locked the result is 3.
    for (int n = 2; n <= 15; ++n)
        if (!reply::Truthy(reply::Field(Casino(n), "unlocked"))) return n - 1;
    return 15;
}

const lm::Json& CasinoMap::GetMatchConfig(int numeroCasino) const {
    static const lm::Json empty = lm::Json::array();
    // Numbers outside 1..14 use casino 15's configuration.
    int n = numeroCasino >= 1 && numeroCasino <= 14 ? numeroCasino : 15;
    const lm::Json& items = reply::Field(Casino(n), "match_config_items");
    return items.is_array() ? items : empty;
}

int CasinoMap::GetNumeroDeCartonesPorCasino(int numeroCasino) const {
    const lm::Json& items = GetMatchConfig(numeroCasino);
    return items.is_array() ? static_cast<int>(items.size()) : 0;
}

}  // namespace player
