#pragma once
// A ball of the bingo mini-game: a match ball that rolls along the track instead of waiting on a rack.
// Its motion, spin and time in play are the model's (minijuego::BolaJuego); the view follows them.
#include "economy/MiniGameModel.h"
#include "match/Bola.h"

class BolaMiniGame : public Bola {
public:
    BolaMiniGame(lm::Node* nodo, const minijuego::BolaJuego& bola);

    int id = 0;  // the model's ball

    // Places, turns and shows or hides the node as the model's ball stands.
    void Sigue(const minijuego::BolaJuego& bola);
};
