/*
 * Registers both ranking screen names with one layout builder, which fills the scene it is handed.
 */
#include "ranking/RankingScreens.h"

#include "backend/ScreenNames.h"
#include "ranking/RankingLayout.h"

void RegisterRankingScreens() {
    for (screens::ScreenName nombre : {screens::kRanking, screens::kRanking_home})
        screens::Register(nombre, [](lm::Scene& s) { ranking_layout::Construye(s); });
}
