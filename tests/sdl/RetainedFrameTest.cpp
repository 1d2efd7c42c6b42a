// A renderer that keeps its pixels and redraws only what changed must end every frame with the same
// picture as one that draws each frame whole: an animated scene is drawn both ways, frame by frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "PictureFolder.h"
#include "backends/sdl/SdlOffscreenRenderer.h"
#include "platform/Palette.h"
#include "platform/Paths.h"

namespace lm::sdl {
namespace {

DrawCmd Shape(lm::Shape shape, Vec2 centre, Vec2 size, Color color, float turn = 0) {
    DrawCmd cmd;
    cmd.type = DrawCmd::Type::Shape;
    cmd.shape = shape;
    cmd.transform = Affine::Translate(centre) * Affine::Rotate(turn);
    cmd.size = size;
    cmd.color = color;
    return cmd;
}

DrawCmd Text(Vec2 centre, std::string text, float fontSize, Color color, float turn = 0) {
    DrawCmd cmd = Shape(lm::Shape::None, centre, {fontSize * 3, fontSize * 1.4f}, color, turn);
    cmd.type = DrawCmd::Type::Text;
    cmd.fontSize = fontSize;
    TextLine line;
    line.text = std::move(text);
    line.width = fontSize * 0.6f * float(line.text.size());
    line.height = fontSize * 1.3f;
    line.origin = {(cmd.size.x - line.width) / 2, (cmd.size.y - line.height) / 2};
    cmd.lines.push_back(line);
    return cmd;
}

// Frame `f` of a scene with what a match screen does: balls rolling over a card, a number changing,
// a fill running down, a scrolled list, two boxes trading places, a box that comes and goes, a
// see-through panel, a moving picture.
DrawList Scene(int f) {
    DrawList list;
    auto& c = list.commands;
    DrawCmd sky = Shape(lm::Shape::Rect, {540, 960}, {1080, 1920}, palette::kSkyTop);
    sky.gradient = GradientDir::Vertical;
    sky.color2 = palette::kSkyBottom;
    c.push_back(sky);

    DrawCmd card = Shape(lm::Shape::Rect, {540, 700}, {420, 520}, palette::kPanel);
    card.cornerRadius = 28;
    card.outlineWidth = 4;
    card.outlineColor = palette::kPanelEdge;
    card.shadowSize = 18;
    card.shadowColor = Color(0, 0, 0, 0.35f);
    card.shadowOffset = {0, 6};
    c.push_back(card);
    for (int i = 0; i < 4; ++i) {
        DrawCmd cell = Shape(lm::Shape::Rect, {420.f + i * 80, 600}, {64, 64},
                             (i + f / 6) % 3 == 0 ? palette::kCardCellDaubed : palette::kCardCell);
        cell.cornerRadius = 14;
        c.push_back(cell);
        c.push_back(Text({420.f + i * 80, 600}, std::to_string(10 + i), 34, palette::kTextDark));
    }

    DrawCmd glass = Shape(lm::Shape::Rect, {540, 1300}, {900, 260}, palette::kPanel.WithAlpha(0.85f));
    glass.cornerRadius = 24;
    c.push_back(glass);
    c.push_back(Text({540, 1300}, "+" + std::to_string(10 * (f / 7)) + " pts", 48, palette::kTextDark));

    DrawCmd ring = Shape(lm::Shape::Ring, {200, 1000}, {180, 180}, palette::kBingoGoldBottom);
    ring.ringThickness = 22;
    ring.fillMethod = FillMethod::Radial;
    ring.fillAmount = 1 - float(f % 30) / 30;
    c.push_back(ring);

    // A scrolled list: its rows slide under a clip.
    DrawCmd clip;
    clip.type = DrawCmd::Type::ClipPush;
    clip.clip = {700, 900, 300, 200};
    c.push_back(clip);
    for (int row = 0; row < 4; ++row) {
        DrawCmd item = Shape(lm::Shape::Rect, {850, 880.f + row * 70 + float(f * 3 % 70)}, {280, 60},
                             palette::ColumnColour(row));
        item.cornerRadius = 12;
        c.push_back(item);
    }
    DrawCmd pop;
    pop.type = DrawCmd::Type::ClipPop;
    c.push_back(pop);

    // Two overlapping boxes that trade places in the drawing order.
    DrawCmd red = Shape(lm::Shape::Rect, {160, 300}, {160, 160}, palette::ColumnColour(1));
    DrawCmd blue = Shape(lm::Shape::Rect, {230, 360}, {160, 160}, palette::ColumnColour(0));
    c.push_back((f / 5) % 2 ? red : blue);
    c.push_back((f / 5) % 2 ? blue : red);
    if ((f / 4) % 2 == 0) c.push_back(Shape(lm::Shape::Ellipse, {900, 250}, {120, 80}, palette::kGem));
    // A shadowed button first shown well into the scene, far from the picture's corner: its cached
    // pictures are made while only a small area is being redrawn.
    if (f >= 9) {
        DrawCmd button = Shape(lm::Shape::Rect, {860, 1720}, {300, 120}, palette::kBingoLilacTop);
        button.cornerRadius = 40;
        button.shadowSize = 14;
        button.shadowColor = Color(0, 0, 0, 0.4f);
        button.shadowOffset = {0, 8};
        c.push_back(button);
        DrawCmd badge = Shape(lm::Shape::Ellipse, {1000, 1660}, {60, 60}, palette::ColumnColour(2));
        badge.shadowSize = 6;
        badge.shadowColor = Color(0, 0, 0, 0.4f);
        c.push_back(badge);
    }

    DrawCmd picture = Shape(lm::Shape::Rect, {300.f + f * 7, 1600}, {160, 160}, Color(1, 1, 1, 1));
    picture.type = DrawCmd::Type::Picture;
    picture.picture = "stripes.png";
    c.push_back(picture);

    for (int i = 0; i < 6; ++i) {
        const float phase = float(f) * 0.11f + float(i) * 0.9f;
        const Vec2 at{540 + std::sin(phase) * 380, 880 + std::cos(phase * 1.3f) * 160};
        DrawCmd ball = Shape(lm::Shape::Ellipse, at, {110, 110}, palette::ColumnColour(i % 5), phase * 40);
        ball.shadowSize = 10;
        ball.shadowColor = Color(0, 0, 0, 0.4f);
        ball.shadowOffset = {0, 4};
        c.push_back(ball);
        c.push_back(Shape(lm::Shape::Ellipse, at, {74, 74}, palette::kCardCell, phase * 40));
        c.push_back(Text(at, std::to_string(i * 11 + 7), 40, palette::kTextDark, phase * 40));
    }
    return list;
}

class RetainedFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(retained.Init(error)) << error;
        ASSERT_TRUE(whole.Init(error)) << error;
        whole.SetRetained(false);
        SDL_Surface* stripes = SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int band = 0; band < 6; ++band) {
            const SDL_Rect r{0, band * 8, 48, 8};
            SDL_FillRect(stripes, &r, band % 2 ? 0xFF2050E0u : 0xFFF0C020u);
        }
        IMG_SavePNG(stripes, folder.File("stripes.png").c_str());
        SDL_FreeSurface(stripes);
    }
    // Pixels of the two pictures that differ at all.
    static int Differences(SDL_Surface* a, SDL_Surface* b) {
        int count = 0;
        for (int y = 0; y < a->h; ++y) {
            const auto* ra =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
            const auto* rb =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
            for (int x = 0; x < a->w; ++x)
                count += (ra[x] | 0xFF000000u) != (rb[x] | 0xFF000000u);
        }
        return count;
    }
    PictureFolder folder{"lumora-retained"};
    SdlOffscreenRenderer retained, whole;
};

TEST_F(RetainedFrameTest, EveryFrameMatchesTheWholeDrawing) {
    // 720 x 1280 scales the canvas by two thirds, so no edge falls on whole pixels by luck.
    for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        int partialFrames = 0;
        for (int f = 0; f < 36; ++f) {
            const DrawList list = Scene(f);
            std::string error;
            SDL_Surface* kept = retained.Render(list, width, height, error);
            ASSERT_NE(kept, nullptr) << error;
            partialFrames += !retained.Redrawn().empty() && retained.Redrawn().front().w < width;
            SDL_Surface* fresh = whole.Render(list, width, height, error);
            ASSERT_NE(fresh, nullptr) << error;
            ASSERT_EQ(Differences(kept, fresh), 0) << "frame " << f << " at " << width << "x" << height;
        }
        EXPECT_GT(partialFrames, 20) << "most frames should redraw only part of the picture";
    }
}

TEST_F(RetainedFrameTest, UnchangedFrameRedrawsNothingAndSizeChangeRedrawsAll) {
    const DrawList list = Scene(3);
    std::string error;
    ASSERT_NE(retained.Render(list, 540, 960, error), nullptr) << error;
    ASSERT_NE(retained.Render(list, 540, 960, error), nullptr) << error;
    EXPECT_TRUE(retained.Redrawn().empty());
    SDL_Surface* resized = retained.Render(list, 600, 960, error);
    ASSERT_NE(resized, nullptr) << error;
    ASSERT_EQ(retained.Redrawn().size(), 1u);
    EXPECT_EQ(retained.Redrawn().front().w, 600);
    SDL_Surface* fresh = whole.Render(list, 600, 960, error);
    EXPECT_EQ(Differences(resized, fresh), 0);
}

}  // namespace
}  // namespace lm::sdl
