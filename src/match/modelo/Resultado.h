#pragma once
// The outcome rule of a match, as the results apply it and the server decides by it: the rival's score the
// result compares with (the simulated final score on a normal end, the server's target when the player
// quit), the new-player rule, then won "1", lost "0" or draw "2".
#include <string>

namespace partida {

class Partida;

constexpr int kPartidasJugadorNuevo = 5;  // "primeras5" up to this value: the new-player rule applies
constexpr int kMargenJugadorNuevoResultado = 75;

struct Desenlace {
    int puntos = 0;
    int puntosRival = 0;              // after the new-player rule
    std::string resultado;            // "1", "0" or "2"
    bool cuentaJugadorNuevo = false;  // "primeras5" goes up by one
};

// `puntosRival`: the rival's score the result compares with (see `RivalDelResultado`);
// `primeras5`: matches already counted by the new-player rule.
Desenlace DecideResultado(int puntos, int puntosRival, bool quitada, int primeras5);
// The rival's score the result compares with: the simulated one, or the target after a quit.
int RivalDelResultado(int rivalSimulado, int objetivoRival, bool quitada);
// Both, on a finished model.
Desenlace DecideResultado(const Partida& partida, int primeras5);

}  // namespace partida
