#pragma once
// What a ranking row's challenge buttons do, on every screen that lists ranking rows (the rankings and
// the social home): they open the social side's challenge, accept and results windows, added once to the
// screen, and count and report the challenge as the ranking does.
#include "platform/Node.h"
#include "platform/Scene.h"
#include "ranking/RankingModel.h"

class VentanaRetar;
class VentanaAceptarReto;
class VentanaResultadosRetos;

class AccionesReto {
public:
    // Adds the three windows under `raiz`.
    void Construye(lm::Scene& escena, lm::Node* raiz);

    // The challenge window for the row's user; `daily` marks the daily game's rival.
    void IniciarReto(const ranking::FilaRanking& fila, bool daily = false);
    void AceptarReto(const ranking::FilaRanking& fila);
    // Shows the result once: the server is told it was seen and the row offers a new challenge.
    void VerResultados(ranking::FilaRanking& fila);

    VentanaRetar* ventanaRetar = nullptr;
    VentanaAceptarReto* ventanaAceptarReto = nullptr;
    VentanaResultadosRetos* ventanaResultadosRetos = nullptr;
};
