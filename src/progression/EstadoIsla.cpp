/*
 * Turns a screen's island and the last unlocked casino into plain display state, touching no
 * nodes. Calcula first fills the five casinos; ColocaMano and PrimeraVista then read the island
 * and step stored in the same struct, so they must run after those are set.
 */
#include "progression/EstadoIsla.h"

namespace {

void Todos(EstadoIsla& e, bool abierto, bool niebla) {
    for (auto& c : e.casinos) {
        c.abierto = abierto;
        c.interactivo = abierto;
        c.candado = false;
        c.niebla = niebla;
    }
}

void ColocaMano(EstadoIsla& e, bool focusOnCasino) {
    const int k = e.paso;
    const bool completa = e.isla < e.islaProgreso;
    // Leaves the hand alone on an island not yet reached or with nothing open. Step 1 passes but
    // keeps marcador at -1.
    if (!completa && !(e.isla == e.islaProgreso && k >= 1)) return;
    e.manoMovida = true;
    e.manoVisible = !completa;
    if (completa) {
        e.marcador = 4;
        e.giroY = 180;
        e.giroZ = -30;
        e.manoVisible = true;
    } else if (k == 2) {
        e.marcador = 1;
    } else if (k == 3) {
        e.marcador = 2;
        e.giroY = 180;
    } else if (k == 4) {
        e.marcador = 3;
    }
    // While the guided focus is on, later steps point at the first casino instead.
    if (focusOnCasino && (completa || k == 3 || k == 4)) {
        e.marcador = 0;
        e.giroY = 0;
        e.giroZ = 0;
        if (completa) e.manoVisible = false;
    }
}

void PrimeraVista(EstadoIsla& e, bool animada) {
    const bool completa = e.isla < e.islaProgreso;
    e.miraPrimeraVez = completa || (e.isla == e.islaProgreso && e.paso >= 1);
    if (!e.miraPrimeraVez) return;
    if (!completa && e.paso == 1) {
        e.posicionPrimeraVez = 1;
        e.mandaIslaPrimeraVez = true;
    } else if (!completa && e.paso == 2) {
        e.posicionPrimeraVez = 2;
    } else if (!animada) {
        e.posicionPrimeraVez = completa ? 5 : e.paso;
    }
    // Casino 12 is step 2 of island 3, so the parameter is 2; position 1 sends none.
    if (e.posicionPrimeraVez > 1 && e.islaProgreso == 3) e.parametroCasino = e.posicionPrimeraVez;
}

}  // namespace

EstadoIsla EstadoIsla::Calcula(int isla, int ultimoCasino, bool focusOnCasino, bool animada) {
    EstadoIsla e;
    e.isla = isla;
    e.ultimoCasino = ultimoCasino;
    // Casino 7 gives progress island 2, step 2. A finished island moves progress on: 5 gives
    // island 2, step 0, and 15 gives island 4, so islands 1 to 3 all count as complete.
    e.islaProgreso = ultimoCasino / 5 + 1;
    e.paso = ultimoCasino % 5;
    if (ultimoCasino == 0 && isla == 1) {
        e.sinCambios = true;
        return e;
    }
    if (isla > e.islaProgreso) {
        Todos(e, false, true);
        e.nubes = true;
    } else if (isla < e.islaProgreso) {
        Todos(e, true, false);
    } else if (e.paso == 0) {
        Todos(e, false, true);
        e.casinos[0].niebla = false;
        e.casinos[0].candado = true;
        e.nubes = true;
    } else {
        // With k = 2, casinos 1 and 2 are open, 3 has the lock, and 4 and 5 are fogged; with k = 3
        // the fog is gone and 5 is merely closed.
        const int k = e.paso;
        for (int i = 0; i < 5; ++i) {
            EstadoCasinoIsla& c = e.casinos[i];
            const int posicion = i + 1;
            c.abierto = c.interactivo = posicion <= k;
            c.candado = posicion == k + 1;
            c.niebla = posicion > k + 1 && k <= 2;
        }
        e.nubes = k <= 2;
    }
    ColocaMano(e, focusOnCasino);
    PrimeraVista(e, animada);
    return e;
}
