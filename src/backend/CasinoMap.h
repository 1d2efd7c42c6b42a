#pragma once
// The three islands of five casinos as the island reply gave them: each casino's object (unlocked,
// unlock price and reward, match configuration per card count) by number 1..15.
#include <array>

#include "platform/Json.h"

namespace player {

struct CasinoMap {
    // The casino lists of islands 1, 2 and 3.
    lm::Json casinos = lm::Json::array(), casinos2 = lm::Json::array(), casinos3 = lm::Json::array();

    // Casino 1..15; numbers outside that range give a null node.
    const lm::Json& Casino(int numeroCasino) const;
    // Takes the reply's three islands of five casinos, island by island; a malformed island throws and
    // leaves the islands after it as they were.
    void Apply(const lm::Json& islands);

    int GetUnlockCoins(int numeroCasino) const;
    // 0 before the guided first match (`tutorialDone` false), else the highest n with 2 .. n unlocked.
    int UltimoDesbloqueado(bool tutorialDone) const;
    const lm::Json& GetMatchConfig(int numeroCasino) const;
    int GetNumeroDeCartonesPorCasino(int numeroCasino) const;

private:
    std::array<lm::Json, 15> porNumero;
};

}  // namespace player
