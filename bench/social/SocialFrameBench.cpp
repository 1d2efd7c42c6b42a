// The social screen with a social-network account of 5,000 friends: the friends' reply turned into
// rows (once per visit; budget 100 ms, a few frames' hitch at most), and a frame of the friends' tab
// being scrolled (logic, routines, tweens and the walk into the draw list; budget 0.3 ms, as the match
// screens' logic and draw list).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backend/Services.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "services/I18NDictionary.h"
#include "social/SocialManager.h"
#include "social/SocialScreens.h"

namespace {

// Requests go nowhere: the benchmark measures the screen, not the network.
class SinRed : public lm::HttpClient {
public:
    uint64_t Send(lm::HttpRequest, lm::HttpCallback) override { return ++n; }
    void Cancel(uint64_t) override {}
    void Poll() override {}
    size_t InFlight() const override { return 0; }
    uint64_t n = 0;
};

std::string CincoMilAmigos() {
    lm::Json data = lm::Json::array();
    for (int i = 0; i < 5000; ++i)
        data.push_back(
            {{"id", std::to_string(100000000000 + i)},
             {"name", "Friend number " + std::to_string(i)},
             {"picture", {{"data", {{"url", "http://127.0.0.1:9/" + std::to_string(i) + ".png"}}}}}});
    return lm::Json{{"data", data}}.dump();
}

struct Pantalla {
    Pantalla() {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        lm::Prefs::SetStore(nullptr);
        lm::HttpClient::Set(&red);
        I18NDictionary::dicTranslator.emplace();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        RegisterSocialScreens();
        lm::SceneManager::Get().Load("Social");
        lm::Engine::Get().Frame(1.0 / 60);
        social = lm::SceneManager::Get().Active()->GetController<SocialManager>();
    }
    ~Pantalla() {
        lm::Engine::Get().Shutdown();
        Services::instance = nullptr;
        services.reset();
        I18NDictionary::dicTranslator.reset();
        lm::HttpClient::Set(nullptr);
    }
    SinRed red;
    std::unique_ptr<Services> services;
    SocialManager* social = nullptr;
};

void BM_FiveThousandFriendsIntoRows(benchmark::State& state) {
    const std::string respuesta = CincoMilAmigos();
    for (auto _ : state) {
        state.PauseTiming();
        auto pantalla = std::make_unique<Pantalla>();
        state.ResumeTiming();
        pantalla->social->AmigosRedSocial(respuesta);
        benchmark::DoNotOptimize(pantalla->social->amigos->Filas().size());
        state.PauseTiming();
        pantalla.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiveThousandFriendsIntoRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// All 5,000 play: the social ranking's reply names each one's account, which gives each a send and a
// collect row in the presents tab (once per visit, same budget as the rows above).
void BM_FiveThousandPlayingFriendsNamed(benchmark::State& state) {
    const std::string respuesta = CincoMilAmigos();
    for (auto _ : state) {
        state.PauseTiming();
        auto pantalla = std::make_unique<Pantalla>();
        pantalla->social->AmigosRedSocial(respuesta);
        state.ResumeTiming();
        for (int i = 0; i < 5000; ++i)
            pantalla->social->AsignaPuntosSocial(std::to_string(100000000000 + i), 10 + i,
                                                 std::to_string(5000 + i));
        lm::Engine::Get().Frame(1.0 / 60);
        state.PauseTiming();
        pantalla.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiveThousandPlayingFriendsNamed)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameOfTheFriendsTabWithFiveThousandFriends(benchmark::State& state) {
    Pantalla pantalla;
    pantalla.social->AmigosRedSocial(CincoMilAmigos());
    lm::ScrollViewComponent& vista = *pantalla.social->amigos->Lista()->scroll;
    float paso = 37;
    for (auto _ : state) {
        if (vista.offset.y >= vista.ScrollLimit() || vista.offset.y <= 0) paso = -paso;
        vista.ScrollBy({0, paso});
        lm::Engine::Get().Frame(1.0 / 60);
        benchmark::DoNotOptimize(lm::Engine::Get().BuildDrawList().commands.size());
    }
}
BENCHMARK(BM_FrameOfTheFriendsTabWithFiveThousandFriends)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
