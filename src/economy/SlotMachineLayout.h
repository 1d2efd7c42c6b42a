#pragma once
// The slot machine screen ("Tragaperras"): the cabinet with its three reel windows, each holding a reel
// of the 14 prize symbols (`scroll`, `scroll2`, `scroll3`, shown while spinning) and the symbol it stopped
// on (`premio`, `premio2`, `premio3`); the spin button, the labels of cash won, spins left and time to the
// refill; the win panel `enhorabuena`; the home button. Symbols are drawn by the game.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

namespace slot_layout {

// Builds the screen's nodes and its SlotMachineManager.
void Construye(lm::Scene& escena);
// A symbol tile <nombre>: a rounded face with its icon ("icono") and amount ("cantidad").
lm::Node* Simbolo(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, lm::Vec2 tam, int simbolo);
// Redraws a symbol tile as prize `simbolo` (0..13).
void PonSimbolo(lm::Node* tile, int simbolo);

inline constexpr float kRodilloY = -150;  // the reel windows' centre
inline constexpr float kAnchoRodillo = 270;
inline constexpr float kAltoPagina = 330;  // one symbol a page
inline constexpr float kSeparacion = 300;  // between the reels' centres

}  // namespace slot_layout
