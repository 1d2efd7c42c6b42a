#pragma once
// The ranking screens: "Ranking" (from the results and the card choice) and "Ranking_home" (from the
// island), each with the weekly and the monthly panel.
void RegisterRankingScreens();
