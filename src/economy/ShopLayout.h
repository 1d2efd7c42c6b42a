#pragma once
// The shop's screen ("Tienda", "TiendaBoosters"): the currency bar, the three chests with their prices
// and contents, the gem offers (gems for coins, the free-gems video), the no-gems pop-up, and the reveal
// layer that opens a chest and shows its cards. Nodes only; ShopManager drives them.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

namespace shop_layout {

// Builds the screen's nodes and its ShopManager.
void Construye(lm::Scene& escena);
// A chest drawn in the colours of chest 1..3: body "cuerpo", band "banda", lock "cerradura" and the lid
// "tapa" (which the opening lifts), `ancho` wide.
lm::Node* Cofre(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, float ancho, int cofre);

inline constexpr float kCofreReveladoY = -170;  // the opening chest's centre on the canvas

}  // namespace shop_layout
