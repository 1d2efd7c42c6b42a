#pragma once
// What the match controller lends a panel of its screen when it attaches it: the model to read and the few
// operations the panel may call. A panel left unlinked (a screen with no match) runs on its own.
#include <functional>

#include "match/modelo/Partida.h"

struct EnlacePartida {
    // The match's model (none before the clock starts).
    std::function<const partida::Partida*()> modelo;
    // A tap for the model; false when the model did not take it.
    std::function<bool(const partida::Entrada&)> aplica;
    // The screen's stop switch for a window: stopping holds the clock and the balls; releasing gives them
    // back unless the match is over.
    std::function<void()> paraReloj;
    std::function<void()> sueltaReloj;

    explicit operator bool() const { return static_cast<bool>(aplica); }
    const partida::Partida* Modelo() const { return modelo ? modelo() : nullptr; }
    bool Aplica(partida::TipoEntrada tipo, int a = 0) const {
        return aplica && aplica(partida::Entrada::De(tipo, a));
    }
    void ParaReloj() const {
        if (paraReloj) paraReloj();
    }
    void SueltaReloj() const {
        if (sueltaReloj) sueltaReloj();
    }
};
