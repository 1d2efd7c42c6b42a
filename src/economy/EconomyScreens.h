#pragma once
// Registers the economy's screens in the screen table: the prize wheel ("Ruleta"), the shop ("Tienda",
// "TiendaBoosters") and the bingo mini-game ("BingoMiniGame").
void RegisterEconomyScreens();
