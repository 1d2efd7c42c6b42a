// The still part of a frame kept by the page as a bitmap: where it ends, when it is kept and when it may
// stand for the commands beneath.
#include "backends/web/WebBackdrop.h"

#include <gtest/gtest.h>

namespace lm::web {
namespace {

using Mode = WebBackdrop::Mode;

DrawCmd Box(float x, float y, float w, float h, Color c) {
    DrawCmd cmd;
    cmd.transform = {1, 0, 0, 1, x + w / 2, y + h / 2};
    cmd.size = {w, h};
    cmd.color = c;
    return cmd;
}

DrawCmd Clip(bool push) {
    DrawCmd cmd;
    cmd.type = push ? DrawCmd::Type::ClipPush : DrawCmd::Type::ClipPop;
    cmd.clip = {0, 0, 1080, 1920};
    return cmd;
}

// A screen of `beneath` small boxes, then a dimming shape over the whole canvas at `dim`'s opacity and a
// window `slide` pixels down.
DrawList Screen(size_t beneath, float dim, float slide = 0) {
    DrawList list;
    for (size_t i = 0; i < beneath; ++i)
        list.commands.push_back(Box(float(i % 10) * 100, float(i / 10) * 100, 80, 80, Color::Hex(0x336699)));
    list.commands.push_back(Box(0, 0, 1080, 1920, Color{0, 0, 0, dim}));
    list.commands.push_back(Box(140, 600 + slide, 800, 700, Color::Hex(0xffffff)));
    return list;
}

struct Page {
    DamageTracker damage;
    WebBackdrop backdrop;
    CanvasView view = CanvasView::Fit(1080, 1920);
    WebBackdrop::Plan Draw(const DrawList& list) {
        damage.Update(list, view);
        const WebBackdrop::Plan plan = backdrop.Next(list, damage, view);
        // The page keeps what it is asked to keep, and holds what it had.
        backdrop.Held(true, plan);
        return plan;
    }
};

TEST(WebBackdrop, KeptBeneathTheFirstChangeThenDrawnUntilWhatIsBeneathChanges) {
    Page page;
    EXPECT_EQ(page.Draw(Screen(60, 0.1f)).mode, Mode::None);  // the first frame: nothing is known still
    // A window fading in: the dim changes every frame, so every frame is drawn whole.
    const WebBackdrop::Plan kept = page.Draw(Screen(60, 0.2f));
    EXPECT_TRUE(page.damage.Whole());
    EXPECT_EQ(kept.mode, Mode::Keep);
    EXPECT_EQ(kept.split, 60u);
    const WebBackdrop::Plan drawn = page.Draw(Screen(60, 0.3f));
    EXPECT_EQ(drawn.mode, Mode::Draw);
    EXPECT_EQ(drawn.key, kept.key);
    EXPECT_EQ(drawn.split, 60u);
    // The window slides once the dim stands still: the bitmap still stands for what is beneath its end.
    EXPECT_EQ(page.Draw(Screen(60, 0.3f, 40)).mode, Mode::Draw);

    // One command beneath changes: the bitmap no longer stands for it.
    DrawList changed = Screen(60, 0.4f);
    changed.commands[7].color = Color::Hex(0xff0000);
    const WebBackdrop::Plan after = page.Draw(changed);
    EXPECT_NE(after.mode, Mode::Draw);
    EXPECT_NE(after.key, kept.key);
}

TEST(WebBackdrop, EndsOutsideClipsAndOnlyOverEnoughStillCommands) {
    struct Case {
        const char* what;
        size_t beneath;
        bool clipped;  // the commands from 50 on are inside a clip
        Mode second;
        size_t split;
    };
    const Case cases[] = {
        {"a dimmed screen", 60, false, Mode::Keep, 60},
        {"too little beneath to be worth a copy", WebBackdrop::kMinCommands - 1, false, Mode::None, 0},
        // The change is inside the clip: the bitmap ends before the clip starts.
        {"a change inside a clip", 60, true, Mode::Keep, 50},
    };
    for (const Case& c : cases) {
        Page page;
        auto list = [&](float dim) {
            DrawList l = Screen(c.beneath, dim);
            if (c.clipped) {
                l.commands.insert(l.commands.begin() + 50, Clip(true));
                l.commands.push_back(Clip(false));
            }
            return l;
        };
        page.Draw(list(0.1f));
        const WebBackdrop::Plan plan = page.Draw(list(0.2f));
        EXPECT_EQ(plan.mode, c.second) << c.what;
        if (c.second != Mode::None) {
            EXPECT_EQ(plan.split, c.split) << c.what;
        }
    }
}

TEST(WebBackdrop, NewKeyWhenThePixelsCannotBeTrustedOrTheCanvasChanges) {
    Page page;
    page.Draw(Screen(60, 0.1f));
    const uint64_t key = page.Draw(Screen(60, 0.2f)).key;
    ASSERT_EQ(page.Draw(Screen(60, 0.3f)).mode, Mode::Draw);

    // The page let its bitmap go (a picture arrived): the commands beneath are handed over again.
    page.backdrop.Forget();
    page.damage.Invalidate();
    EXPECT_EQ(page.Draw(Screen(60, 0.4f)).mode, Mode::Keep);

    // Another size or density: the same commands give other pixels.
    page.view = CanvasView::Fit(1640, 2360);
    page.Draw(Screen(60, 0.5f));
    const WebBackdrop::Plan resized = page.Draw(Screen(60, 0.6f));
    EXPECT_EQ(resized.mode, Mode::Keep);
    EXPECT_NE(resized.key, key);
}

TEST(WebBackdrop, NotKeptFromAFrameDrawnInParts) {
    Page page;
    page.Draw(Screen(60, 0.1f));
    // Only the window moves a little: the frame is drawn in parts, so the canvas does not hold the
    // commands beneath freshly drawn everywhere and is not copied.
    const WebBackdrop::Plan plan = page.Draw(Screen(60, 0.1f, 4));
    EXPECT_FALSE(page.damage.Whole());
    EXPECT_EQ(plan.mode, Mode::None);
}

}  // namespace
}  // namespace lm::web
