#pragma once
// Registers the economy's screens in the screen table: the prize wheel ("Ruleta").
void RegisterEconomyScreens();
