// What deciding a score costs the server: replaying a whole recorded three-card match from its stored
// set-up and inputs (decoding, the replay, the outcome), and deciding a score that came without inputs
// (the rival's simulated final score from the set-up alone).
#include <benchmark/benchmark.h>

#include "match/modelo/BotPartida.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"
#include "server/MatchReferee.h"

namespace {

using lm::server::MatchReferee;
using lm::server::PendingMatch;

struct Recorded {
    PendingMatch match;
    int points = 0;
    size_t inputs = 0;
};

// A three-card match in casino 5 as the server keeps it once the client's inputs have arrived.
Recorded ThreeCardMatch() {
    partida::Configuracion c;
    c.semilla = 88301;
    c.casino = 5;
    c.cartones = 3;
    c.objetivoRival = 15600;
    c.usosBooster = 5;
    c.boostersElegidos = {1, 2, 3};
    const partida::Partida played = partida::BotPartida::JuegaSolo(c, {});
    Recorded r;
    r.match.casino = c.casino;
    r.match.cards = c.cartones;
    r.match.seed = r.match.inputsSeed = c.semilla;
    r.match.rivalPoints = c.objetivoRival;
    r.match.setup = partida::CodificaDeclaracion(c);
    r.match.inputs = partida::CodificaEntradasTexto(played.Entradas());
    r.points = played.Puntos();
    r.inputs = played.Entradas().size();
    return r;
}

constexpr int64_t kSeasoned = 1000;  // past the new player's matches

void BM_VerifyThreeCardMatch(benchmark::State& state) {
    const Recorded r = ThreeCardMatch();
    for (auto _ : state) {
        auto verdict = MatchReferee::Replayed(r.match, r.points, kSeasoned);
        if (verdict.refused) state.SkipWithError(verdict.reason.c_str());
        benchmark::DoNotOptimize(verdict);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["inputs"] = static_cast<double>(r.inputs);
    state.counters["bytes"] = static_cast<double>(r.match.inputs.size());
}
BENCHMARK(BM_VerifyThreeCardMatch)->Unit(benchmark::kMicrosecond);

void BM_DecideScoreWithoutInputs(benchmark::State& state) {
    Recorded r = ThreeCardMatch();
    r.match.inputs.clear();
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchReferee::Unverified(r.match, r.points, "1", kSeasoned));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecideScoreWithoutInputs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
