#pragma once
// The daily missions panel of the island home overlay: its button with the badge, the window with the
// day's header, its three missions with their progress and collect buttons, and the time to midnight.
// The rules are MisionesDiarias'; this draws them and sends collected prizes.
#include <array>
#include <string>

#include "platform/Routine.h"
#include "platform/Scene.h"

class PanelMisiones : public lm::Controller {
public:
    // Builds the button and the window under the overlay; the check runs as the overlay opens.
    static PanelMisiones* AgregaAIsla(lm::Scene& escena, lm::Node* overlay);

    void Open() override;
    void Abrir();
    void Cerrar();
    // Runs the daily check for `hoy` ("yyyy-MM-dd") and fills the panel.
    void Rellena(const std::string& hoy);
    // The collect button of block 1..9.
    void Recoger(int bloque);

    int dia = 1;
    lm::Node *boton = nullptr, *ventana = nullptr, *badgeMissiones = nullptr, *textoDelTemporizador = nullptr;
    std::array<lm::Node*, 4> dias{};  // primerDia, segundoDia, tercerDia, otroDia
    std::array<lm::Node*, 9> bloques{}, progresoBloque{}, botonRecoger{};

private:
    // Shows the day's header and fills its three blocks, the collect buttons and the badge.
    void Pinta();
    lm::Routine Temporizador();
    bool rebotando = false;
};
