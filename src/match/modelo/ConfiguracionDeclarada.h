#pragma once
// The part of a match's set-up only the client knows (games played, chosen boosters, uses and stock held,
// the guided first match, the gameplay flags), as the one line of text it declares beside its inputs.
// The server fills in what it handed out itself (seed, casino, cards, rival target, the new-player rule)
// and checks the rest before it replays the match.
//
// Text: 18 decimal integers joined by ',': games played, the three box codes, booster uses, the stock of
// booster codes 1..9, then 0/1 for the guided first match, the refilled window box, the free daub's
// countdown and its first wait.
#include <string>
#include <string_view>

#include "match/modelo/Partida.h"

namespace partida {

std::string CodificaDeclaracion(const Configuracion& config);
// Writes the declared parts into `config`; false (and nothing written) when the text is not such a line.
bool LeeDeclaracion(std::string_view texto, Configuracion& config, std::string* motivo = nullptr);

}  // namespace partida
