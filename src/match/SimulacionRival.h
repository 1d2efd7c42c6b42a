#pragma once
// The rival of a match screen: its name and its shown score. The match model simulates the rival (the
// climb towards the figure the server named, the cap, the new-player rule, thefts, clock stops); this
// view counts the shown score up or down to each score the model gives.
#include <string>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class GameManager;

class SimulacionRival : public lm::Controller {
public:
    SimulacionRival() = default;

    // Adds the rival to a match screen and fills the match controller's rival hook.
    static SimulacionRival* Adjunta(lm::Scene& scene, GameManager& partida);

    void Open() override;

    std::string nombreRival;
    lm::Node* puntosRivalTxt = nullptr;
    lm::Node* nombreRivalTxt = nullptr;
    int puntosRival = 0;  // the target the server gave

    // The model's rival took a step of `paso` (a theft is negative) and reached `puntos`: the shown score
    // counts towards it.
    void MuestraPuntosRival(int puntos, int paso);
    int GetPuntosAcumuladosRival() const { return puntosAcumulados; }
    // The score as shown right now (it trails the model's score while counting).
    int PuntosMostrados() const { return puntosMostrados; }

private:
    lm::Routine CuentaPuntos(int desde, int hasta, int paso);
    void Muestra(int valor);

    int puntosAcumulados = 0;  // the model's last score
    int puntosMostrados = 0;
    lm::RoutineHandle sumarPuntos;
};
