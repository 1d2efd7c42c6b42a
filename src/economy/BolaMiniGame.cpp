#include "economy/BolaMiniGame.h"

BolaMiniGame::BolaMiniGame(lm::Node* nodo_, const minijuego::BolaJuego& bola) : Bola(nodo_), id(bola.id) {
    // No countdown ring: the ball's time is how far it has rolled.
    bolaEspecial = true;
    if (tiempoBola) tiempoBola->SetActive(false);
    SetNumber(bola.numero, DeColumna(bola.columna));
    Sigue(bola);
    Activar();
}

void BolaMiniGame::Sigue(const minijuego::BolaJuego& bola) {
    nodo->position = {bola.posicion.x, bola.posicion.y};
    // The model turns counter-clockwise about the axis facing into the screen; nodes turn clockwise.
    if (bolaImage) bolaImage->rotation = -bola.angulo;
    nodo->SetActive(bola.visible);
}
