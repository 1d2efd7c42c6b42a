#pragma once
// The simulated rival of a match screen: its name, its shown score and the score that climbs once a
// running second towards the figure the server named. The match clock starts it, theft gifts take
// points away, and the lead indicator and the final result read it.
#include <functional>
#include <string>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class GameManager;

class SimulacionRival : public lm::Controller {
public:
    SimulacionRival() = default;

    // Adds the rival to a match screen and fills the match controller's rival hooks.
    static SimulacionRival* Adjunta(lm::Scene& scene, GameManager& partida);

    void Open() override;

    std::string nombreRival;
    lm::Node* puntosRivalTxt = nullptr;
    lm::Node* nombreRivalTxt = nullptr;
    int puntosRival = 0;       // the target the server gave
    int puntosAcumulados = 0;  // simulated so far
    lm::RoutineHandle sumarPuntos;

    // What the rival needs from the match, so that it can also run beside a test harness.
    std::function<bool()> relojParado;       // the match clock is stopped
    std::function<int()> puntosJugador;      // the player's score
    std::function<void()> refrescaMarcador;  // the lead indicator

    void EmpiezaMarcador(float time);
    void SumaPuntosRival(int puntos);
    int GetPuntosAcumuladosRival() const { return puntosAcumulados; }
    // The score as shown right now (it trails the simulated score while counting up).
    int PuntosMostrados() const { return puntosMostrados; }

    // Points per second for a target over a match length: halves go to the even neighbour.
    static int PuntosPorSegundo(int objetivo, float time);

private:
    lm::Routine Marcador(float time);
    lm::Routine CuentaPuntos(int desde, int hasta, int paso);
    void Muestra(int valor);

    int puntosMostrados = 0;
    lm::RoutineHandle marcador;
};
