/*
 * Swaps the island row for the home row at start under layoutHome; without the flag both rows keep
 * their laid-out visibility.
 */
#include "progression/IslandButtonManager.h"

#include "services/VariablesRemotas.h"

void IslandButtonManager::Start() {
    if (!VariablesRemotas::LayoutHome()) return;
    if (islandButtons) islandButtons->SetActive(false);
    if (homeButtons) homeButtons->SetActive(true);
}
