/*
 * Turns the server's next reward number into button states, after-screen switches and an analytics
 * event, and the seconds left into text. Everything here depends on the arguments alone, so the
 * same number gives the same result.
 */
#include "economy/DailyChestModel.h"

#include <cmath>
#include <cstdio>

namespace daily_chest {

const char* ClaveDe(Boton b) {
    switch (b) {
        case Boton::Desbloqueado:
            return "unlocked";
        case Boton::Recogido:
            return "collected";
        case Boton::Bloqueado:
            return "locked";
    }
    // Reached only by a value outside the enum, which is treated as locked.
    return "locked";
}

Estado EstadoPara(int nextRewardID) {
    Estado e;
    // Outside 1 to 4 every button reads as collected. With 3, rewards 1 and 2 are collected, 3 is
    // unlocked and 4 is locked.
    const bool enSerie = nextRewardID >= 1 && nextRewardID <= kPremios;
    for (int i = 0; i < kPremios; ++i) {
        const int premio = i + 1;
        if (!enSerie || premio < nextRewardID)
            e.botones[static_cast<size_t>(i)] = Boton::Recogido;
        else if (premio == nextRewardID)
            e.botones[static_cast<size_t>(i)] = Boton::Desbloqueado;
        else
            e.botones[static_cast<size_t>(i)] = Boton::Bloqueado;
    }
    // Each case switches off the pair the previous step showed and switches on its own; parts not
    // named stay empty.
    PartesAfter& a = e.after;
    switch (nextRewardID) {
        case 2:
            a.boosterReward = false;
            a.noAds = false;
            a.coinsReward = true;
            a.gems = true;
            break;
        case 3:
            a.coinsReward = false;
            a.gems = false;
            a.gemsReward = true;
            a.booster = true;
            break;
        case 4:
            a.gemsReward = false;
            a.booster = false;
            a.boosterReward = true;
            a.noAds = true;
            break;
        default:
            break;
    }
    return e;
}

Evento EventoTrasCobro(int nextRewardID) {
    switch (nextRewardID) {
        case 2:
            return Evento::Coins;
        case 3:
            return Evento::Gems;
        case 4:
            return Evento::Boosts;
        default:
            return Evento::Ads;
    }
}

std::string Cuenta(float segundos) {
    // Fractions are dropped and negatives become 0: 3725.9 gives 3725, shown as "01:02:05".
    const long long total = segundos > 0 ? static_cast<long long>(std::floor(segundos)) : 0;
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02lld:%02lld:%02lld", total / 3600 % 24, total / 60 % 60,
                  total % 60);
    return texto;
}

}  // namespace daily_chest
