// Groups of commands that move together: found, followed while they move, let go at rest or when
// their commands change.
#include "backends/web/WebMovedGroups.h"

#include <gtest/gtest.h>

namespace lm::web {
namespace {

// A still background, then a panel of `cells` boxes at `panel`, then a still banner.
DrawList Screen(Vec2 panel, size_t cells = 20, Color cellColour = Color::Hex(0x3366aa)) {
    DrawList list;
    auto box = [&](Vec2 at, Vec2 size, Color c) {
        DrawCmd cmd;
        cmd.transform = {1, 0, 0, 1, at.x, at.y};
        cmd.size = size;
        cmd.color = c;
        list.commands.push_back(cmd);
    };
    box({540, 960}, {1080, 1920}, Color::Hex(0x201040));
    for (size_t i = 0; i < cells; ++i)
        box(panel + Vec2{float(i % 5) * 120, float(i / 5) * 120}, {100, 100},
            i == 7 ? cellColour : Color::Hex(0x3366aa));
    box({540, 1800}, {900, 120}, Color::Hex(0xffcc00));
    return list;
}

struct Page {
    DamageTracker damage;
    WebMovedGroups moved;
    CanvasView view = CanvasView::Fit(1080, 1920);
    std::vector<WebMovedGroups::Run> Draw(const DrawList& list) {
        damage.Update(list, view);
        return moved.Find(list, damage, view);
    }
};

const Vec2 kRest{200, 600};

TEST(WebMovedGroups, APanelShakenIsOneGroupCopiedFromItsRestUntilItIsBackThere) {
    Page page;
    EXPECT_TRUE(page.Draw(Screen(kRest)).empty());
    EXPECT_TRUE(page.Draw(Screen(kRest + Vec2{1.5f, 0})).empty());  // one step: not yet a shake
    const auto first = page.Draw(Screen(kRest + Vec2{-0.75f, 1}));  // and back: a shake
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].first, 1u);
    EXPECT_EQ(first[0].last, 20u);
    EXPECT_FLOAT_EQ(first[0].shift.x, -0.75f);
    EXPECT_FLOAT_EQ(first[0].shift.y, 1);
    // Its box at rest holds the cells where they rest.
    EXPECT_LE(first[0].rest.x, 150);
    EXPECT_GE(first[0].rest.x + first[0].rest.w, 250 + 4 * 120);

    // Shaking on, and standing still for a frame: the same bitmap, shifted from the same rest.
    for (Vec2 shift : {Vec2{1, -2}, Vec2{1, -2}, Vec2{0.25f, 0}}) {
        const auto runs = page.Draw(Screen(kRest + shift));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].key, first[0].key);
        EXPECT_FLOAT_EQ(runs[0].shift.x, shift.x);
        EXPECT_TRUE(page.moved.Ended().empty());
    }
    // Back at rest: drawn as it is, over where its copy was.
    EXPECT_TRUE(page.Draw(Screen(kRest)).empty());
    ASSERT_EQ(page.moved.Ended().size(), 1u);
    EXPECT_EQ(page.moved.Ended()[0].x, first[0].rest.x);  // the last copy was shifted by a quarter pixel
    EXPECT_TRUE(page.Draw(Screen(kRest)).empty());        // and not taken up again
}

TEST(WebMovedGroups, NotAGroup) {
    struct Case {
        const char* what;
        size_t cells;
        Vec2 step, back;  // two steps from rest
    };
    const Case cases[] = {
        {"too few commands shaking together", WebMovedGroups::kMinCommands - 1, {1, 1}, {-1, -1}},
        {"sliding on, not turning back", 20, {1, 1}, {1, 1}},
        {"a slow sway turning back", 20, {0.2f, 0}, {-0.2f, 0}},
        {"too far a step to be a shake", 20, {1, 0}, {-WebMovedGroups::kMaxStep - 1, 0}},
    };
    for (const Case& c : cases) {
        Page page;
        page.Draw(Screen(kRest, c.cells));
        page.Draw(Screen(kRest + c.step, c.cells));
        EXPECT_TRUE(page.Draw(Screen(kRest + c.step + c.back, c.cells)).empty()) << c.what;
    }
}

TEST(WebMovedGroups, LetGoWhereItsCopyLayWhenACommandChangesOrItSlidesAway) {
    struct Case {
        const char* what;
        DrawList next;
    };
    const Case cases[] = {
        {"a cell changes colour mid-shake", Screen(kRest + Vec2{2, 1}, 20, Color::Hex(0xff0000))},
        {"slid away from its rest", Screen(kRest + Vec2{WebMovedGroups::kMaxShift + 3, 1})},
    };
    for (const Case& c : cases) {
        Page page;
        page.Draw(Screen(kRest));
        page.Draw(Screen(kRest + Vec2{-1, 0}));
        const auto runs = page.Draw(Screen(kRest + Vec2{3, 1}));
        ASSERT_EQ(runs.size(), 1u) << c.what;
        page.Draw(c.next);
        // The canvas holds the group where the copy put it, not where drawing its commands would.
        ASSERT_EQ(page.moved.Ended().size(), 1u) << c.what;
        EXPECT_EQ(page.moved.Ended()[0].x, runs[0].rest.x + 3) << c.what;
        EXPECT_EQ(page.moved.Ended()[0].y, runs[0].rest.y + 1) << c.what;
    }
}

TEST(DamageTracker, AreasAddedAfterAnUpdateAreRedrawn) {
    DamageTracker damage;
    const CanvasView view = CanvasView::Fit(1080, 1920);
    damage.Update(Screen(kRest), view);
    damage.Update(Screen(kRest), view);
    ASSERT_TRUE(damage.Rects().empty());
    damage.AddAreas({{100, 100, 50, 50}}, Screen(kRest));
    ASSERT_EQ(damage.Rects().size(), 1u);
    EXPECT_EQ(damage.Rects()[0], (PixelRect{100, 100, 50, 50}));
}

// Small changes far apart (daubs over three cards) stay apart where the backend can afford many areas,
// rather than merged into boxes over the still cells between them.
TEST(DamageTracker, ManyChangesFarApartStayApartUpToTheAreasAllowed) {
    auto cells = [](Color c) {
        DrawList list;
        for (int i = 0; i < 40; ++i) {
            DrawCmd cmd;
            cmd.transform = {1, 0, 0, 1, 100 + float(i % 5) * 200, 100 + float(i / 5) * 220};
            cmd.size = {40, 40};
            cmd.color = c;
            list.commands.push_back(cmd);
        }
        return list;
    };
    const CanvasView view = CanvasView::Fit(1080, 1920);
    for (size_t allowed : {DamageTracker::kMaxRects, size_t(128)}) {
        DamageTracker damage(allowed);
        damage.Update(cells(Color::Hex(0x3366aa)), view);
        damage.Update(cells(Color::Hex(0xff0000)), view);
        ASSERT_FALSE(damage.Whole());
        EXPECT_EQ(damage.Rects().size(), std::min<size_t>(40, allowed)) << allowed;
        int64_t area = 0;
        for (const PixelRect& r : damage.Rects())
            area += int64_t(r.w) * r.h;
        if (allowed >= 40) {
            EXPECT_EQ(area, 40 * int64_t(damage.Bounds()[0].w) * damage.Bounds()[0].h);
        }
    }
}

}  // namespace
}  // namespace lm::web
