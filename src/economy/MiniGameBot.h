#pragma once
// A bot for the bingo mini-game, for headless runs and tests: it plays through the screen's own taps. It
// taps each box a set time after its ball came, keeps both boosters for the round's last seconds and uses
// them on boxes whose ball has not come, claims the bingo, goes on from the score panel, and stops at a
// final panel. A persistent object: it plays whenever the mini-game is the active screen.
#include <map>

#include "platform/Scene.h"

class MiniGameManager;

class MiniGameBot : public lm::Controller {
public:
    struct Opciones {
        float reaccion = 1.0f;         // seconds from a ball's coming to its box's tap
        float pausa = 0.6f;            // seconds before a panel's or a booster's tap
        float boostersAlFinal = 6.0f;  // the round's clock below which the boosters are used
    };

    explicit MiniGameBot(Opciones opciones) : opciones(opciones) {}
    static MiniGameBot* Instala(Opciones opciones);
    static MiniGameBot* Instala() { return Instala(Opciones{}); }

    void Update() override;

    int Toques() const { return toques; }

private:
    bool Juega(MiniGameManager& juego);
    bool UsaBoosters(MiniGameManager& juego);
    bool EligeBolaDeOro(MiniGameManager& juego);
    int CajaSinBola(MiniGameManager& juego) const;
    bool Toca(const char* ruta);
    bool Toca(lm::Node* nodo);
    bool Espera(double& desde) const;

    Opciones opciones;
    std::map<int, double> vistas;  // ball id -> when the bot first saw it
    double panelDesde = -1, boosterDesde = -1;
    int toques = 0;
};
