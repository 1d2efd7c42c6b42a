#pragma once
// The home screen's challenge pop-up: a second after the island home opens, the first challenge waiting
// for the player (a friend's or a ranking player's) is offered, growing in over half a second. "Play now"
// plays it; "decline" keeps the pop-up away for the rest of the run. Nothing is sent either way.
#include <string>

#include "platform/Json.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class VentanaReto : public lm::Controller {
public:
    static constexpr float tiempoAparece = 0.5f;
    static constexpr float kEspera = 1;
    // How long past the first second the pop-up waits for the challenge list the home asked for.
    static constexpr float kEsperaLista = 5;

    explicit VentanaReto(lm::Node* overlay);

    void Start() override;
    // Fills and shows the pop-up with the first pending challenge; false when there is none.
    bool Muestra();
    void JugarYa();
    void Rechazar();

    lm::Node* Nodo() const { return ventana; }
    const std::string& IdReto() const { return idReto; }

private:
    lm::Routine Aparece();
    lm::Node *ventana = nullptr, *contenido = nullptr, *nombre = nullptr, *titulo = nullptr,
             *mensaje = nullptr;
    std::string nombreRival, idReto;
    int semilla = 0, puntosRival = 0;
};
