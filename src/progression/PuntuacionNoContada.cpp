/*
 * Turns a refused score post into what the player sees: the prize nodes are hidden first, then
 * each notice gets its translated text and is shown; null entries in either list are skipped.
 */
#include "progression/PuntuacionNoContada.h"

#include "backend/Services.h"
#include "services/I18NDictionary.h"

bool PuntuacionNoContada::Rechazada() {
    return Services::instance && Services::instance->Match().puntuacionRechazada != 0;
}

bool PuntuacionNoContada::Aplica(std::initializer_list<lm::Node*> avisos,
                                 std::initializer_list<lm::Node*> premios) {
    if (!Rechazada()) return false;
    for (lm::Node* premio : premios)
        if (premio) premio->SetActive(false);
    for (lm::Node* aviso : avisos) {
        if (!aviso) continue;
        aviso->SetText(I18NDictionary::GetText(kClave));
        aviso->SetActive(true);
    }
    return true;
}
