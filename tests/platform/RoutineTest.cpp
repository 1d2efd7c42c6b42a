/*
 * Tests coroutine routines that nodes own and the frame loop resumes. They cover when a wait ends,
 * how one routine awaits another, where exceptions go, and how a routine ends with its handle or
 * its owner. Time advances only through Frame and Frames, so each expectation comes down to
 * counting frames. Routines report back through pointers and captured references to local
 * variables of the test.
 */
#include <stdexcept>
#include <vector>

#include "RuntimeFixture.h"
#include "platform/Node.h"

using namespace lm;

namespace {
// Writes the time of its resumption through the pointer, whose target must outlive the routine.
// Callers preset it to -1, so a negative value means that the wait has not ended.
Routine WaitThenMark(float seconds, double* resumedAt, bool realtime = false) {
    if (realtime)
        co_await WaitRealtime(seconds);
    else
        co_await WaitSeconds(seconds);
    *resumedAt = Time::Now();
}
}  // namespace

class RoutineTest : public RuntimeTest {};

TEST_F(RoutineTest, GameTimeWaitResumesOnTheFirstFrameAtOrAfterItsEnd) {
    // Some lengths divide 1.5 s evenly and some do not: 0.25 lands on it after six frames, while
    // 0.7 goes from 1.4 to 2.1 and must resume at 2.1.
    for (double dt : {1.0 / 60, 1.0 / 30, 0.1, 0.25, 0.7}) {
        Reset();
        Node owner;
        double resumedAt = -1;
        owner.StartRoutine(WaitThenMark(1.5f, &resumedAt));
        double previous = 0;
        // The limit of 5 s ends the loop if the routine never resumes; resumedAt is then still -1
        // and the first check fails.
        while (resumedAt < 0 && Time::Now() < 5) {
            previous = Time::Now();
            Frame(dt);
        }
        SCOPED_TRACE(dt);
        EXPECT_GE(resumedAt, 1.5 - 1e-9);
        // The frame before the resumption must lie short of the end of the wait. The 1e-9 absorbs
        // rounding from adding up many small steps.
        EXPECT_LT(previous, 1.5 - 1e-9) << "resumed a frame late";
    }
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    Node owner;
    double gameResumed = -1, realResumed = -1;
    owner.StartRoutine(WaitThenMark(1.0f, &gameResumed));
    owner.StartRoutine(WaitThenMark(1.0f, &realResumed, true));
    Time::SetTimeScale(0);
    // 120 frames are two seconds of real time, twice the wait, while game time stands still.
    Frames(120);
    EXPECT_LT(gameResumed, 0);
    EXPECT_GE(realResumed, 0);
    Time::SetTimeScale(1);
    // One frame more than the 60 that make up a second, as a margin for rounding.
    Frames(61);
    EXPECT_GE(gameResumed, 1.0);
}

TEST_F(RoutineTest, StartsAtOnceUpToItsFirstWaitAndStepsFrameByFrame) {
    Node owner;
    std::vector<int> steps;
    bool flag = false;
    // The captures live in the lambda object, not in the coroutine's frame, so body has to stay
    // alive as a named variable for as long as the routine takes steps.
    auto body = [&]() -> Routine {
        steps.push_back(1);
        co_await NextFrame();
        steps.push_back(2);
        co_await WaitUntil([&] { return flag; });
        steps.push_back(3);
    };
    RoutineHandle h = owner.StartRoutine(body());
    EXPECT_EQ(steps, std::vector<int>{1});
    Frame();
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    Frames(3);
    // WaitUntil keeps the routine suspended while its condition is false, however many frames
    // pass.
    EXPECT_EQ(steps.size(), 2u);
    flag = true;
    Frame();
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(RoutineScheduler::Get().Count(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    Node owner;
    std::vector<std::string> log;
    auto child = [&](std::string name) -> Routine {
        log.push_back(name + " begins");
        co_await WaitSeconds(0.5f);
        log.push_back(name + " ends");
    };
    auto parent = [&]() -> Routine {
        co_await child("a");
        co_await child("b");
        log.push_back("parent ends");
    };
    owner.StartRoutine(parent());
    // Each wait of 0.5 s takes about 30 frames. After 40 the first child is done and the second
    // has begun; 80 in all are enough for both.
    Frames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"a begins", "a ends", "b begins"}));
    Frames(40);
    EXPECT_EQ(log.back(), "parent ends");
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    LogCapture capture;
    Node owner;
    int otherSteps = 0;
    bool caughtInParent = false;
    // Waiting a frame first makes the throw happen inside the frame loop, not inside the
    // StartRoutine call.
    auto failing = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    auto other = [&]() -> Routine {
        for (;;) {
            ++otherSteps;
            co_await NextFrame();
        }
    };
    auto catching = [&]() -> Routine {
        try {
            // An exception from an awaited routine comes out at the co_await, so the parent can
            // catch it like one from an ordinary call.
            co_await failing();
        } catch (const std::runtime_error&) {
            caughtInParent = true;
        }
    };
    RoutineHandle bad = owner.StartRoutine(failing(), "Failing");
    owner.StartRoutine(other());
    owner.StartRoutine(catching());
    Frames(3);
    EXPECT_FALSE(bad.Running());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Failing"));
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_TRUE(caughtInParent);
    // One step at the start and one in each of the three frames: the failure next to it cost this
    // routine nothing.
    EXPECT_EQ(otherSteps, 4);
}

TEST_F(RoutineTest, EndsWithItsOwnerEvenWhenTheOwnerIsDestroyedFromInside) {
    auto root = std::make_unique<Node>("Root");
    Node* child = root->AddChild("Child");
    int steps = 0;
    auto selfDestroy = [&](Node* self) -> Routine {
        co_await NextFrame();
        ++steps;
        self->Destroy();
        co_await NextFrame();
        ++steps;  // never reached: the node is gone by the next frame
    };
    child->StartRoutine(selfDestroy(child));
    double resumed = -1;
    RoutineHandle waiting = root->StartRoutine(WaitThenMark(10, &resumed));
    Frames(5);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(root->Child("Child"), nullptr);
    // This routine belongs to the root, so losing the child node does not affect it; it ends only
    // when the root is deleted.
    EXPECT_TRUE(waiting.Running());
    root.reset();
    EXPECT_FALSE(waiting.Running());
    EXPECT_EQ(RoutineScheduler::Get().Count(), 0u);
}

TEST_F(RoutineTest, DeletingTheOwnerWhileItsRoutineRunsIsSafe) {
    auto root = std::make_unique<Node>("Root");
    root->AddChild("Child");
    int after = 0, childRan = 0;
    auto child = [&]() -> Routine {
        ++childRan;
        co_await NextFrame();
    };
    auto deleter = [&](Node* r) -> Routine {
        co_await NextFrame();
        // Detach hands over ownership of the node, so the reset below deletes it in the middle of
        // this step. The parameter r is the root, which stays valid.
        std::unique_ptr<Node> gone = r->Child("Child")->Detach();
        gone.reset();      // the routine's own owner, while the routine is on the stack
        co_await child();  // a stopped routine starts nothing more
        ++after;
    };
    root->Child("Child")->StartRoutine(deleter(root.get()));
    Frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(childRan, 0);
    EXPECT_EQ(RoutineScheduler::Get().Count(), 0u);
}

TEST_F(RoutineTest, AHandleStopsItsRoutineAndItsChild) {
    Node owner;
    bool childEnded = false;
    auto child = [&]() -> Routine {
        co_await WaitSeconds(1);
        childEnded = true;
    };
    auto parent = [&]() -> Routine { co_await child(); };
    RoutineHandle h = owner.StartRoutine(parent());
    // The parent and the child it awaits count separately, and stopping the parent's handle must
    // bring both down.
    EXPECT_EQ(owner.RoutineCount(), 2);
    h.Stop();
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(owner.RoutineCount(), 0);
    // 90 frames are 1.5 s, well past the child's wait of one second, so a surviving child would
    // have set the flag.
    Frames(90);
    EXPECT_FALSE(childEnded);
    h.Stop();  // stopping again does nothing
}
