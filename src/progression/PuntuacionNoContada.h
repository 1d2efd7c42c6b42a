#pragma once
// A score the server refused did not count and paid nothing. The results screens ask here, and only
// here, whether to say so: the decision is keyed on the score post's reply alone (any refusal reply,
// Services::Match().puntuacionRechazada), so every reason the server may have — a missing or wrong signature,
// a match it does not know, a replay that does not hold — reaches the player the same way.
#include <initializer_list>

#include "platform/Node.h"

class PuntuacionNoContada {
public:
    // The text key of the notice.
    static constexpr const char* kClave = "puntuacionNoContada";

    // Whether the server refused the last score post.
    static bool Rechazada();
    // When it did: shows the notices (with their text) and hides the prize nodes. Nothing otherwise.
    // True when the notice is showing.
    static bool Aplica(std::initializer_list<lm::Node*> avisos, std::initializer_list<lm::Node*> premios);
};
