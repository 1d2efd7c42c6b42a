#include "server/MatchReferee.h"

#include <algorithm>
#include <limits>

#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"

namespace lm::server {

namespace {

int ToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

partida::Configuracion MatchReferee::SetupOf(const PendingMatch& match, int64_t countedMatches) {
    partida::Configuracion c;
    c.semilla = static_cast<int32_t>(match.inputs.empty() ? match.seed : match.inputsSeed);
    c.casino = match.casino;
    c.cartones = match.cards;
    c.objetivoRival = ToInt(match.rivalPoints);
    c.reto = match.challengeId != 0;
    c.jugadorNuevo = countedMatches <= partida::kPartidasJugadorNuevo;
    return c;
}

int MatchReferee::SimulatedRivalScore(const PendingMatch& match) {
    partida::Configuracion c = SetupOf(match, std::numeric_limits<int64_t>::max());
    return partida::RepitePartida(c, {}).puntosRival;
}

MatchVerdict MatchReferee::Unverified(const PendingMatch& match, int64_t points,
                                      const std::string& declaredResult, int64_t countedMatches) {
    const int p = ToInt(points);
    const int counted = ToInt(countedMatches);
    MatchVerdict v;
    v.outcome = partida::DecideResultado(p, SimulatedRivalScore(match), false, counted);
    const partida::Desenlace quit = partida::DecideResultado(
        p, partida::RivalDelResultado(0, ToInt(match.rivalPoints), true), true, counted);
    // The target is never below the simulated score, so a quit never pays more than a normal end.
    if (declaredResult == quit.resultado && declaredResult != v.outcome.resultado) v.outcome = quit;
    return v;
}

MatchVerdict MatchReferee::Replayed(const PendingMatch& match, int64_t points, int64_t countedMatches) {
    MatchVerdict v;
    v.replayed = true;
    partida::Configuracion c = SetupOf(match, countedMatches);
    std::vector<partida::Entrada> entradas;
    std::string motivo;
    if (!partida::LeeDeclaracion(match.setup, c, &motivo) ||
        !partida::DecodificaEntradasTexto(match.inputs, entradas, &motivo)) {
        v.refused = true;
        v.reason = "the stored inputs cannot be read: " + motivo;
        return v;
    }
    const partida::Repeticion r = partida::RepitePartida(c, entradas);
    const bool quit = r.resumen.partidaQuitada;
    v.outcome = partida::DecideResultado(r.resumen.puntosAcumulados,
                                         partida::RivalDelResultado(r.puntosRival, c.objetivoRival, quit),
                                         quit, ToInt(countedMatches));
    if (!r.aceptada) {
        v.refused = true;
        v.reason = "the inputs are not a match: " + r.motivo;
    } else if (r.resumen.puntosAcumulados != points) {
        v.refused = true;
        v.reason = "the inputs give " + std::to_string(r.resumen.puntosAcumulados) + " points, not " +
                   std::to_string(points);
    }
    return v;
}

}  // namespace lm::server
