#pragma once
// Layout of the match screens, drawn by code on the 1080 x 1920 canvas. Node names follow the match
// controller's fields so that paths such as "Game1Carton/carton1/B/2" are stable.
#include <string>

#include "platform/Node.h"

namespace match_layout {

// Builds the whole match screen under `root`; `cartonesEnPantalla` is 1 or 3.
void ConstruyePantalla(lm::Node* root, int cartonesEnPantalla);

// One card: header letters, the five columns of cells and the centre star.
lm::Node* ConstruyeCarton(lm::Node* parent, const std::string& nombre, lm::Vec2 pos, lm::Vec2 celda,
                          int numero);
// One card cell (a button with its number, mark and highlight layers), as a card's cells are built; the
// bingo mini-game's boxes are cells of this kind.
lm::Node* ConstruyeCasilla(lm::Node* parent, const std::string& nombre, lm::Vec2 pos, lm::Vec2 celda,
                           lm::Color colorColumna);
// One ball: coloured picture, number, letter, radial timer and strike mark.
lm::Node* ConstruyeBola(lm::Node* parent, const std::string& nombre, float diametro);

// Decoration takes no taps, so taps reach the cell or button beneath.
lm::Node* SinToques(lm::Node* nodo);
// A full-screen shade that swallows taps, for modal panels.
lm::Node* Velo(lm::Node* parent, const std::string& nombre, float alfa = 0.6f);
// A rounded panel with a title text.
lm::Node* Panel(lm::Node* parent, const std::string& nombre, lm::Vec2 pos, lm::Vec2 size,
                const std::string& titulo);

}  // namespace match_layout
