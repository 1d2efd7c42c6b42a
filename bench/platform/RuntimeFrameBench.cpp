// Per-frame cost of the runtime on a busy screen: 2,000 live tweens, 500 waiting routines and a
// 3,000-node tree, including the walk of the tree into a draw list. Budget: under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Engine.h"
#include "platform/FontMetrics.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

using namespace lm;

namespace {

// Never finishes, so a started waiter stays in the scheduler and the number of waiting routines
// holds steady; seconds is taken by value, so the suspended coroutine keeps its own copy.
Routine Waiter(float seconds) {
    for (;;)
        co_await WaitSeconds(seconds);
}

// Three card-like panels of cells with numbers, a header, buttons and a score list: 3,000 nodes.
void BuildBusyScreen(Scene& scene) {
    Node* root = scene.Root();
    // Starts at 1 for the root. Each panel adds 1 + 330 * 3 = 991, so three panels bring it to
    // 2974 and the limit of 3000 never cuts a card short.
    int made = 1;
    for (int card = 0; card < 3 && made < 3000; ++card) {
        std::string cardName = "Carton";
        cardName += std::to_string(card + 1);
        Node* panel =
            ui::Box(root, cardName, {0, -500.0f + card * 520}, {1000, 500}, Color::Hex(0xFFFFFF), 24);
        ++made;
        for (int cell = 0; cell < 330 && made < 3000; ++cell) {
            // Fifteen columns by 22 rows: x runs from -450 to 446 and y from -220 to 200, which
            // keeps the 60 x 18 cells inside the 1000 x 500 panel.
            Vec2 pos{-450.0f + (cell % 15) * 64, -220.0f + (cell / 15) * 20};
            std::string cellName = "C";
            cellName += std::to_string(cell);
            Node* box = ui::Box(panel, cellName, pos, {60, 18}, Color::Hex(0xEDE7F6), 6);
            ui::Label(box, "N", {0, 0}, {60, 18}, std::to_string(cell % 75 + 1), 16, Color::Hex(0x2B2140));
            ui::Circle(box, "Mark", {0, 0}, 14, Color::Hex(0xFF6FA8, 0.8f));
            made += 3;
        }
    }
    // Tops the tree up from 2974 to 3000 with 13 buttons, each counted as two nodes and all
    // stacked at the same place.
    while (made < 3000) {
        std::string buttonName = "B";
        buttonName += std::to_string(made);
        ui::Button(root, buttonName, {0, 800}, {200, 80}, Color::Hex(0x6B4FA0), "Play <b>now</b>", nullptr);
        made += 2;
    }
}

// Counts the node itself plus its whole subtree, so a leaf gives 1; this measures the real tree
// instead of relying on the builder's tally.
size_t CountNodes(const Node& n) {
    size_t count = 1;
    for (auto& c : n.Children())
        count += CountNodes(*c);
    return count;
}

void BM_RuntimeFrame(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Error);
    ApproximateFontMetrics metrics;
    Engine& engine = Engine::Get();
    engine.SetFontMetrics(&metrics);
    SceneManager::Get().Register("Busy", BuildBusyScreen);
    SceneManager::Get().Load("Busy");
    // Run outside the timed loop, so the first frame after the load is not measured.
    engine.Frame(1.0 / 60);
    Scene* scene = SceneManager::Get().Active();

    // Tweens on the cells, looping for ever so the count stays at 2,000.
    std::vector<Node*> cells;
    // Takes the root's grandchildren: the 990 cell boxes, plus whatever children the buttons have.
    for (auto& card : scene->Root()->Children())
        for (auto& cell : card->Children())
            cells.push_back(cell.get());
    // Gives 500 tweens of each kind; the index wraps round the list, so a node carries about two.
    for (int i = 0; i < 2000; ++i) {
        Node* n = cells[static_cast<size_t>(i) % cells.size()];
        switch (i % 4) {
            case 0:
                Tweens::Scale(n, 1.1f, 0.8f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                Tweens::Fade(n, 0.6f, 1.3f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 2:
                Tweens::Rotate(n, 10, 0.5f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
                break;
            default:
                Tweens::ColorTo(n, Color::Hex(0xFFD54A), 2).SetLoops(-1, LoopType::Restart);
                break;
        }
    }
    // Indexing needs no wrap, as there are at least 990 entries. Waits run from 0.5 to 3.2 s in
    // ten steps, 50 routines on each, which spreads the wake-ups over different frames.
    for (int i = 0; i < 500; ++i)
        cells[static_cast<size_t>(i)]->StartRoutine(Waiter(0.5f + (i % 10) * 0.3f));

    size_t commands = 0;
    for (auto _ : state) {
        engine.Frame(1.0 / 60);
        commands = engine.BuildDrawList().Size();
        benchmark::DoNotOptimize(commands);
    }
    // Read before Shutdown, while the scene is still in use, to show the load the timed frames
    // really carried.
    state.counters["tweens"] = static_cast<double>(Tweens::ActiveCount());
    state.counters["routines"] = static_cast<double>(RoutineScheduler::Get().Count());
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["nodes"] = static_cast<double>(CountNodes(*scene->Root()));
    engine.Shutdown();
    // The engine holds a pointer to the local metrics, so it is cleared before they go out of
    // scope.
    engine.SetFontMetrics(nullptr);
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
