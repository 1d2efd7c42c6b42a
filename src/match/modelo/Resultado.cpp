/*
 * Settles a match from plain numbers; the overload for a `Partida` reads those numbers from the
 * model and applies the same rule.
 */
#include "match/modelo/Resultado.h"

#include "match/modelo/Partida.h"

namespace partida {

int RivalDelResultado(int rivalSimulado, int objetivoRival, bool quitada) {
    return quitada ? objetivoRival : rivalSimulado;
}

Desenlace DecideResultado(int puntos, int puntosRival, bool quitada, int primeras5) {
    Desenlace d;
    d.puntos = puntos;
    d.puntosRival = puntosRival;
    // New players win the first six completed matches the rival would have taken, by exactly 75 points.
    if (primeras5 <= kPartidasJugadorNuevo && !quitada) {
        // Set whether or not the rival's score is lowered.
        d.cuentaJugadorNuevo = true;
        // 200 against 260 lowers the rival to 125 and wins; 50 against 70 stays lost, as 70 is not
        // above 75.
        if (puntos < puntosRival && puntosRival > kMargenJugadorNuevoResultado)
            d.puntosRival = puntos - kMargenJugadorNuevoResultado;
    }
    d.resultado = puntos > d.puntosRival ? "1" : puntos < d.puntosRival ? "0" : "2";
    return d;
}

Desenlace DecideResultado(const Partida& p, int primeras5) {
    const bool quitada = p.ResumenPartida().partidaQuitada;
    return DecideResultado(p.Puntos(), RivalDelResultado(p.PuntosRival(), p.Config().objetivoRival, quitada),
                           quitada, primeras5);
}

}  // namespace partida
