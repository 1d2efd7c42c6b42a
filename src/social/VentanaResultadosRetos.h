#pragma once
// A finished challenge's result, shown once: won or lost (a tie is lost), both scores, and the prize.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class VentanaResultadosRetos : public lm::Controller {
public:
    explicit VentanaResultadosRetos(lm::Node* raiz);

    void Init(bool ganado, int tipoReward, const std::string& cantidad, const std::string& puntosTuyos,
              const std::string& puntosAmigo);

    lm::Node* Nodo() const { return ventana; }

private:
    lm::Node *ventana = nullptr, *titulo = nullptr, *icono = nullptr, *cantidadText = nullptr,
             *marcador = nullptr, *animo = nullptr;
};
