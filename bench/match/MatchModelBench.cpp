// The match model alone, as the server runs it. Budgets: the bot's whole three-card match through the
// model under 2 ms CPU; replaying a recorded three-card match from its set-up and its inputs (decoding
// included) under 1 ms CPU, over a thousand verifications a second on one core.
#include <benchmark/benchmark.h>

#include "match/modelo/BotPartida.h"
#include "match/modelo/Registro.h"

namespace {

partida::Configuracion Config(int32_t semilla) {
    partida::Configuracion c;
    c.semilla = semilla;
    c.casino = 5;
    c.cartones = 3;
    c.partidasJugadas = 4;
    c.objetivoRival = 6000;
    c.usosBooster = 5;
    c.stockBoosters[1] = 5;
    return c;
}

void BM_PartidaDelBotEnElModelo(benchmark::State& state) {
    int32_t semilla = 1;
    int64_t entradas = 0;
    for (auto _ : state) {
        partida::Partida p = partida::BotPartida::JuegaSolo(Config(semilla++), {});
        entradas += static_cast<int64_t>(p.Entradas().size());
        benchmark::DoNotOptimize(p.Puntos());
    }
    state.counters["inputs/match"] =
        benchmark::Counter(static_cast<double>(entradas) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PartidaDelBotEnElModelo)->Unit(benchmark::kMillisecond);

void BM_VerificaPartidaDeTresCartones(benchmark::State& state) {
    // Eight recorded matches, verified in turn.
    struct Grabada {
        partida::Configuracion config;
        std::string texto;
        partida::Resumen resumen;
    };
    std::vector<Grabada> grabadas;
    for (int32_t s = 100; s < 108; ++s) {
        partida::Partida p = partida::BotPartida::JuegaSolo(Config(s), {});
        grabadas.push_back({Config(s), partida::CodificaEntradasTexto(p.Entradas()), p.ResumenPartida()});
    }
    size_t i = 0, rehusadas = 0;
    for (auto _ : state) {
        const Grabada& g = grabadas[i++ % grabadas.size()];
        partida::Repeticion r = partida::VerificaPartida(g.config, g.texto, g.resumen);
        rehusadas += r.aceptada ? 0 : 1;
        benchmark::DoNotOptimize(r.resumen.puntosAcumulados);
    }
    if (rehusadas) state.SkipWithError("a recorded match was refused");
    state.counters["verifications/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerificaPartidaDeTresCartones)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
