// Frame cost of a busy three-card match: calling, daubing every called number on all cards, claims,
// multipliers, double ball speed and their tweens and routines; logic and node tree, no rendering.
// Budgets: under 0.3 ms a frame; a whole match in under 50 ms.
#include <benchmark/benchmark.h>

#include <functional>

#include "BancoPartida.h"
#include "platform/Scene.h"

namespace {

constexpr double kDt = BancoPartida::kDt;

void BM_FrameOfABusyThreeCardMatch(benchmark::State& state) {
    const bool conListaDeDibujo = state.range(0) != 0;
    BancoPartida banco;
    int seed = 1;
    GameManager* gm = banco.Nueva(seed);
    int frame = 0;
    for (auto _ : state) {
        JuegaRapido(*gm, frame++);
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
    BancoPartida banco;
    int seed = 100;
    for (auto _ : state) {
        banco.services->StateForTests().match.seed = ++seed;
        lm::SceneManager::Get().Load("GameMulticarton");
        lm::Engine::Get().Frame(kDt);
        GameManager* gm = lm::SceneManager::Get().FindController<GameManager>();
        int frame = 0;
        while (!gm->PartidaTerminada() && frame < 60 * 200) {
            JuegaRapido(*gm, frame++);
            lm::Engine::Get().Frame(kDt);
        }
        state.counters["frames"] = frame;
    }
}
BENCHMARK(BM_WholeThreeCardMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
