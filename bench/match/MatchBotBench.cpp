// CPU time to simulate one whole three-card match played by the bot, headless: set-up, 90 s of running
// clock with boosters, the rival, the summary's count-up and the score post (answered by no server).
// Budget: under 50 ms a match at the headless harness's default 60 frames a second.
#include <benchmark/benchmark.h>

#include <memory>

#include "EntornoPartida.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BotJugador.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "services/I18NDictionary.h"
#include "services/VariablesRemotas.h"

namespace {

void BM_PartidaEnteraDelBot(benchmark::State& state) {
    lm::Log::SetConsoleLevel(lm::LogLevel::Error);
    const double dt = 1.0 / static_cast<double>(state.range(0));
    int64_t frames = 0, terminadas = 0;
    int semilla = 1;
    for (auto _ : state) {
        state.PauseTiming();
        entorno_partida::ReiniciaRuntime();
        auto services = std::make_unique<Services>();
        Services::instance = services.get();
        services->StateForTests().match.seed = semilla++;
        services->StateForTests().match.puntosRival = 6000;
        auto flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        for (auto* p : {&pref::Tutorial1, &pref::Tutorial2, &pref::Tutorial3, &pref::PrimeraVezTiempo,
                        &pref::PrimeraVezPuntos, &pref::TutorialSenalarBooster,
                        &pref::tutorialBoostersObligatorios, &pref::mostrarGato})
            p->Set(1);
        for (auto* p : {&pref::primerBingo, &pref::PrimeraVezBolaDeOro, &pref::PrimeraVezMarcaLibre})
            p->Set(2);
        pref::casinoElegido.Set(2);
        pref::primeras5.Set(6);
        BotJugador::Opciones o;
        o.imprimeResumen = false;
        state.ResumeTiming();

        BotJugador::Resultado r = BotJugador::JuegaPartida(o, 3, dt);

        state.PauseTiming();
        frames += r.frames;
        terminadas += r.terminada ? 1 : 0;
        entorno_partida::ReiniciaRuntime();
        flags.reset();
        services.reset();
        I18NDictionary::dicTranslator.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["finished"] =
        benchmark::Counter(static_cast<double>(terminadas), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PartidaEnteraDelBot)->Arg(60)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
