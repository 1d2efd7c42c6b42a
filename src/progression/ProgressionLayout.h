#pragma once
// Pieces the progression screens share in their layouts: the currency bar, windows and labels.
#include <string>

#include "platform/Node.h"

namespace progression_layout {

lm::Node* SinToques(lm::Node* n);
// A currency pill "<nombre>Pill" holding an icon and the text node <nombre>.
lm::Node* Pastilla(lm::Node* barra, const std::string& nombre, lm::Vec2 pos, lm::Color icono, bool circulo);
// The bar of coins, gems, booster uses and trophies across the top, named "barra".
lm::Node* BarraMonedas(lm::Node* raiz);
// A dimmed full-screen layer <nombre> holding a rounded "panel" with a title; hidden.
lm::Node* Ventana(lm::Node* raiz, const std::string& nombre, lm::Vec2 tam, const std::string& titulo);
// A text with an outline that reads on any background.
lm::Node* Titulo(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, lm::Vec2 tam,
                 const std::string& texto, float tamLetra);
// A small bingo card drawn as a 5 x 5 grid in the column colours.
lm::Node* CartonDibujado(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, float ancho);

}  // namespace progression_layout
