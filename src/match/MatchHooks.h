#pragma once
// What the match screen hands to, and reads from, the rival, the emoji faces and the match summary.
// Those classes live beside the match controller and fill these hooks when the screen is built
// (see RegisterMatchScreens); a hook left empty makes the match go on without that part.
#include <functional>

#include "match/modelo/Partida.h"

// Faces shown for the player and the rival (EmojiManager's kinds, by value).
enum class Emoji {
    helado = 0,
    estrellas = 1,
    gafasDeSol = 2,
    sonrojadoFeliz = 3,
    riendo = 4,
    ojosTorcidos = 5,
    muySorprendido = 6,
    ouch = 7,
    lagrima = 8,
    satisfecho = 9
};

// The fourteen values the match end hands to the summary, in its order: the model's score lines.
using ResumenPartida = partida::Resumen;

struct MatchHooks {
    // SimulacionRival: the model's rival reached `puntos` with a step of `paso` (a theft is negative).
    std::function<void(int puntos, int paso)> muestraPuntosRival;
    // Left empty by the screens: a theft gift is the model's, and its rival score comes through
    // `muestraPuntosRival`. Tests may fill it to see the gifts the screen draws.
    std::function<void(int puntos)> sumaPuntosRival;
    // EmojiManager.
    std::function<void(Emoji)> lanzaEmojiUsuario;
    std::function<void(Emoji)> lanzaEmojiRival;
    // FinalScreen.Init, called after the summary panel ("finalScreen") was made visible.
    std::function<void(const ResumenPartida&)> finalScreenInit;
};
