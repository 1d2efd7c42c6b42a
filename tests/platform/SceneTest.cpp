/*
 * Checks how screens are registered, loaded and replaced, and what happens to their controllers
 * and routines meanwhile. Recorder controllers write each lifecycle call into a shared journal,
 * and the tests compare its contents with the expected order. Load only asks for a change; a Frame
 * call has to follow before the new screen is active.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "RuntimeFixture.h"

using namespace lm;

namespace {
// Shared by all tests in the process, which is why SetUp clears it.
std::vector<std::string> journal;

class Recorder : public Controller {
public:
    static Recorder* instance;
    explicit Recorder(std::string tag_) : tag(std::move(tag_)) {}
    ~Recorder() override {
        // Clears the pointer only if it is still its own. In screen A the second controller opens
        // last and takes it over, so destroying the first must leave it alone.
        if (instance == this) instance = nullptr;
    }
    void Open() override {
        instance = this;
        journal.push_back(tag + ":Open");
    }
    void Start() override { journal.push_back(tag + ":Start"); }
    void Update() override {
        // Only the first update is logged, so the journal does not depend on how many frames a
        // test runs.
        if (updates++ < 1) journal.push_back(tag + ":Update");
    }
    void OnDestroy() override { journal.push_back(tag + ":OnDestroy"); }
    std::string tag;
    int updates = 0;
};
Recorder* Recorder::instance = nullptr;

Routine Forever(int* steps) {
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}
}  // namespace

class SceneTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        journal.clear();
        auto& sm = SceneManager::Get();
        sm.Register("A", [](Scene& s) {
            s.Root()->AddChild("Title")->SetText("A");
            s.AddController<Recorder>("A1");
            s.AddController<Recorder>("A2");
        });
        sm.Register("B", [](Scene& s) { s.AddController<Recorder>("B"); });
    }
};

TEST_F(SceneTest, ControllersOpenStartUpdateAndAreDestroyedInOrder) {
    SceneManager::Get().Load("A");
    Frame();
    Frame();
    // The single frame after this does the whole change: both old controllers are destroyed before
    // B opens, and B already gets its start and its first update.
    SceneManager::Get().Load("B");
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A1:Open", "A2:Open", "A1:Start", "A2:Start", "A1:Update",
                                                 "A2:Update", "A1:OnDestroy", "A2:OnDestroy", "B:Open",
                                                 "B:Start", "B:Update"}));
    EXPECT_EQ(Recorder::instance->tag, "B");
}

TEST_F(SceneTest, LoadsTakeEffectAtTheStartOfTheNextFrame) {
    auto& sm = SceneManager::Get();
    sm.Load("A");
    EXPECT_EQ(sm.Active(), nullptr);
    Frame();
    EXPECT_EQ(sm.ActiveName(), "A");
    EXPECT_EQ(sm.Active()->Find("Title")->GetText(), "A");
}

TEST_F(SceneTest, AnUnknownNameIsLoggedAndTheScreenStays) {
    auto& sm = SceneManager::Get();
    sm.Load("A");
    Frame();
    LogCapture capture;
    sm.Load("Nowhere");
    Frame();
    EXPECT_EQ(sm.ActiveName(), "A");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Nowhere"));
    // An unknown name still yields a handle that can be read, but it never reports done.
    auto handle = sm.LoadAsync("Nowhere");
    Frames(2);
    EXPECT_FALSE(handle->isDone);
    EXPECT_EQ(sm.ActiveName(), "A");
}

TEST_F(SceneTest, AHeldBackgroundLoadActivatesOnlyWhenReleased) {
    auto& sm = SceneManager::Get();
    sm.Load("A");
    Frame();
    auto handle = sm.LoadAsync("B");
    handle->allowSceneActivation = false;
    Frames(30);
    EXPECT_EQ(sm.ActiveName(), "A");
    // A held load stops at 0.9; the rest comes with the activation.
    EXPECT_FLOAT_EQ(handle->progress, 0.9f);
    EXPECT_FALSE(handle->isDone);
    // While the load is held, no controller of the new screen has been opened, so its code has no
    // effect yet.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "B:Open"), 0);
    handle->allowSceneActivation = true;
    Frame();
    EXPECT_EQ(sm.ActiveName(), "B");
    EXPECT_TRUE(handle->isDone);
    EXPECT_FLOAT_EQ(handle->progress, 1.0f);
}

TEST_F(SceneTest, ReplacingTheScreenEndsTheRoutinesOfItsNodesAndControllers) {
    auto& sm = SceneManager::Get();
    sm.Load("A");
    Frame();
    int nodeSteps = 0, controllerSteps = 0, persistentSteps = 0;
    sm.Active()->Find("Title")->StartRoutine(Forever(&nodeSteps));
    // This is A2, the last controller to open in screen A.
    Recorder::instance->StartRoutine(Forever(&controllerSteps));
    auto* persistent = sm.AddPersistent(std::make_unique<Recorder>("P"));
    persistent->StartRoutine(Forever(&persistentSteps));
    sm.Load("B");
    Frame();
    // The counts are taken after the frame that changes the screen, so a step made during that
    // frame is not mistaken for a routine that survived it.
    int nodeAt = nodeSteps, controllerAt = controllerSteps, persistentAt = persistentSteps;
    Frames(5);
    EXPECT_EQ(nodeSteps, nodeAt);
    EXPECT_EQ(controllerSteps, controllerAt);
    EXPECT_EQ(persistentSteps, persistentAt + 5);  // persistents live through screen loads
    // The search finds the controller of the active screen even though P, of the same type, is
    // still alive.
    EXPECT_EQ(sm.FindController<Recorder>()->tag, "B");
}
