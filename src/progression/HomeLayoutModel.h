#pragma once
// The social home's rules, apart from any node: when the daily-game card shows and whom it challenges,
// when the daily rival's picture is fetched again, and what the challenge cards show. The screen only
// draws what these say.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Xoshiro128.h"
#include "platform/Json.h"
#include "ranking/RankingModel.h"

namespace home_layout {

// The daily-game card: the server's timer has run out and today's daily game is not yet played.
bool MuestraDailyGame(int dailyGameTimer, bool dailyNotDone);

// A row the daily game or "find a rival" may challenge: not the player's own and in no challenge with
// the player (challenged, challenging or waiting to be seen).
bool FilaLibre(const ranking::FilaRanking& fila, const std::string& miId);
// The daily game's rival: one of the free rows, each as likely; none when no row is free, so the draw
// always ends whatever the list holds.
std::optional<size_t> EligeRivalDiario(const std::vector<ranking::FilaRanking>& filas,
                                       const std::string& miId, lm::Xoshiro128& azar);

// The day of the month of a Unix time on the device's local clock (1..31).
int DiaDelMes(int64_t segundos);
// The daily rival's saved picture stands for the day it was saved on ("diaImagen") while its file is
// there; any other day, or a missing file, fetches a new one.
bool NecesitaFotoNueva(int diaImagen, int hoy, bool existeArchivo);

// What the two challenge cards show, from the challenges the player has received.
struct TarjetasReto {
    std::optional<size_t> fila;  // the row of the challenge both cards refer to (`amigoReto`)
    bool yourTurn = false;       // the your-turn card
    bool yourMatch = false;      // its "play" part: the player has still to play it
    bool yourResults = false;    // the results card: both played, the result not yet seen
};
// A finished challenge waiting to be seen comes before one waiting for the player, so the results card
// and its button always speak of the same challenge. Challenges whose challenger has no row are left out.
TarjetasReto LeeTarjetas(const std::vector<ranking::FilaRanking>& filas, const lm::Json& recibidos);

}  // namespace home_layout
