#pragma once
// The prize wheel screen ("Ruleta"): the two wheels of 12 sectors, the pointers and the spin button in the
// hub, the currency bar, the mascot with its speech bubbles and the prize presentation (hidden until a
// wheel stops). The sector labels are filled by RouletteManager from the server's wheels.
#include <string>

#include "platform/Icons.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace roulette_layout {

// Builds the screen's nodes and its RouletteManager.
void Construye(lm::Scene& escena);
// A prize label: the amount as its text and the icon as its first child "icono".
lm::Node* Etiqueta(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, float tamLetra);
// Shows `icono` ("CoinRoulette", "Gema", anything else a booster) on an icon node.
void PonIcono(lm::Node* nodo, const std::string& icono);

inline constexpr float kCentroY = -90;    // the wheels' centre on the canvas
inline constexpr float kDiametroF = 960;  // first (outer) wheel
inline constexpr float kDiametroS = 560;  // second (inner) wheel
inline constexpr float kRadioEtiquetaF = 380;
inline constexpr float kRadioEtiquetaS = 205;
inline constexpr float kPremioY = -40;  // the prize disc's centre

}  // namespace roulette_layout
