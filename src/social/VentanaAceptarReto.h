#pragma once
// The window that takes up a received challenge from a row: the player against the challenger, and
// "play now", which opens the one-card match on the challenger's seed against the challenger's score.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class VentanaAceptarReto : public lm::Controller {
public:
    explicit VentanaAceptarReto(lm::Node* raiz);

    void Init(const std::string& nombreRival, const std::string& fotoRival, const std::string& idReto,
              const std::string& semilla, const std::string& puntosRival, const std::string& fotoPropia = "");
    void JugarYa();

    lm::Node* Nodo() const { return ventana; }

private:
    lm::Node *ventana = nullptr, *tuNombre = nullptr, *rivalNombre = nullptr, *rivalPuntos = nullptr;
    lm::Node *tuFoto = nullptr, *rivalFoto = nullptr;
    std::string nombreRival, fotoRival, idReto, semilla, puntosRival;
};
