/*
 * Builds a verdict for a scored match out of the stored pending match, the claimed points and the
 * player's match count, keeping no state of its own. Both routes start from SetupOf. Without
 * inputs, the rival's score is simulated and the declared result merely chooses between two
 * computed outcomes; with inputs, the stored declaration completes the set-up and the replay
 * supplies the points that are judged. A refusal is reported in the verdict, not thrown.
 */
#include "server/MatchReferee.h"

#include <algorithm>
#include <limits>

#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"

namespace lm::server {

namespace {

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, so a huge claimed score
// cannot turn negative on its way into the match model.
int ToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

partida::Configuracion MatchReferee::SetupOf(const PendingMatch& match, int64_t countedMatches) {
    partida::Configuracion c;
    // Once inputs are stored, the seed kept with them takes over from the match's own, so that the
    // replay runs on the seed they were recorded with.
    c.semilla = static_cast<int32_t>(match.inputs.empty() ? match.seed : match.inputsSeed);
    c.casino = match.casino;
    c.cartones = match.cards;
    c.objetivoRival = ToInt(match.rivalPoints);
    c.reto = match.challengeId != 0;
    c.jugadorNuevo = countedMatches <= partida::kPartidasJugadorNuevo;
    return c;
}

int MatchReferee::SimulatedRivalScore(const PendingMatch& match) {
    // The largest possible count keeps jugadorNuevo false, so this simulation does not depend on
    // the player.
    partida::Configuracion c = SetupOf(match, std::numeric_limits<int64_t>::max());
    return partida::RepitePartida(c, {}).puntosRival;
}

MatchVerdict MatchReferee::Unverified(const PendingMatch& match, int64_t points,
                                      const std::string& declaredResult, int64_t countedMatches) {
    return Unverified(match, points, declaredResult, countedMatches, SimulatedRivalScore(match));
}

MatchVerdict MatchReferee::Unverified(const PendingMatch& match, int64_t points,
                                      const std::string& declaredResult, int64_t countedMatches,
                                      int simulatedRivalScore) {
    const int p = ToInt(points);
    const int counted = ToInt(countedMatches);
    MatchVerdict v;
    v.outcome = partida::DecideResultado(p, simulatedRivalScore, false, counted);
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
    std::string motivo;
    // Fills the declared part into c, so it must come before the replay; on failure the outcome
    // keeps its defaults.
    if (!partida::LeeDeclaracion(match.setup, c, &motivo)) {
        v.refused = true;
        v.reason = "the stored set-up cannot be read: " + motivo;
        return v;
    }
    const partida::Repeticion r = partida::VerificaPuntos(c, match.inputs, ToInt(points));
    const bool quit = r.resumen.partidaQuitada;
    // Decided from the replay's points, not the claimed ones, and filled in even when the score is
    // refused below.
    v.outcome = partida::DecideResultado(r.resumen.puntosAcumulados,
                                         partida::RivalDelResultado(r.puntosRival, c.objetivoRival, quit),
                                         quit, ToInt(countedMatches));
    if (!r.aceptada) {
        v.refused = true;
        v.reason = r.motivo;
    }
    return v;
}

}  // namespace lm::server
