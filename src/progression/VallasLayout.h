#pragma once
// The island's roadside billboard: three boards shown in turn (`PublicidadTemporal`), each a scrolling
// pattern (`TipoValla`) behind an icon and a line about one of the game's own features — the prize
// wheel, the bingo rounds, the ranking season. A tap on a board opens the screen of its feature.
#include "platform/Node.h"
#include "platform/Scene.h"

namespace vallas_layout {

// Builds "Vallas/Valla1..3" under `raiz` and adds their controllers to `escena`.
lm::Node* Construye(lm::Scene& escena, lm::Node* raiz);

// The screen each board leads to, by board number 1..3.
const char* EscenaDeValla(int valla);

}  // namespace vallas_layout
