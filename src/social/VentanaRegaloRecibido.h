#pragma once
// The collected present: its kind's icon and "X" + amount.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class VentanaRegaloRecibido : public lm::Controller {
public:
    explicit VentanaRegaloRecibido(lm::Node* raiz);

    void Init(int tipo, const std::string& cantidad);

    lm::Node* Nodo() const { return ventana; }

private:
    lm::Node *ventana = nullptr, *regaloImage = nullptr, *cantidadText = nullptr;
};
