#pragma once
// The seasonal artwork of the classic home, drawn by the game: the city, the host character, the snowman
// and the title, in their normal, Christmas and summer looks.
#include <string>

#include "platform/Node.h"

namespace dibujo_temporada {

enum class Temporada { Normal, Navidad, Verano };

// A row of buildings with lit windows on a hill; Christmas adds snow and lights, summer the sun and sea.
lm::Node* Ciudad(lm::Node* padre, const std::string& nombre, Temporada temporada, lm::Vec2 pos);
// The host: a smiling girl; a Santa hat at Christmas, a sun hat and sunglasses in summer.
lm::Node* Anfitriona(lm::Node* padre, const std::string& nombre, Temporada temporada, lm::Vec2 pos);
lm::Node* MunecoDeNieve(lm::Node* padre, const std::string& nombre, lm::Vec2 pos);
// The game's name as the home's title; at Christmas with a snow cap and holly.
lm::Node* Titulo(lm::Node* padre, const std::string& nombre, Temporada temporada, lm::Vec2 pos);

}  // namespace dibujo_temporada
