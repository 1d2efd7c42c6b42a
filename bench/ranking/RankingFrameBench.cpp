// Frame cost of the ranking screen with 10,000 rows in the world list, scrolled a little every frame:
// logic, routines, tweens, the pooled rows set up again and the walk into the draw list. Budget: the
// match screens' logic and draw-list budget, under 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backend/Services.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "ranking/RankingManager.h"
#include "ranking/RankingScreens.h"
#include "services/I18NDictionary.h"

namespace {

void BM_FrameOfTheRankingWithTenThousandRows(benchmark::State& state) {
    lm::Log::SetConsoleLevel(lm::LogLevel::Error);
    lm::Prefs::SetStore(nullptr);
    I18NDictionary::dicTranslator.emplace();
    auto services = std::make_unique<Services>();
    Services::instance = services.get();
    auto& r = services->StateForTests().ranking;
    r.rankingParaSocial = lm::Json::array();
    for (int i = 0; i < 10000; ++i)
        r.rankingParaSocial.push_back(
            {{"user", {{"id", std::to_string(i)}, {"name", "Player " + std::to_string(i)}}},
             {"points", 100000 - i},
             {"position", i + 1}});
    r.tiempoFinalSemanal = services->Timestamp() + 86400;
    RegisterRankingScreens();
    lm::SceneManager::Get().Load("Ranking");
    lm::Engine::Get().Frame(1.0 / 60);
    RankingManager* m = lm::SceneManager::Get().Active()->GetController<RankingManager>();
    lm::ScrollViewComponent& vista = *m->contentWorld.scroll->scroll;
    float paso = 37;
    for (auto _ : state) {
        if (vista.offset.y >= vista.ScrollLimit() || vista.offset.y <= 0) paso = -paso;
        vista.ScrollBy({0, paso});
        lm::Engine::Get().Frame(1.0 / 60);
        benchmark::DoNotOptimize(lm::Engine::Get().BuildDrawList().commands.size());
    }
    lm::Engine::Get().Shutdown();
    Services::instance = nullptr;
    I18NDictionary::dicTranslator.reset();
}
BENCHMARK(BM_FrameOfTheRankingWithTenThousandRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
