#pragma once
// Small steps the economy's controllers share on the nodes they drive: show or hide, write a text, play
// the button sound. A missing node (a layout without that piece) is skipped.
#include <string>

#include "platform/Node.h"
#include "services/SoundManager.h"

namespace economy_ui {

inline void Mostrar(lm::Node* n, bool visible) {
    if (n) n->SetActive(visible);
}

inline void Escribe(lm::Node* n, const std::string& texto) {
    if (n) n->SetText(texto);
}

inline void Boton() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
}

}  // namespace economy_ui
