#pragma once
// The small steps every screen's controller takes on its nodes, null-safe since a layout may leave a
// node out: show or hide, write a text, make a button take taps or not, and the button sound.
#include <string>

#include "platform/Node.h"
#include "services/SoundManager.h"

namespace pantalla {

inline void Mostrar(lm::Node* n, bool visible) {
    if (n) n->SetActive(visible);
}

inline void Escribe(lm::Node* n, const std::string& texto) {
    if (n) n->SetText(texto);
}

inline void Interactivo(lm::Node* n, bool valor) {
    if (n && n->button) n->button->interactable = valor;
}

inline void Boton() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
}

}  // namespace pantalla
