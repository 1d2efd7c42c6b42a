#pragma once
// The ranking scene's prize tables: for the weekly and then the monthly period, the prizes of the first,
// second and third places, each slot an icon of its kind and its amount. A table's slots are read as
// three equal blocks, one per place; a place with fewer prizes than slots hides the rest.
#include <array>
#include <vector>

#include "platform/Json.h"
#include "platform/Node.h"
#include "platform/Scene.h"

class PremiosRankingManager : public lm::Controller {
public:
    struct Casilla {
        lm::Node* texto = nullptr;
        lm::Node* icono = nullptr;
    };
    // Builds the window "ventanaPremios" under `raiz` with `porPuesto` slots a place in each table.
    static PremiosRankingManager* Construye(lm::Scene& escena, lm::Node* raiz, int porPuesto);

    void Open() override;
    // Fills both tables from the ranking summary.
    void Rellena();
    void Abrir();
    void Cerrar();
    // Draws one period's prize entries into its slots; with fewer than three slots nothing is drawn.
    static void Pinta(const std::vector<Casilla>& casillas, const lm::Json& premios);

    lm::Node* ventana = nullptr;
    std::array<std::vector<Casilla>, 2> casillas;  // weekly, monthly
};
