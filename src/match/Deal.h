#pragma once
// The deterministic set-up of one match as JSON (ball order, booster list, cards, pre-placed cells),
// the same one the match screen makes when it opens and starts (the guided first match taken as done).
#include <string>

std::string DealJson(int seed, int casino, int cards, int gamesPlayed);
