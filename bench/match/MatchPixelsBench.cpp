// Frame cost of the busiest match screen as the desktop draws it, off-screen at 1080 x 1920: the
// three-card match played by the quick player, its logic, routines and tweens, the walk into a draw list
// laid out with the desktop's fonts and English texts, and that list's pixels. One iteration plays a whole
// match from its first balls to its end, so "frame_ms" is the mean frame over every moment of it and
// "worst_ms" the slowest single frame seen ("worst_at_s": how far into its match). Budget: a mean under 2 ms
// a frame (12 % of a 60 Hz frame).
//   retained:       each picture drawn over the last one where the screen changed (the desktop's way)
//   whole_frame:    every picture drawn whole
//   draw_list_only: no pixels, to tell the core's share (its texts measured by the desktop's fonts)
// LUMORA_BENCH_PNG=path also writes the first match's picture halfway through as a picture to look at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "BancoPartida.h"
#include "backends/sdl/SdlOffscreenRenderer.h"
#include "platform/Engine.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kMaxFramesAMatch = 60 * 200;
constexpr int kHalfwayFrame = 60 * 45;

enum class Drawing { Retained, WholeFrame, DrawListOnly };

// The share of the picture the last frame redrew; a picture drawn whole counts as all of it.
double RedrawnShare(const lm::sdl::SdlOffscreenRenderer& offscreen) {
    const std::vector<SDL_Rect>& areas = offscreen.Redrawn();
    if (areas.empty()) return 1;
    double pixels = 0;
    for (const SDL_Rect& area : areas)
        pixels += double(area.w) * area.h;
    return std::min(1.0, pixels / (double(kWidth) * kHeight));
}

void BM_ThreeCardMatchInPixels(benchmark::State& state, Drawing drawing) {
    using Clock = std::chrono::steady_clock;
    lm::sdl::SdlOffscreenRenderer offscreen;  // outlives the bench, which lays out with its metrics
    std::string error;
    if (!offscreen.Init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    offscreen.SetRetained(drawing == Drawing::Retained);
    BancoPartida banco(offscreen.Metrics());
    banco.TextosEnIngles();
    bool drawn = true;
    auto draw = [&] {
        const lm::DrawList& list = lm::Engine::Get().BuildDrawList();
        if (drawing == Drawing::DrawListOnly)
            benchmark::DoNotOptimize(list.commands.data());
        else
            drawn = drawn && offscreen.Render(list, kWidth, kHeight, error);
    };

    const char* png = std::getenv("LUMORA_BENCH_PNG");
    int match = 0;
    int64_t frames = 0;
    Clock::duration total{}, worst{};
    double worstAt = 0, redrawn = 0;
    for (auto _ : state) {
        // The opening frames are drawn too, untimed, so the first timed picture follows its own screen.
        state.PauseTiming();
        GameManager* gm = banco.Nueva(1 + match, draw);
        state.ResumeTiming();
        for (int frame = 0; drawn && !gm->gameEnded && frame < kMaxFramesAMatch; ++frame) {
            const Clock::time_point start = Clock::now();
            JuegaRapido(*gm, frame);
            lm::Engine::Get().Frame(BancoPartida::kDt);
            draw();
            const Clock::duration took = Clock::now() - start;
            total += took;
            if (took > worst) {
                worst = took;
                worstAt = frame * BancoPartida::kDt;
            }
            if (drawing == Drawing::Retained) redrawn += RedrawnShare(offscreen);
            if (png && match == 0 && frame == kHalfwayFrame && drawing != Drawing::DrawListOnly &&
                !offscreen.WritePng(lm::Engine::Get().BuildDrawList(), kWidth, kHeight, png, error))
                std::cerr << error << "\n";
            ++frames;
        }
        if (!drawn) {
            state.SkipWithError(error.c_str());
            return;
        }
        ++match;
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["frame_ms"] = frames ? ms(total) / double(frames) : 0.0;
    state.counters["worst_ms"] = ms(worst);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    if (drawing == Drawing::Retained) state.counters["redrawn"] = frames ? redrawn / double(frames) : 0.0;
    state.counters["worst_at_s"] = worstAt;
    state.counters["commands"] = double(lm::Engine::Get().BuildDrawList().Size());
}
// Two whole matches each (match seeds 1 and 2), the same two for every way of drawing.
BENCHMARK_CAPTURE(BM_ThreeCardMatchInPixels, retained, Drawing::Retained)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThreeCardMatchInPixels, whole_frame, Drawing::WholeFrame)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThreeCardMatchInPixels, draw_list_only, Drawing::DrawListOnly)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
