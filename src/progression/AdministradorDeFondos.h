#pragma once
// A screen's backdrop that follows the chosen casino: entry "casinoElegido" of the list of backgrounds,
// the last entry for any casino beyond it.
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

class AdministradorDeFondos : public lm::Controller {
public:
    struct Fondo {
        lm::Color arriba, abajo;  // a vertical gradient
    };
    lm::Node* BG = nullptr;
    std::vector<Fondo> fondos;

    // The casino backgrounds the screens use: index 0 the default, then one per casino 1..15.
    static std::vector<Fondo> FondosCasinos();
    // Index into the list for a casino number (clamped to 0 .. size - 1).
    static int Indice(int casino, int cuantos);

    void Open() override;
};
