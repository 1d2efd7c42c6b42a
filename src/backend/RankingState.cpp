/*
 * Splits a ranking reply into weekly and monthly state and records the prizes won. The standings
 * are copied leniently first, then the period bounds are read strictly. A bad time therefore
 * throws after the standings have changed but before the prize lists and pending flags do.
 */
#include "backend/RankingState.h"

#include "backend/ReplyJson.h"

namespace player {

void RankingState::Apply(const lm::Json& rankings, const lm::Json& won) {
    if (!rankings.is_array() || rankings.size() < 2) throw lm::JsonError("rankings: expected two rankings");
    // Only the second entry is tested: subtype 1 there makes it the weekly one, and any other or
    // unreadable value leaves entry 0 as weekly.
    size_t weeklyIndex = reply::IntOr(reply::Field(rankings[1], "subtype"), 0) == 1 ? 1 : 0;
    const lm::Json& weekly = rankings[weeklyIndex];
    const lm::Json& monthly = rankings[1 - weeklyIndex];

    rankingParaSocial = reply::Field(weekly, "ranking");
    rankingParaSocialMensual = reply::Field(monthly, "ranking");
    rankingCountry = reply::Field(weekly, "country_ranking");
    userCountryRanking = reply::Field(weekly, "user_country_ranking");
    userGlobalRanking = reply::Field(weekly, "user_ranking");
    rankingCountryMensual = reply::Field(monthly, "country_ranking");
    userCountryRankingMensual = reply::Field(monthly, "user_country_ranking");
    userGlobalRankingMensual = reply::Field(monthly, "user_ranking");
    // Reads the member assigned above, so it must follow that assignment.
    std::string copas = reply::Text(reply::Field(userGlobalRanking, "points"));
    copasRanking = copas.empty() ? "0" : copas;

    // A type other than 1 zeroes both bounds, clearing those of an earlier reply.
    auto times = [](const lm::Json& ranking, int64_t& start, int64_t& end) {
        if (reply::IntOr(reply::Field(ranking, "type"), 0) == 1) {
            start = lm::JsonToInt64(reply::Field(ranking, "start_time"), "ranking.start_time");
            end = lm::JsonToInt64(reply::Field(ranking, "end_time"), "ranking.end_time");
        } else {
            start = end = 0;
        }
    };
    times(weekly, tiempoInicioSemanal, tiempoFinalSemanal);
    times(monthly, tiempoInicioMensual, tiempoFinalMensual);
    prizesSemanal = reply::Field(weekly, "prizes");
    prizesMensual = reply::Field(monthly, "prizes");

    // Flags are only raised here, so a reply without prizes leaves earlier ones pending.
    if (won.is_object()) {
        prizes = won;
        if (lm::JsonHas(won, "weekly")) {
            premioRankingSemanal = won.at("weekly");
            premioSemanalPendiente = true;
        }
        if (lm::JsonHas(won, "monthly")) {
            premioRankingMensual = won.at("monthly");
            premioMensualPendiente = true;
        }
    }
}

}  // namespace player
