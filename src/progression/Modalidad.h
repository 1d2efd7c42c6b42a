#pragma once
// One mode entry of the card-choice screen: its name, the entry costs for one, two and three cards, the
// prize of a win and the play button.
#include <string>

#include "platform/Scene.h"

class Modalidad : public lm::Controller {
public:
    explicit Modalidad(lm::Node* entrada);

    lm::Node *nombre = nullptr, *entryCost = nullptr, *entryCost2 = nullptr, *entryCost3 = nullptr;
    lm::Node *coinsReward = nullptr, *copasReward = nullptr, *botonPlay = nullptr;
    lm::Node* Entrada() const { return entrada; }

    int coste = 1;
    int coinsGanar = 0, copasGanar = 0;

    // The name shown for a mode identifier; empty for an unknown one (the name stays as laid out).
    static std::string NombreModo(const std::string& identificador);

    // Writes the texts, keeps the costs and the prize as integers and locks play when the coins held do
    // not reach the one-card cost.
    void Init(const std::string& identificador, const std::string& coste1, const std::string& coste2,
              const std::string& coste3, const std::string& coins, const std::string& copas);
    void PlayButton();

private:
    lm::Node* entrada;
};
