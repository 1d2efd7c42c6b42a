#pragma once
// The bingo mini-game screen ("BingoMiniGame"), drawn by code on the 1080 x 1920 canvas: the header with
// the round and the clock, the score bar, the host with its speech bubble, the crowd and the player's
// picture, the track the balls roll along, the card of twelve boxes, the booster bar and its two
// boosters, the bingo button, the free-daub panel, the golden ball's panels and the three end panels.
#include "platform/Node.h"
#include "platform/Scene.h"

namespace minigame_layout {

// Builds the screen's nodes, its golden-ball manager and its MiniGameManager.
void Construye(lm::Scene& escena);
// A rolling ball under the track's `ballContainer`.
lm::Node* ConstruyeBola(lm::Node* ballContainer, int id);
// The points a box just scored, rising from it (`pos` on the canvas); it removes itself.
void PuntosFlotantes(lm::Node* raiz, lm::Vec2 pos, int puntos, bool rapido);

inline constexpr float kPistaY = -320;      // the track's centre line
inline constexpr float kPistaInicio = 620;  // startingPos: just off the right edge
inline constexpr float kPistaFin = -620;    // finalPos: just off the left edge
inline constexpr float kDiametroBola = 150;
inline constexpr int kCrowdSprites = 3;

}  // namespace minigame_layout
