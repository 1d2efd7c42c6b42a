#pragma once
// The send-a-present window: the first two presents of the configuration, each a button with its
// amount and kind; choosing one sends it to the friend the window was opened for.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class VentanaEnviarRegalos : public lm::Controller {
public:
    explicit VentanaEnviarRegalos(lm::Node* raiz);

    void Init(const std::string& destino);
    void MandarBoton1() { Mandar(idRegalo1); }
    void MandarBoton2() { Mandar(idRegalo2); }

    lm::Node* Nodo() const { return ventana; }

    std::string IDdestino, idRegalo1, idRegalo2;
    int rewardType1 = 0, rewardType2 = 0, amount1 = 0, amount2 = 0;

private:
    void Mandar(const std::string& idRegalo);
    void PintaOpcion(lm::Node* boton, int tipo, int cantidad);
    lm::Node *ventana = nullptr, *boton1 = nullptr, *boton2 = nullptr;
};
