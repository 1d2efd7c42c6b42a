/*
 * Holds the social home's decisions as plain functions that touch no nodes: when the daily game
 * shows, who can be challenged, when the daily picture is stale and which challenge the cards
 * present. HomeLayoutManager feeds them rows and replies and draws the results. Rows are returned
 * as indices, valid for the vector passed in.
 */
#include "progression/HomeLayoutModel.h"

#include <ctime>

#include "backend/ReplyJson.h"
#include "social/ReglasSociales.h"

namespace home_layout {

bool MuestraDailyGame(int dailyGameTimer, bool dailyNotDone) {
    return dailyGameTimer <= 0 && dailyNotDone;
}

bool FilaLibre(const ranking::FilaRanking& fila, const std::string& miId) {
    // A row without a user id cannot be challenged, and neither can the player's own.
    return fila.reto.estado == ranking::EstadoReto::Libre && !fila.userID.empty() &&
           !ranking::MismoUsuario(fila.userID, miId);
}

std::optional<size_t> EligeRivalDiario(const std::vector<ranking::FilaRanking>& filas,
                                       const std::string& miId, lm::Xoshiro128& azar) {
    // The draw is over the free rows alone: with rows 0, 2 and 5 free, drawing position 1 returns
    // row 2.
    std::vector<size_t> libres;
    for (size_t i = 0; i < filas.size(); ++i)
        if (FilaLibre(filas[i], miId)) libres.push_back(i);
    if (libres.empty()) return std::nullopt;
    return libres[static_cast<size_t>(azar.Range(0, static_cast<int>(libres.size()) - 1))];
}

// Uses the device's time zone, so the day changes at local midnight.
int DiaDelMes(int64_t segundos) {
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}

bool NecesitaFotoNueva(int diaImagen, int hoy, bool existeArchivo) {
    return !existeArchivo || diaImagen != hoy;
}

TarjetasReto LeeTarjetas(const std::vector<ranking::FilaRanking>& filas, const lm::Json& recibidos) {
    std::optional<size_t> resultados, turno;
    for (const lm::Json& reto : reply::ArrayOrEmpty(recibidos)) {
        const std::string retador = social::IdRetador(reto);
        std::optional<size_t> fila;
        for (size_t i = 0; i < filas.size() && !fila; ++i)
            if (ranking::MismoUsuario(filas[i].userID, retador)) fila = i;
        // A challenger outside the ranking has no row to name on a card, so the challenge is
        // passed over.
        if (!fila) continue;
        if (social::RetoTerminado(reto) && social::RetoNoVisto(reto)) {
            if (!resultados) resultados = fila;
        } else if (social::RetoPendiente(reto) && !turno) {
            turno = fila;
        }
    }
    TarjetasReto t;
    // Unseen results win over a pending turn, whatever their order. A pending challenge from row 3
    // and finished, unseen results from row 1 give fila 1, with yourTurn and yourResults true and
    // yourMatch false.
    t.fila = resultados ? resultados : turno;
    t.yourTurn = t.fila.has_value();
    t.yourResults = resultados.has_value();
    t.yourMatch = !resultados && turno;
    return t;
}

}  // namespace home_layout
