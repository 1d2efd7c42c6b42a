#pragma once
// Registers the economy's screens in the screen table: the prize wheel ("Ruleta"), the shop ("Tienda",
// "TiendaBoosters"), the bingo mini-game ("BingoMiniGame") and the slot machine ("Tragaperras").
void RegisterEconomyScreens();
