/*
 * Builds the gradient pairs for the default look and the fifteen casinos, and paints one of them
 * on BG. Open picks the entry through Indice from the stored casino number, so BG must be set and
 * the list filled before it runs.
 */
#include "progression/AdministradorDeFondos.h"

#include <algorithm>

#include "backend/PreferenceKeys.h"
#include "platform/Node.h"
#include "platform/Palette.h"

std::vector<AdministradorDeFondos::Fondo> AdministradorDeFondos::FondosCasinos() {
    using lm::Color;
    std::vector<Fondo> lista{{lm::palette::kSkyTop, lm::palette::kSkyBottom}};
    // Island 1 warm evenings, island 2 violet nights, island 3 icy dawns.
    static constexpr Color kIslas[3][2] = {{Color::Hex(0x3A1C5C), Color::Hex(0xC0466E)},
                                           {Color::Hex(0x1B1446), Color::Hex(0x6A2C8E)},
                                           {Color::Hex(0x0F2B44), Color::Hex(0x3D8FB8)}};
    for (int casino = 1; casino <= 15; ++casino) {
        // Casino 7 gives isla 1 and paso 1, so it takes the second pair, lightened by 0.06.
        const int isla = (casino - 1) / 5, paso = (casino - 1) % 5;
        const float mezcla = paso * 0.06f;
        Color a = kIslas[isla][0], b = kIslas[isla][1];
        lista.push_back({{a.r + mezcla, a.g, a.b + mezcla, 1}, {b.r, b.g + mezcla, b.b, 1}});
    }
    return lista;
}

int AdministradorDeFondos::Indice(int casino, int cuantos) {
    // An empty list needs its own answer, since std::clamp is undefined when the upper bound, here
    // -1, is below 0.
    if (cuantos <= 0) return -1;
    return std::clamp(casino, 0, cuantos - 1);
}

void AdministradorDeFondos::Open() {
    const int i = Indice(pref::casinoElegido.Get(), static_cast<int>(fondos.size()));
    if (!BG || i < 0) return;
    lm::ImageComponent& img = BG->Image();
    img.gradient = lm::GradientDir::Vertical;
    img.color = fondos[i].arriba;
    img.color2 = fondos[i].abajo;
}
