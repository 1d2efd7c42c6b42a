#pragma once
// What an island map shows for the player's progress: the state of its five casinos, where the pointing
// hand stands and which button greets a progress state seen for the first time. Plain data, worked out
// from the screen's island and the last unlocked casino, so both presentations share one rule.
#include <array>

struct EstadoCasinoIsla {
    bool abierto = false;      // open sprite (else dimmed)
    bool interactivo = false;  // the casino button can be tapped
    bool candado = false;      // lock shown (the thing to tap to unlock)
    bool niebla = false;       // under fog
};

struct EstadoIsla {
    // Progress island P, progress step K and the screen's island D (1..3).
    int isla = 1, islaProgreso = 1, paso = 0, ultimoCasino = 0;
    bool sinCambios = false;  // u = 0 on island 1: the map stays as laid out
    bool nubes = false;       // cloud decorations shown
    std::array<EstadoCasinoIsla, 5> casinos{};

    // The hand: shown with its "Isla" animation, at marker `marcador` (-1 keeps its laid-out place),
    // turned `giroY` degrees about the vertical axis (180 mirrors it) and `giroZ` in the plane.
    bool manoVisible = false;
    bool manoMovida = false;  // the hand is placed (shown or not)
    int marcador = -1;
    float giroY = 0, giroZ = 0;

    // First view of this progress state ("primeraVezCasino" + u is looked at when true).
    bool miraPrimeraVez = false;
    int posicionPrimeraVez = 0;  // button (1..5) that plays its unlock animation, 0 none
    int parametroCasino = 0;     // integer "Casino" given to that animation first, 0 none
    bool mandaIslaPrimeraVez = false;

    // `animada`: the animated presentation (first views only for K = 1 and 2).
    static EstadoIsla Calcula(int isla, int ultimoCasino, bool focusOnCasino, bool animada);
};
