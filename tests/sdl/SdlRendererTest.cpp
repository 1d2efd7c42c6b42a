// Off-screen pictures of small draw lists, checked pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "PictureFolder.h"
#include "backends/sdl/PixelPicture.h"
#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlOffscreenRenderer.h"
#include "backends/sdl/SdlRenderer.h"
#include "backends/sdl/TextCache.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Paths.h"

namespace lm::sdl {
namespace {

// Plain ints, so channels can be added and subtracted without wrapping and are printed in messages
// as numbers rather than characters.
struct Rgba {
    int r, g, b, a;
};

// Needs a surface with 32-bit pixels, since the pitch is divided by 4 to step whole rows.
// SDL_GetRGBA applies the surface's own format, so the result is right in any channel order. The
// position isn't checked: callers must stay inside the surface.
Rgba PixelAt(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint32*>(s->pixels) + y * (s->pitch / 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Compares red, green and blue one by one and ignores alpha, so a see-through colour must be
// blended with its background before it is passed in. One channel beyond the tolerance is enough
// to fail.
bool Near(Rgba p, Color c, int tolerance = 6) {
    return std::abs(p.r - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p.g - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p.b - int(std::lround(c.b * 255))) <= tolerance;
}

// The position is the middle of the box, in canvas units of 1080 x 1920, so its edges lie half the
// size away on either side.
DrawCmd Box(Vec2 centre, Vec2 size, Color color) {
    DrawCmd cmd;
    cmd.type = DrawCmd::Type::Shape;
    cmd.shape = Shape::Rect;
    cmd.transform = Affine::Translate(centre);
    cmd.size = size;
    cmd.color = color;
    return cmd;
}

// "BINGO" in big bold letters in the middle of an 800 x 300 box at the canvas centre.
DrawCmd BigWord(Color color) {
    DrawCmd text;
    text.type = DrawCmd::Type::Text;
    text.transform = Affine::Translate({540, 960});
    text.size = {800, 300};
    text.color = color;
    text.fontSize = 150;
    // The line is centred by hand: (800 - 600) / 2 = 100 across and (300 - 180) / 2 = 60 down.
    text.lines.push_back({"BINGO", {100, 60}, 600, true, 180});
    return text;
}

// A software renderer drawing into a surface of its own, and the game's fonts.
struct SoftwareTarget {
    // The surface is declared before the renderer, so it already exists when the renderer is made
    // on it. A failed step leaves a null pointer or a false flag, and Ready reports it; tests must
    // ask before they use the members.
    SoftwareTarget(int width, int height, Uint32 format)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format)),
          renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {
        std::string error;
        fontsLoaded = fonts.Load(error);
    }
    // The renderer goes first because it draws into the surface.
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    bool Ready() const { return surface && renderer && fontsLoaded; }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    SdlFonts fonts;
    bool fontsLoaded = false;
};

// Tests fill the list and call Draw; the picture holds what the list says at that moment, so a
// test that draws several cases must clear the list in between.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(offscreen.Init(error)) << error;
    }
    // At the default size one canvas unit is one pixel, so tests can use canvas positions as pixel
    // positions; at other sizes they must convert. The surface stays with the renderer and isn't
    // freed here. EXPECT is used because ASSERT can't return from a function that gives a value.
    SDL_Surface* Draw(int width = 1080, int height = 1920) {
        std::string error;
        SDL_Surface* s = offscreen.Render(list, width, height, error);
        EXPECT_NE(s, nullptr) << error;
        return s;
    }
    // Pixels inside the canvas box whose colour is near `c`.
    int CountNear(SDL_Surface* s, Rect box, Color c) {
        // The box is read as pixels, so this suits pictures drawn at the default size. Its right
        // and bottom edges are left out, which makes a 400 x 400 box exactly 160000 pixels.
        int count = 0;
        for (int y = int(box.y); y < int(box.y + box.h); ++y) {
            for (int x = int(box.x); x < int(box.x + box.w); ++x)
                count += Near(PixelAt(s, x, y), c, 12);
        }
        return count;
    }
    SdlOffscreenRenderer offscreen;
    DrawList list;
};

TEST_F(OffscreenTest, BoxIsDrawnInItsColourAtItsPlace) {
    const Color red = Color::Hex(0xE03030);
    list.commands.push_back(Box({300, 400}, {200, 100}, red));
    SDL_Surface* s = Draw();
    EXPECT_TRUE(Near(PixelAt(s, 300, 400), red));
    // The box covers x 200 to 400 and y 350 to 450, so this point is five pixels in from both
    // edges.
    EXPECT_TRUE(Near(PixelAt(s, 205, 355), red));               // just inside the corner
    EXPECT_TRUE(Near(PixelAt(s, 300, 470), palette::kSkyTop));  // below it: the empty canvas
    EXPECT_TRUE(Near(PixelAt(s, 410, 400), palette::kSkyTop));
}

TEST_F(OffscreenTest, TextLeavesGlyphPixelsInsideItsBox) {
    // A black plate under the white word, so no sky colour can be mistaken for a glyph.
    list.commands.push_back(Box({540, 960}, {800, 300}, Color::Hex(0x000000)));
    list.commands.push_back(BigWord(Color::Hex(0xFFFFFF)));
    SDL_Surface* s = Draw();
    // The 800 x 300 box around (540, 960) starts at x = 540 - 400 = 140 and y = 960 - 150 = 810.
    const int white = CountNear(s, {140, 810, 800, 300}, Color::Hex(0xFFFFFF));
    EXPECT_GT(white, 8000);           // strokes of five big letters
    EXPECT_LT(white, 800 * 300 / 2);  // and not a filled block
}

TEST_F(OffscreenTest, HalfRadialFillCoversHalfItsDisc) {
    const Color gold = palette::kBingoGoldBottom;
    DrawCmd disc = Box({540, 960}, {400, 400}, gold);
    disc.shape = Shape::Ellipse;
    disc.fillMethod = FillMethod::Radial;
    disc.fillAmount = 0.5f;
    disc.fillOrigin = 0;  // from the top, clockwise: the right half
    list.commands.push_back(disc);
    SDL_Surface* s = Draw();
    const double discArea = 3.14159265 * 200 * 200;
    const int covered = CountNear(s, {340, 760, 400, 400}, gold);
    // Half the disc is about 62800 pixels, and the tolerance allows about 3800 more or fewer. That
    // leaves room for softened edge pixels whose colour is too far from gold to be counted.
    EXPECT_NEAR(covered / discArea, 0.5, 0.03);
    EXPECT_TRUE(Near(PixelAt(s, 640, 960), gold));
    // This point is 100 left of the centre and well inside the radius of 200, so it can be empty
    // just because of the fill.
    EXPECT_FALSE(Near(PixelAt(s, 440, 960), gold));
}

TEST_F(OffscreenTest, LinearAndRingFillsKeepTheirShare) {
    // The shape spans x 340 to 740 and y 760 to 1160. Horizontal origin 0 fills from the left and
    // 1 from the right; vertical 0 fills from the bottom and 1 from the top. The ring is 40 thick
    // with an outer radius of 200, so points 190 from the centre fall in its band.
    struct Case {
        Shape shape;
        FillMethod method;
        int origin;
        Vec2 inside, outside;  // canvas points that must be filled / empty
    } cases[] = {
        {Shape::Rect, FillMethod::Horizontal, 0, {400, 960}, {680, 960}},
        {Shape::Rect, FillMethod::Horizontal, 1, {680, 960}, {400, 960}},
        {Shape::Rect, FillMethod::Vertical, 0, {540, 1100}, {540, 820}},
        {Shape::Rect, FillMethod::Vertical, 1, {540, 820}, {540, 1100}},
        {Shape::Ring, FillMethod::Radial, 0, {730, 960}, {350, 960}},
        {Shape::Ring, FillMethod::Radial, 2, {350, 960}, {730, 960}},  // from the bottom, clockwise: left
    };
    const Color green = palette::kColumnG;
    for (const Case& c : cases) {
        list.Clear();
        DrawCmd cmd = Box({540, 960}, {400, 400}, green);
        cmd.shape = c.shape;
        cmd.ringThickness = 40;
        cmd.fillMethod = c.method;
        cmd.fillAmount = 0.5f;
        cmd.fillOrigin = c.origin;
        list.commands.push_back(cmd);
        SDL_Surface* s = Draw();
        EXPECT_TRUE(Near(PixelAt(s, int(c.inside.x), int(c.inside.y)), green))
            << int(c.method) << "/" << c.origin;
        EXPECT_FALSE(Near(PixelAt(s, int(c.outside.x), int(c.outside.y)), green))
            << int(c.method) << "/" << c.origin;
    }
}

TEST_F(OffscreenTest, SeeThroughShapesAreBlendedOnceEverywhere) {
    // Wide rounded panels and circles: every inside pixel gets the one blend of half white over the sky.
    DrawCmd panel = Box({540, 600}, {1000, 240}, Color(1, 1, 1, 0.5f));
    panel.cornerRadius = 24;
    DrawCmd disc = Box({540, 1300}, {500, 500}, Color(1, 1, 1, 0.5f));
    disc.shape = Shape::Ellipse;
    list.commands = {panel, disc};
    SDL_Surface* s = Draw();
    // If pieces of a shape overlapped, the shared pixels would be blended twice and keep a quarter
    // of the sky instead of half. The tolerance of 3 is tight enough to show such seams.
    const Color once = Lerp(palette::kSkyTop, Color::Hex(0xFFFFFF), 0.5f);
    // The panel spans x 40 to 1040 and y 480 to 720, and the outermost samples are 20 inside its
    // edges, which is still within the rounded corners.
    for (int y = 500; y <= 700; y += 10) {
        for (int x = 60; x <= 1020; x += 30)
            EXPECT_TRUE(Near(PixelAt(s, x, y), once, 3)) << x << "," << y;
    }
    // The farthest sample is 140 across and 200 down from the centre, about 244 away, just inside
    // the radius of 250.
    for (int y = 1100; y <= 1500; y += 20) {
        for (int x = 400; x <= 680; x += 20)
            EXPECT_TRUE(Near(PixelAt(s, x, y), once, 3)) << x << "," << y;
    }
}

TEST_F(OffscreenTest, RoundedEdgesRampUpWithoutHoles) {
    // White on black: across a rounded corner every row climbs steadily to full white, with or without
    // an outline (small shapes come from the shape cache, large ones straight from geometry).
    for (float side : {62.f, 262.f}) {
        for (float outline : {0.f, 2.f}) {
            list.Clear();
            list.commands.push_back(Box({540, 960}, {600, 600}, Color::Hex(0x000000)));
            DrawCmd cell = Box({540, 960}, {side, side}, Color::Hex(0xFFFFFF));
            cell.cornerRadius = 14;
            cell.outlineWidth = outline;
            cell.outlineColor = Color::Hex(0x8050F0);
            list.commands.push_back(cell);
            SDL_Surface* s = Draw();
            // Scanning starts two pixels outside the left edge, at x = 507 and y = 929 for the
            // side of 62. The 14 rows match the corner radius, and 20 columns reach past the curve
            // into the flat inside.
            const int left = int(540 - side / 2) - 2, top = int(960 - side / 2);
            for (int y = top; y < top + 14; ++y) {
                int previous = 0;
                for (int x = left; x < left + 20; ++x) {
                    // Green is enough here: it is 0 on the black ground, 80 in the outline and 255
                    // in the fill, so it should climb with or without an outline.
                    const int g = PixelAt(s, x, y).g;
                    EXPECT_GE(g, previous - 4)
                        << "side " << side << " outline " << outline << " at " << x << "," << y;
                    // Compared with the highest value so far, not just the neighbour, so a dip
                    // made of several small steps is caught too.
                    previous = std::max(previous, g);
                }
            }
        }
    }
}

TEST_F(OffscreenTest, WideWindowLetterBoxesTheCanvas) {
    const Color blue = palette::kColumnB;
    list.commands.push_back(Box({540, 960}, {1080, 1920}, blue));
    SDL_Surface* s = Draw(1280, 720);
    // 720 / 1920 = 0.375: the canvas is 405 pixels wide, centred from x = 438.
    EXPECT_TRUE(Near(PixelAt(s, 640, 360), blue));
    EXPECT_TRUE(Near(PixelAt(s, 440, 10), blue));
    // The canvas ends near x = 842, so 840 must still be blue while 850 below must already show
    // the bar.
    EXPECT_TRUE(Near(PixelAt(s, 840, 710), blue));
    EXPECT_TRUE(Near(PixelAt(s, 430, 360), palette::kLetterbox));
    EXPECT_TRUE(Near(PixelAt(s, 850, 360), palette::kLetterbox));
    EXPECT_TRUE(Near(PixelAt(s, 20, 20), palette::kLetterbox));
}

TEST_F(OffscreenTest, ClipRotationAndButtonStates) {
    const Color lilac = palette::kBingoLilacBottom;
    // A clip around the top half of a box hides its bottom half.
    DrawCmd clip;
    clip.type = DrawCmd::Type::ClipPush;
    // The clip covers y 100 to 200 and the box y 100 to 300, so just the upper half may appear.
    clip.clip = {100, 100, 300, 100};
    list.commands.push_back(clip);
    list.commands.push_back(Box({250, 200}, {200, 200}, lilac));
    // Closes the push above; without it the shapes that follow would be cut to the same small
    // rectangle.
    list.commands.emplace_back().type = DrawCmd::Type::ClipPop;
    // A tall bar turned a quarter becomes a wide one.
    DrawCmd bar = Box({540, 700}, {20, 400}, lilac);
    // The turn is applied first and the move second, so the bar turns about its own middle. In the
    // other order it would swing round the canvas origin and land elsewhere.
    bar.transform = Affine::Translate({540, 700}) * Affine::Rotate(90);
    list.commands.push_back(bar);
    DrawCmd pressed = Box({300, 1200}, {150, 150}, lilac);
    pressed.pressed = true;
    DrawCmd disabled = Box({700, 1200}, {150, 150}, lilac);
    disabled.disabled = true;
    list.commands.push_back(pressed);
    list.commands.push_back(disabled);
    SDL_Surface* s = Draw();

    EXPECT_TRUE(Near(PixelAt(s, 250, 150), lilac));
    EXPECT_FALSE(Near(PixelAt(s, 250, 250), lilac));
    // The turned bar covers x 340 to 740 and y 690 to 710. This point is covered if the turn
    // happened, and the next one if it did not.
    EXPECT_TRUE(Near(PixelAt(s, 700, 700), lilac));
    EXPECT_FALSE(Near(PixelAt(s, 540, 850), lilac));
    EXPECT_TRUE(Near(PixelAt(s, 300, 1200), palette::PressedTint(lilac)));
    const Color grey = palette::DisabledTint(lilac);
    const Rgba g = PixelAt(s, 700, 1200);
    // The disabled tint carries its own alpha, which is used here as the mixing share over the
    // sky, because Near looks at colour alone.
    const Color over = Lerp(palette::kSkyTop, grey.WithAlpha(1), grey.a);  // drawn half see-through
    EXPECT_TRUE(Near(g, over, 8)) << g.r << "," << g.g << "," << g.b;
}

TEST_F(OffscreenTest, GradientShadowAndOutline) {
    DrawCmd panel = Box({540, 600}, {600, 400}, Color::Hex(0xFF0000));
    panel.gradient = GradientDir::Vertical;
    panel.color2 = Color::Hex(0x0000FF);
    panel.cornerRadius = 40;
    panel.outlineWidth = 10;
    panel.outlineColor = Color::Hex(0xFFFFFF);
    panel.shadowSize = 30;
    panel.shadowOffset = {0, 30};
    panel.shadowColor = Color::Hex(0x000000, 0.8f);
    list.commands.push_back(panel);
    SDL_Surface* s = Draw();
    // Both samples are 20 in from an edge, clear of the outline of 10. They sit about 5% from the
    // ends of the gradient, so each still holds a little of the other colour.
    const Rgba top = PixelAt(s, 540, 420), bottom = PixelAt(s, 540, 780);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 60);
    // The panel's left edge is at 240 and its outline reaches 250, so 245 is in the middle of the
    // line.
    EXPECT_TRUE(Near(PixelAt(s, 245, 600), Color::Hex(0xFFFFFF)));  // on the outline
    // The first point is 15 below the panel's bottom edge at 800, where the shadow moved down by
    // 30 shows; the second is far enough down to serve as bare sky.
    const Rgba shade = PixelAt(s, 540, 815), sky = PixelAt(s, 540, 900);
    EXPECT_LT(shade.r + shade.g + shade.b, sky.r + sky.g + sky.b - 20);  // shadow darkens below
    EXPECT_TRUE(Near(PixelAt(s, 200, 380), palette::kSkyTop));           // the rounded corner stays open
}

// A counting score makes a new text run every frame: the cache's pixels stay bounded, the newest run kept.
TEST_F(OffscreenTest, TextCacheStaysWithinItsPixelBound) {
    // Nothing is drawn into this small surface; the cache needs a renderer to make its textures
    // with.
    SoftwareTarget target(64, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(target.Ready());
    {
        // The inner block ends the cache, and with it the textures it holds, before the renderer
        // they belong to is destroyed.
        TextCache cache(target.renderer, target.fonts);
        TextTexture last;
        for (int score = 0; score < 600; ++score) {
            last = cache.Get(FontFace::Display, true, 160, 0, SDL_Color{255, 255, 255, 255},
                             "SCORE " + std::to_string(score * 5));
            // The bound may be passed by the size of the newest run, at four bytes a pixel,
            // because that run has to be kept for the caller even when it doesn't fit.
            ASSERT_LE(cache.Bytes(), TextCache::kMaxBytes + size_t(last.width) * last.height * 4);
        }
        EXPECT_NE(last.texture, nullptr);
        // 600 different texts went in, so fewer entries mean that older ones were dropped.
        EXPECT_LT(cache.Size(), 600u);
        TextTexture again = cache.Get(FontFace::Display, true, 160, 0, SDL_Color{255, 255, 255, 255},
                                      "SCORE " + std::to_string(599 * 5));
        // The same texture pointer shows that the last run was found in the cache and not made
        // again.
        EXPECT_EQ(again.texture, last.texture);
    }
}

class PictureTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        // Twice as wide as it is high, which the aspect test depends on.
        SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
        IMG_SavePNG(blue, folder.File("blue.png").c_str());
        SDL_FreeSurface(blue);
        // This file exists and can be opened but can't be decoded, a different failure from a name
        // that isn't found.
        std::FILE* broken = std::fopen(folder.File("broken.png").c_str(), "wb");
        std::fputs("not a picture", broken);
        std::fclose(broken);
    }
    // White as the tint leaves the picture's own colours unchanged. The file is given by bare name
    // and is found because the folder below has joined the asset roots.
    DrawCmd PictureCmd(Vec2 centre, std::string file) {
        DrawCmd cmd = Box(centre, {200, 200}, Color::Hex(0xFFFFFF));
        cmd.type = DrawCmd::Type::Picture;
        cmd.picture = std::move(file);
        return cmd;
    }
    PictureFolder folder{"lumora-sdl-pictures"};
};

TEST_F(PictureTest, PicturesAreTintedAndKeepTheirAspect) {
    list.commands.push_back(PictureCmd({300, 300}, "blue.png"));
    DrawCmd faded = PictureCmd({700, 300}, "blue.png");
    faded.opacity = 0.5f;
    faded.preserveAspect = true;  // 2:1 picture in a square box: a 200 x 100 band
    list.commands.push_back(faded);
    SDL_Surface* s = Draw();
    EXPECT_TRUE(Near(PixelAt(s, 300, 300), Color::Hex(0x0000FF)));
    // 90 below the centre and still blue: without preserveAspect the 2:1 picture is stretched over
    // the whole square.
    EXPECT_TRUE(Near(PixelAt(s, 300, 390), Color::Hex(0x0000FF)));
    EXPECT_TRUE(Near(PixelAt(s, 700, 300), Lerp(palette::kSkyTop, Color::Hex(0x0000FF), 0.5f), 8));
    // The band of the second picture covers y 250 to 350, so 80 below its centre the sky must
    // show.
    EXPECT_TRUE(Near(PixelAt(s, 700, 380), palette::kSkyTop));
}

TEST_F(PictureTest, LargeTurnedRoundedPictureIsDrawnWhole) {
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 1024, 1024, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(big, nullptr, SDL_MapRGBA(big->format, 0, 0, 255, 255));
    IMG_SavePNG(big, folder.File("big.png").c_str());
    SDL_FreeSurface(big);
    DrawCmd cmd = PictureCmd({540, 960}, "big.png");
    cmd.size = {1000, 1000};
    cmd.cornerRadius = 120;
    // Turned by 12 degrees, the rounded square reaches past both sides of the canvas, so parts of
    // it are cut off while its middle must stay whole.
    cmd.transform = Affine::Translate({540, 960}) * Affine::Rotate(12);
    list.commands.push_back(cmd);
    SDL_Surface* s = Draw();
    // The points are spread over different parts of the shape, so a missing piece shows up even
    // when the centre is drawn.
    for (Vec2 p : {Vec2{540, 960}, Vec2{250, 700}, Vec2{830, 1220}, Vec2{540, 530}}) {
        EXPECT_TRUE(Near(PixelAt(s, int(p.x), int(p.y)), Color::Hex(0x0000FF))) << p.x << "," << p.y;
    }
}

TEST_F(PictureTest, MissingOrBrokenPicturesShowAPlaceholderAndAreLoggedOnce) {
    LogCapture log;
    list.commands.push_back(PictureCmd({300, 300}, "nowhere.png"));
    list.commands.push_back(PictureCmd({700, 300}, "broken.png"));
    SDL_Surface* s = Draw();
    // The second drawing is there for the log: two warnings in all means one per picture, not one
    // per frame.
    Draw();
    const Rgba missing = PixelAt(s, 300, 300), broken = PixelAt(s, 700, 300);
    EXPECT_EQ(missing.r, broken.r);
    EXPECT_NEAR(missing.r, missing.b, 30);  // grey, not a colour
    // Near fails when one channel is more than 20 away, so the placeholder must stand out from the
    // sky.
    EXPECT_FALSE(Near(missing, palette::kSkyTop, 20));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("nowhere.png"));
    EXPECT_TRUE(log.Contains("broken.png"));
}

TEST_F(OffscreenTest, WritePngLeavesAReadableFileOrNothing) {
    list.commands.push_back(Box({540, 960}, {100, 100}, Color::Hex(0x00FF00)));
    const auto dir =
        std::filesystem::temp_directory_path() / ("lumora-sdl-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    const std::string good = (dir / "shot.png").string();
    ASSERT_TRUE(offscreen.WritePng(list, 720, 1280, good, error)) << error;
    SDL_Surface* back = IMG_Load(good.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 720);
    EXPECT_EQ(back->h, 1280);
    SDL_FreeSurface(back);

    // The parent folder doesn't exist, so the write has to fail, and the error must name the file.
    const std::string bad = (dir / "missing-folder" / "shot.png").string();
    EXPECT_FALSE(offscreen.WritePng(list, 720, 1280, bad, error));
    EXPECT_NE(error.find("shot.png"), std::string::npos);
    // A width of zero must be refused as well, before any file appears under the new name.
    EXPECT_FALSE(offscreen.WritePng(list, 0, 1280, good + "2", error));
    // One entry in the folder, the good picture, shows that neither failed call left a partial
    // file or made the missing folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

// The row blender against the plain formula, on rows whose lengths leave every remainder after the
// four-pixel steps, with see-through, solid and part-covered pixels and a faded picture.
TEST(PixelBlend, RowsMatchStraightAlphaOver) {
    // ARGB values with alpha 0, 255, 128, 64 and 192, so the skipped, copied and mixed cases all
    // occur.
    const uint32_t sources[] = {0x00FF0000u, 0xFF00FF00u, 0x800000FFu, 0x40FFFFFFu, 0xC0123456u};
    for (unsigned mod : {255u, 128u, 1u}) {
        // Zero checks the empty row, and nine is two steps of four with one pixel left over.
        for (int count = 0; count <= 9; ++count) {
            std::vector<uint32_t> src(static_cast<size_t>(count)), dst(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                // Steps of 3 through 5 entries visit all of them in five pixels, and adding the
                // count moves the start, so a source meets different places within a four-pixel
                // step.
                src[size_t(i)] = sources[(i * 3 + count) % 5];
                // Opaque, with colours that differ from pixel to pixel. The largest sum, at i = 8,
                // is 0xA8B8C8, so nothing carries into the alpha byte.
                dst[size_t(i)] = 0xFF000000u | uint32_t(0x203040 + i * 0x111111);
            }
            // BlendRow writes over its destination, so it works on a copy and dst keeps the values
            // the formula needs.
            std::vector<uint32_t> out = dst;
            BlendRow(out.data(), src.data(), count, mod);
            for (int i = 0; i < count; ++i) {
                const uint32_t s = src[size_t(i)], d = dst[size_t(i)], o = out[size_t(i)];
                // The picture's alpha and the fade multiply: 128 with a mod of 128 gives about
                // 0.25.
                const double a = (s >> 24) / 255.0 * mod / 255.0;
                EXPECT_EQ(o >> 24, 0xFFu);
                for (int shift = 0; shift < 24; shift += 8) {
                    const double want = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (1 - a);
                    // One level of difference is allowed for the rounding of whole-number
                    // arithmetic.
                    EXPECT_NEAR(double((o >> shift) & 0xFF), want, 1.0)
                        << "mod " << mod << " count " << count << " pixel " << i << " shift " << shift;
                }
            }
        }
    }
}

// A one-colour picture is kept as its coverage and blends as its full pixels would; a picture of two
// colours keeps its pixels.
TEST(PixelBlend, OneColourPicturesKeepOnlyTheirCoverage) {
    for (const bool twoColours : {false, true}) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(source && target);
        auto* in = static_cast<uint32_t*>(source->pixels);
        // Rows of seven 32-bit pixels have no padding, so the 7 x 3 surface can be walked as 21
        // pixels in a line.
        for (int i = 0; i < 21; ++i) {
            // Pixel 10 isn't a multiple of four, so it is visible with alpha 120 and really adds a
            // second colour. The clear pixels have another colour too, but must not count as one.
            const uint32_t rgb = twoColours && i == 10 ? 0x00FFFF00u : 0x00C03060u;
            // Every fourth pixel is clear, in another colour that is never seen.
            in[i] = i % 4 == 0 ? 0x00123456u : uint32_t(i * 12) << 24 | rgb;
        }
        SDL_FillRect(target, nullptr, 0x00404040u);
        const auto picture = PixelPicture::FromSurface(source);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->IsCoverage(), !twoColours);
        // Coverage takes one byte per pixel, 21 in all, against 84 for full pixels.
        EXPECT_EQ(picture->Bytes(), twoColours ? 21u * 4 : 21u);
        picture->BlendOnto(target, {0, 0, 7, 3}, {0, 0, 7, 3}, {0, 0, 7, 3}, 1.f);
        const auto* out = static_cast<const uint32_t*>(target->pixels);
        for (int i = 0; i < 21; ++i) {
            const double a = (in[i] >> 24) / 255.0;
            for (int shift = 0; shift < 24; shift += 8) {
                // A clear pixel has a = 0, so the expected value there is the grey 0x40 of the
                // target.
                const double want = ((in[i] >> shift) & 0xFF) * a + 0x40 * (1 - a);
                EXPECT_NEAR(double((out[i] >> shift) & 0xFF), want, 1.0) << "pixel " << i;
            }
        }
        // Pixel 9 has alpha 108, and a picture kept as coverage must put its single colour and
        // that alpha together again to give the original value.
        EXPECT_EQ(picture->ArgbPixels()[9], in[9]);
        SDL_FreeSurface(source);
        SDL_FreeSurface(target);
    }
}

// A window surface in another channel order is drawn through SDL's own copies: red text stays red.
TEST(PixelBlend, SurfacesInAnotherChannelOrderKeepTheirColours) {
    SoftwareTarget target(540, 960, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_TRUE(target.Ready());
    {
        SdlRenderer drawer(target.renderer, target.fonts);
        drawer.SetSoftwareTarget(target.surface);
        DrawList list;
        list.commands.push_back(Box({540, 960}, {800, 300}, Color::Hex(0x000000)));
        list.commands.push_back(BigWord(Color::Hex(0xFF0000)));
        drawer.Render(list, 540, 960);
        // SDL may hold drawing commands back in a batch, so they are flushed before the surface's
        // pixels are read.
        SDL_RenderFlush(target.renderer);
        int red = 0, blue = 0;
        // At half scale the 800 x 300 box becomes 400 x 150 around (270, 480), which gives these
        // limits.
        for (int y = 405; y < 555; ++y) {
            for (int x = 70; x < 470; ++x) {
                const Rgba p = PixelAt(target.surface, x, y);
                red += p.r > 200 && p.b < 60;
                blue += p.b > 200 && p.r < 60;
            }
        }
        EXPECT_GT(red, 2000);
        // If red and blue were swapped on the way, the word would be counted here instead.
        EXPECT_EQ(blue, 0);
    }
}

// Where the window's scale leaves a font between two whole pixel sizes (21 at half size is 10.5 px), the
// run rasterised at the nearest size is copied one to one: scaling it by the rest drops whole columns of
// small glyphs, and an 18 reads as a 13.
TEST_F(OffscreenTest, SmallTextIsCopiedPixelForPixel) {
    // White text on a black ground makes the red channel equal to the glyph's coverage, which is
    // what is compared with the run's alpha below.
    list.commands.push_back(Box({540, 960}, {1080, 1920}, Color::Hex(0x000000)));
    DrawCmd text;
    text.type = DrawCmd::Type::Text;
    text.transform = Affine::Translate({540, 960});
    text.size = {200, 60};
    text.color = Color::Hex(0xFFFFFF);
    text.fontSize = 21;
    text.lines.push_back({"18", {70, 10}, 60, true, 40});
    list.commands.push_back(text);
    SDL_Surface* s = Draw(540, 960);
    ASSERT_NE(s, nullptr);

    SoftwareTarget reference(8, 8, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(reference.Ready());
    TextCache cache(reference.renderer, reference.fonts);
    // Set before the run is requested, because the test needs the pixels kept beside the texture.
    cache.SetKeepPixels(true);
    // Size 11 is 10.5 rounded to a whole pixel size, and the text and style match the drawn line,
    // so this is the run the screen should show.
    const TextTexture run = cache.Get(FontFace::Display, true, 11, 0, SDL_Color{255, 255, 255, 255}, "18");
    ASSERT_NE(run.pixels, nullptr);
    const std::vector<uint32_t> alpha = run.pixels->ArgbPixels();
    // The first lit pixel of each picture, in reading order, lines the two up.
    auto firstLit = [](auto lit, int w, int h) {
        // Scans row by row and returns (-1, -1) when nothing is lit, which the assertions below
        // turn into a failure.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (lit(x, y)) return SDL_Point{x, y};
        return SDL_Point{-1, -1};
    };
    const SDL_Point inRun = firstLit(
        [&](int x, int y) { return (alpha[size_t(y * run.width + x)] >> 24) > 0; }, run.width, run.height);
    const SDL_Point onScreen = firstLit([&](int x, int y) { return PixelAt(s, x, y).r > 0; }, s->w, s->h);
    ASSERT_GE(inRun.x, 0);
    ASSERT_GE(onScreen.x, 0);
    int mismatched = 0;
    for (int y = 0; y < run.height; ++y) {
        for (int x = 0; x < run.width; ++x) {
            const int want = int(alpha[size_t(y * run.width + x)] >> 24);
            // The difference between the two first lit pixels moves a position in the run to its
            // place on the screen. If the run had been scaled, later columns would drift away from
            // this single offset.
            const Rgba got = PixelAt(s, onScreen.x - inRun.x + x, onScreen.y - inRun.y + y);
            mismatched += std::abs(got.r - want) > 1;
        }
    }
    EXPECT_EQ(mismatched, 0);
}

}  // namespace
}  // namespace lm::sdl
