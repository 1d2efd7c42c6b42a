#pragma once
// The challenge window: whom the player challenges, the four prize tiers of the configuration's
// "challenge_prizes" (the fourth chosen unless the player picks another), and the button that asks the
// server for the challenge's match and goes to play it.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class VentanaRetar : public lm::Controller {
public:
    static constexpr int kNiveles = 4;
    explicit VentanaRetar(lm::Node* raiz);

    // Opens the window for the person with that id, name and picture.
    void Abrir(const std::string& idRival, const std::string& nombreRival, const std::string& fotoRival);
    void Init();
    void BotonReward(int nivel);  // 1..4
    void EmpezarReto();

    bool daily = false;  // the daily rival's variant: starting it also marks the daily match played
    lm::Node* Nodo() const { return ventana; }
    int Elegido() const { return elegido; }
    std::string PremioElegido() const;

private:
    lm::Node *ventana = nullptr, *nombre = nullptr, *empezar = nullptr;
    lm::Node* niveles[kNiveles] = {};
    std::string idRival, nombreRival, fotoRival;
    int elegido = kNiveles;
};
