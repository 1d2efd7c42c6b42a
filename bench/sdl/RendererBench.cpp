// Frame cost of the desktop renderer on a busy match screen, drawn off-screen at 1080 x 1920: three
// 5 x 5 cards, 25 balls in motion, 200 text nodes, the BINGO button, the energy bar and the ball timer.
// Frame after frame (only what moved is redrawn) and whole (every pixel drawn again).
// LUMORA_BENCH_PNG=path also writes one frame as a picture to look at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "backends/sdl/SdlOffscreenRenderer.h"
#include "platform/Palette.h"
#include "platform/Renderer.h"
#include "platform/Ui.h"

namespace {

using namespace lm;

struct BusyScreen {
    std::unique_ptr<Node> root = std::make_unique<Node>("Game");
    std::vector<Node*> balls;
    int textNodes = 0;

    Node* Label(Node* parent, Vec2 pos, Vec2 size, std::string text, float fontSize, Color color,
                FontFace font = FontFace::Display) {
        ++textNodes;
        Node* label =
            ui::Label(parent, "Label", pos, size, std::move(text), fontSize, color, HAlign::Centre, font);
        label->text->bold = true;
        return label;
    }

    void Card(int index, Vec2 centre) {
        Node* card =
            ui::Box(root.get(), "Carton" + std::to_string(index), centre, {340, 440}, palette::kPanel, 28);
        card->image->shadowSize = 18;
        card->image->outlineWidth = 4;
        card->image->outlineColor = palette::kPanelEdge;
        const char* letters = "BINGO";
        for (int col = 0; col < 5; ++col) {
            const float x = -136 + col * 68;
            Node* head = ui::Box(card, std::string(1, letters[col]), {x, -180}, {60, 56},
                                 palette::ColumnColour(col), 14);
            Label(head, {0, 0}, {56, 52}, std::string(1, letters[col]), 40, palette::kTextLight);
            for (int row = 0; row < 5; ++row) {
                const bool daubed = (row * 5 + col + index) % 4 == 0;
                Node* cell = ui::Box(card, std::to_string(row), {x, -112.f + row * 70}, {62, 62},
                                     daubed ? palette::kCardCellDaubed : palette::kCardCell, 14);
                cell->image->outlineWidth = 2;
                cell->image->outlineColor = palette::kPanelEdge;
                Label(cell, {0, 0}, {58, 58}, std::to_string(col * 15 + row * 3 + index + 1), 38,
                      daubed ? palette::kTextLight : palette::kTextDark);
            }
        }
    }

    void Ball(int i) {
        Node* ball =
            ui::Circle(root.get(), "Bola" + std::to_string(i), {0, 0}, 110, palette::ColumnColour(i % 5));
        ball->image->shadowSize = 10;
        ui::Circle(ball, "Face", {0, 0}, 74, palette::kCardCell);
        Label(ball, {0, 0}, {70, 70}, std::to_string(i * 3 + 1), 40, palette::kTextDark);
        balls.push_back(ball);
    }

    BusyScreen() {
        root->size = {1080, 1920};
        root->position = {540, 960};
        ui::Gradient(root.get(), "Fondo", {0, 0}, {1080, 1920}, palette::kSkyTop, palette::kSkyBottom);
        Node* top = ui::Box(root.get(), "Barra", {0, -880}, {1040, 130}, palette::kPanelDark, 36);
        Label(top, {-380, 0}, {240, 80}, "12 450", 56, palette::kTextGold);
        Label(top, {0, 0}, {240, 80}, "1:23", 64, palette::kTextLight);
        Label(top, {380, 0}, {240, 80}, "9 870", 56, palette::kTextLight);
        for (int i = 0; i < 3; ++i)
            Card(i, {-360.f + i * 360, -300});
        for (int i = 0; i < 25; ++i)
            Ball(i);

        Node* timer = ui::Ring(root.get(), "Timer", {-380, 330}, 180, 22, palette::kBingoGoldBottom);
        timer->image->fillMethod = FillMethod::Radial;
        timer->image->fillAmount = 0.62f;
        Node* energy = ui::Box(root.get(), "Energia", {120, 330}, {560, 54}, palette::kPanelDark, 27);
        Node* fill = ui::Gradient(energy, "Fill", {0, 0}, {560, 54}, palette::kGem, palette::kColumnB, 27);
        fill->image->fillMethod = FillMethod::Horizontal;
        fill->image->fillAmount = 0.45f;

        Node* bingo = ui::Gradient(root.get(), "Bingo", {0, 760}, {640, 220}, palette::kBingoLilacTop,
                                   palette::kBingoLilacBottom, 110);
        bingo->image->shadowSize = 24;
        bingo->Button();
        Node* face = ui::Gradient(bingo, "Face", {0, -6}, {560, 160}, palette::kBingoGoldTop,
                                  palette::kBingoGoldBottom, 80);
        face->image->outlineWidth = 6;
        face->image->outlineColor = palette::kBingoGoldRim;
        Node* word = Label(face, {0, 0}, {520, 140}, "BINGO", 110, palette::kBingoLabel);
        word->text->outlineWidth = 3;
        word->text->outlineColor = palette::kBingoGoldTop;

        // A list of the rival's and the player's recent points fills the rest up to 200 texts.
        Node* panel =
            ui::Box(root.get(), "Historial", {0, 520}, {1000, 240}, palette::kPanel.WithAlpha(0.9f), 24);
        for (int i = 0; textNodes < 200; ++i) {
            Label(panel, {-420.f + (i % 8) * 120, -100.f + (i / 8) * 18}, {110, 18},
                  "<b>+" + std::to_string(10 * i) + "</b> pts", 15, palette::kTextDark, FontFace::Text)
                ->text->rich = true;
        }
    }

    void Move(float t) {
        for (size_t i = 0; i < balls.size(); ++i) {
            const float phase = t * 0.8f + float(i) * 0.7f;
            balls[i]->position = {std::sin(phase) * 460,
                                  40 + std::cos(phase * 1.3f) * 120 + float(i % 3) * 40};
            balls[i]->rotation = phase * 40;
        }
    }
};

// The off-screen renderer with the busy screen and its draw list, stepped one frame at a time.
struct BusyFrames {
    sdl::SdlOffscreenRenderer offscreen;
    std::optional<BusyScreen> screen;
    std::optional<TreeRenderer> tree;
    DrawList list;
    float t = 0;

    // False (and the benchmark skipped) when the renderer cannot start.
    bool Init(benchmark::State& state) {
        std::string error;
        if (!offscreen.Init(error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        screen.emplace();
        tree.emplace(*offscreen.Metrics());
        return true;
    }
    // Moves the balls on by one frame and walks the tree into the draw list.
    void Step() {
        screen->Move(t += 1.f / 60);
        list.Clear();
        tree->Build(*screen->root, list);
    }
};

// The core's share of a frame: walking the tree into a draw list (layout and text measurement).
void BM_BusyScreenDrawList(benchmark::State& state) {
    BusyFrames frames;
    if (!frames.Init(state)) return;
    for (auto _ : state) {
        frames.Step();
        benchmark::DoNotOptimize(frames.list.commands.data());
    }
}
BENCHMARK(BM_BusyScreenDrawList)->Unit(benchmark::kMillisecond);

// One off-screen frame at the picture size given: the draw list, then its pixels. Frame after frame
// the renderer redraws only where the picture changed (here the balls' paths); whole, it redraws every
// pixel, as on the first frame of a screen.
void BusyScreenFrame(benchmark::State& state, bool retained) {
    const int width = int(state.range(0)), height = int(state.range(1));
    BusyFrames frames;
    if (!frames.Init(state)) return;
    frames.offscreen.SetRetained(retained);
    std::string error;
    double redrawn = 0;
    for (auto _ : state) {
        frames.Step();
        if (!frames.offscreen.Render(frames.list, width, height, error)) state.SkipWithError(error.c_str());
        for (const SDL_Rect& r : frames.offscreen.Redrawn())
            redrawn += double(r.w) * r.h / (double(width) * height);
    }
    // The share of the picture a frame redraws, on average.
    state.counters["redrawn"] = redrawn / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["commands"] = double(frames.list.Size());
    state.counters["texts"] = frames.screen->textNodes;
    if (const char* png = std::getenv("LUMORA_BENCH_PNG"); png && width == 1080 && retained) {
        if (!frames.offscreen.WritePng(frames.list, width, height, png, error)) std::cerr << error << "\n";
    }
}

void BM_BusyScreenFrame(benchmark::State& state) {
    BusyScreenFrame(state, true);
}
BENCHMARK(BM_BusyScreenFrame)
    ->Args({1080, 1920})
    ->Args({720, 1280})
    ->Args({540, 960})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_BusyScreenFullFrame(benchmark::State& state) {
    BusyScreenFrame(state, false);
}
BENCHMARK(BM_BusyScreenFullFrame)->Args({1080, 1920})->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
