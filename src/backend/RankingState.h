#pragma once
// The weekly and monthly rankings as the ranking reply gave them, their periods and prizes, and the
// ranking prizes waiting to be shown.
#include <cstdint>
#include <string>

#include "platform/Json.h"

namespace player {

struct RankingState {
    std::string copasRanking = "0";  // the player's trophies this week
    lm::Json rankingParaSocial = lm::Json::array(), rankingParaSocialMensual = lm::Json::array();
    lm::Json rankingCountry, userCountryRanking, userGlobalRanking;
    lm::Json rankingCountryMensual, userCountryRankingMensual, userGlobalRankingMensual;
    int64_t tiempoInicioSemanal = 0, tiempoFinalSemanal = 0, tiempoInicioMensual = 0, tiempoFinalMensual = 0;
    lm::Json prizes, prizesSemanal, prizesMensual;
    lm::Json premioRankingSemanal, premioRankingMensual;
    bool premioSemanalPendiente = false, premioMensualPendiente = false;

    // The ranking reply's two rankings (weekly and monthly, in either order) and the prizes it says the
    // player won; a strict read that fails stops here, with what came before it kept.
    void Apply(const lm::Json& rankings, const lm::Json& won);
};

}  // namespace player
