#pragma once
// The island maps drawn by code: sea, the island with its five casino buildings, locks with their costs,
// fog and clouds, the pointing hand and its markers, the unlock popups and, on the animated map, the
// video holders, progress bars and the reward panel. Node names are the ones the map controllers use.
#include "platform/Node.h"

namespace isla_layout {

// Island 1..3 of the screen; `animada` adds what only the animated presentation has.
void Construye(lm::Node* raiz, int isla, bool animada);

// Where casino position 1..5 stands on every island.
lm::Vec2 PosicionCasino(int posicion);

}  // namespace isla_layout
