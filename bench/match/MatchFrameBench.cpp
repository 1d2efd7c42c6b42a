// Frame cost of a busy three-card match: calling, daubing every called number on all cards, claims,
// multipliers, double ball speed and their tweens and routines; logic and node tree, no rendering.
// Budgets: under 0.3 ms a frame; a whole match in under 50 ms.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "EntornoPartida.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/GameManager.h"
#include "match/MatchScreens.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "services/I18NDictionary.h"
#include "services/VariablesRemotas.h"

namespace {

constexpr double kDt = 1.0 / 60;

struct Banco {
    std::unique_ptr<Services> services;
    std::unique_ptr<VariablesRemotas> flags;

    Banco() {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        entorno_partida::ReiniciaRuntime();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        entorno_partida::TutorialesVistos();
        pref::casinoElegido.Set(9);
        pref::numeroCartones.Set(3);
        pref::GamesPlayed.Set(5);
        RegisterMatchScreens();
    }
    ~Banco() { lm::Engine::Get().Shutdown(); }

    GameManager* Nueva(int seed) {
        services->seed = seed;
        lm::SceneManager::Get().Load("GameMulticarton");
        lm::Engine::Get().Frame(kDt);
        for (int i = 0; i < 215; ++i)
            lm::Engine::Get().Frame(kDt);
        return GameManager::instance;
    }
};

// What a quick player does in one frame: daub the newest called number wherever it is, claim when gold,
// and now and then switch on a multiplier.
void Juega(GameManager& gm, int frame) {
    if (frame % 20 == 0 && !gm.numerosUsadosBolas.empty()) {
        ParNumero par = gm.numerosUsadosBolas.back();
        for (int c = 1; c <= 3; ++c)
            if (Casilla* celda = gm.GetCasilla(par.letra, par.numero, c); celda && !celda->yaPulsada)
                celda->PulsaCasilla();
    }
    if (frame % 45 == 0 && gm.bingoButtonGold && gm.bingoButtonGold->ActiveSelf()) gm.ComprobarBingo(false);
    if (frame % 900 == 300) gm.DoblePuntos();
    if (frame % 900 == 600 && !gm.dobleVelocidadBolas) gm.SumarExp(1);
}

void BM_FrameOfABusyThreeCardMatch(benchmark::State& state) {
    const bool conListaDeDibujo = state.range(0) != 0;
    Banco banco;
    int seed = 1;
    GameManager* gm = banco.Nueva(seed);
    int frame = 0;
    for (auto _ : state) {
        Juega(*gm, frame++);
        lm::Engine::Get().Frame(kDt);
        if (conListaDeDibujo) benchmark::DoNotOptimize(lm::Engine::Get().BuildDrawList().commands.size());
        if (gm->gameEnded) {
            state.PauseTiming();
            gm = banco.Nueva(++seed);
            frame = 0;
            state.ResumeTiming();
        }
    }
    std::function<int(const lm::Node&)> cuenta = [&](const lm::Node& n) {
        int k = 1;
        for (auto& c : n.Children())
            k += cuenta(*c);
        return k;
    };
    state.counters["nodes"] = cuenta(*lm::SceneManager::Get().Active()->Root());
}
// Arg 0: logic, routines, tweens and the node tree; arg 1: the same plus the walk into a draw list.
BENCHMARK(BM_FrameOfABusyThreeCardMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A whole three-card match from the screen load to the end of the clock, played as above.
void BM_WholeThreeCardMatch(benchmark::State& state) {
    Banco banco;
    int seed = 100;
    for (auto _ : state) {
        banco.services->seed = ++seed;
        lm::SceneManager::Get().Load("GameMulticarton");
        lm::Engine::Get().Frame(kDt);
        GameManager* gm = GameManager::instance;
        int frame = 0;
        while (!gm->PartidaTerminada() && frame < 60 * 200) {
            Juega(*gm, frame++);
            lm::Engine::Get().Frame(kDt);
        }
        state.counters["frames"] = frame;
    }
}
BENCHMARK(BM_WholeThreeCardMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
