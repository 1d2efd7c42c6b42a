#pragma once
// Buttons that lead to screens this build may not have yet (the shop, rankings, friends, the prize wheel,
// the mini-game) go through here: the screen opens when one of that name is registered; otherwise the
// player is told, in a short notice, that this part of the game is not open yet, instead of a button
// that does nothing.
#include <string>

#include "backend/ScreenNames.h"
#include "platform/Node.h"

class PantallaPendiente {
public:
    // Loads `escena` when it exists and says true; else shows the notice and says false.
    static bool Abrir(screens::ScreenName escena);
    // Shows `texto` in a notice over the active screen for kSegundos, replacing any notice shown.
    static lm::Node* Aviso(const std::string& texto);

    static constexpr const char* kNodo = "avisoPantalla";
    static constexpr float kSegundos = 2.5f;
};
