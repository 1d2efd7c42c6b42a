#pragma once
// Pieces the progression screens share in their layouts: the currency bar, windows and labels.
#include <string>

#include "platform/Icons.h"
#include "platform/Node.h"

namespace progression_layout {

lm::Node* SinToques(lm::Node* n);
// A counter pill "<nombre>Pill": the icon "icono" on a coloured disc, the amount in the text node <nombre>
// and, when `rotulo` is given, that caption ("rotulo") under the amount for counters an icon alone does not
// name.
lm::Node* Pastilla(lm::Node* barra, const std::string& nombre, lm::Vec2 pos, lm::Icon icono, lm::Color color,
                   const std::string& rotulo = {});
// A round button <nombre>: a disc with its icon and, when `texto` is given, its name under it ("Text").
lm::Node* Redondo(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, lm::Color color, lm::Icon icono,
                  const std::string& texto, float diametro = 150);
// A close button "cerrar" in the top-right corner of a panel of size `tam`.
lm::Node* BotonCerrar(lm::Node* panel, lm::Vec2 tam);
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
