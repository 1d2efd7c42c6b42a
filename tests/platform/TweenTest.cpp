/*
 * Runs tweens, sequences and easing curves over simulated frames and compares the nodes with the
 * values worked out by hand. Tweens are started through static calls, shaped by chained setters
 * and then advanced by Frames, where one frame counts as 1/60 s. Where a tween has to finish, the
 * frame count goes a little past its end, so rounding in the summed frame time cannot leave it
 * unfinished. ActiveCount covers running tweens whatever their target, so a test that expects zero
 * must have let its own tweens end or die.
 */
#include <vector>

#include "RuntimeFixture.h"
#include "platform/Node.h"

using namespace lm;

// The node is a member, so it is built before SetUp runs and destroyed after TearDown.
class TweenTest : public RuntimeTest {
protected:
    Node node{"Target"};
};

TEST_F(TweenTest, MovesAlongItsEaseAndLandsOnTheEnd) {
    node.position = {0, 0};
    bool done = false;
    Tweens::Move(&node, {100, 50}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Frames(30);
    // 30 frames are half of the second, so half of 100. The tolerance is below the 1.67 that x
    // moves in one frame, so being a frame off would fail.
    EXPECT_NEAR(node.position.x, 50, 0.5);
    EXPECT_NEAR(node.position.y, 25, 0.5);
    Frames(31);
    // Exact equality: the last step has to put the end value itself in place, not a sum of small
    // steps.
    EXPECT_EQ(node.position, Vec2(100, 50));
    EXPECT_TRUE(done);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KilledWithCompletionLandsOnTheEndValueWithoutItLeavesItMidway) {
    node.opacity = 0;
    node.Image().fillAmount = 0;
    int completed = 0;
    TweenId fade = Tweens::Fade(&node, 1, 2).OnComplete([&] { ++completed; }).Id();
    TweenId fill = Tweens::Fill(&node, 1, 2).SetEase(Ease::Linear).Id();
    Frames(30);
    Tweens::Kill(fade, true);
    Tweens::Kill(fill, false);
    EXPECT_FLOAT_EQ(node.opacity, 1);
    EXPECT_EQ(completed, 1);
    // 30 frames are 0.5 s of a 2 s linear fill, so it stops at 0.25.
    EXPECT_NEAR(node.image->fillAmount, 0.25, 0.01);
    EXPECT_FALSE(Tweens::IsActive(fade));
    // Another 2 s would carry the fill to 1 if it were still running, and would show a second call
    // of OnComplete.
    Frames(120);
    EXPECT_NEAR(node.image->fillAmount, 0.25, 0.01);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, GameTimeTweensFreezeAtTimeScaleZeroRealTimeOnesDoNot) {
    Node other("Other");
    Tweens::MoveX(&node, 100, 1).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on real time, so the time scale set below does not reach it.
    Tweens::MoveX(&other, 100, 1).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(90);
    EXPECT_FLOAT_EQ(node.position.x, 0);
    EXPECT_FLOAT_EQ(other.position.x, 100);
}

// 90 frames are 1.5 loops. Restart runs 0 to 100 again and is at 50, Yoyo is on its way back at
// 50, and Incremental goes on from 100 and is at 150. Yoyo ends at 0 after two loops and at 100
// after three.
TEST_F(TweenTest, LoopsRestartOrYoyo) {
    struct Case {
        LoopType type;
        int loops;
        float halfway, end;
    };
    for (Case c : {Case{LoopType::Restart, 2, 50, 100}, Case{LoopType::Yoyo, 2, 50, 0},
                   Case{LoopType::Yoyo, 3, 50, 100}, Case{LoopType::Incremental, 2, 150, 200}}) {
        Reset();
        Node n;
        Tweens::MoveX(&n, 100, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        Frames(90);  // half way through the second loop
        EXPECT_NEAR(n.position.x, c.halfway, 0.5) << int(c.type) << " x" << c.loops;
        Frames(120);
        EXPECT_FLOAT_EQ(n.position.x, c.end) << int(c.type) << " x" << c.loops;
    }
}

TEST_F(TweenTest, CompletingALoopedTweenLandsWhereItsLastLoopEnds) {
    Tweens::MoveX(&node, 100, 1).SetLoops(4, LoopType::Yoyo);
    // Three loops end at the full scale whether they restart or swing back and forth, while the
    // four Yoyo loops above end at the start, 0.
    TweenId id = Tweens::Scale(&node, 2.0f, 1).SetLoops(3).Id();
    Frames(10);
    Tweens::KillTarget(&node, true);
    EXPECT_FLOAT_EQ(node.position.x, 0);
    EXPECT_EQ(node.scale, Vec2(2, 2));
    EXPECT_FALSE(Tweens::IsActive(id));
}

TEST_F(TweenTest, SequencesAppendJoinInsertIntervalsAndCallbacks) {
    Node b("B");
    std::vector<std::string> events;
    auto& seq = Tweens::NewSequence();
    // The timeline is: move and fade from 0 to 0.5 s, a pause to 1.0, the callback, then the
    // second move to 1.5. InsertCallback uses an absolute time, so it adds nothing to the length.
    seq.Append(Tweens::MoveX(&node, 100, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Fade(&b, 0, 0.5f))
        .AppendInterval(0.5f)
        .AppendCallback(
            [&] { events.push_back("after interval at " + std::to_string(int(Time::Now() * 10))); })
        .Append(Tweens::MoveY(&node, 40, 0.5f))
        .InsertCallback(0.25f, [&] { events.push_back("inserted"); });
    seq.OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    // 16 frames are 0.267 s, just past the inserted callback at 0.25, and put x at 53.3.
    Frames(16);
    EXPECT_NEAR(node.position.x, 53.3, 1);
    EXPECT_EQ(events, std::vector<std::string>{"inserted"});
    Frames(30);
    EXPECT_FLOAT_EQ(node.position.x, 100);
    EXPECT_FLOAT_EQ(b.opacity, 0);
    EXPECT_FLOAT_EQ(node.position.y, 0);  // the second move has not begun
    Frames(46);
    EXPECT_FLOAT_EQ(node.position.y, 40);
    EXPECT_EQ(events, (std::vector<std::string>{"inserted", "after interval at 10", "done"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, ALoopingSequenceRestartsFromTheStartValues) {
    auto& seq = Tweens::NewSequence();
    seq.Append(Tweens::MoveX(&node, 10, 0.5f).SetEase(Ease::Linear)).Append(Tweens::MoveX(&node, 20, 0.5f));
    seq.SetLoops(-1);
    Frames(75);  // a quarter into the second round
    // At 1.25 s the second round is halfway through its first move. Starting again from 0 gives 5;
    // starting from the 20 where the first round ended would give 15.
    EXPECT_NEAR(node.position.x, 5, 0.5);
    // An endless sequence has no last round, so completing it lands on the end of a round.
    Tweens::Kill(seq.Id(), true);
    EXPECT_FLOAT_EQ(node.position.x, 20);
}

TEST_F(TweenTest, DestroyingTheTargetKillsItsTweensEvenInsideSequences) {
    auto target = std::make_unique<Node>("Doomed");
    int completed = 0;
    Tweens::Scale(target.get(), 3.0f, 1).OnComplete([&] { ++completed; });
    auto& seq = Tweens::NewSequence();
    seq.AppendInterval(0.1f).Append(Tweens::Fade(target.get(), 0, 1));
    // 10 frames are 0.167 s, past the 0.1 s interval, so the fade inside the sequence is already
    // running when its target goes.
    Frames(10);
    target.reset();
    Frames(120);  // would write through a dangling pointer if the tweens survived
    // Both tweens would have ended within the 120 frames anyway, so this count is what tells being
    // killed from being completed.
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayPunchAndShakeReturnToTheirStart) {
    node.position = {10, 10};
    bool called = false;
    Tweens::Delay(0.5f, [&] { called = true; });
    Tweens::PunchScale(&node, {0.3f, 0.3f}, 0.5f);
    Tweens::ShakePosition(&node, 0.5f, 20);
    Frames(10);
    EXPECT_FALSE(called);
    EXPECT_NE(node.position, Vec2(10, 10));
    Frames(25);
    EXPECT_TRUE(called);
    EXPECT_EQ(node.position, Vec2(10, 10));
    EXPECT_EQ(node.scale, Vec2(1, 1));
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it covers the values up to OutElastic. An ease added after that
    // one needs a new upper bound.
    for (int e = 0; e <= int(Ease::OutElastic); ++e) {
        EXPECT_FLOAT_EQ(Evaluate(Ease(e), 0), 0) << e;
        EXPECT_FLOAT_EQ(Evaluate(Ease(e), 1), 1) << e;
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1);  // overshoots
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
}
