/*
 * Runs a scene frame by frame and checks what happens in each frame and for how long. For the step
 * order, a client, a controller, a routine, a button and a tween all append to one shared journal,
 * which is then compared as a whole. The particle test counts elapsed frame time against a burst's
 * lifetime.
 */
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "platform/Http.h"
#include "platform/Ui.h"

using namespace lm;

namespace {
std::vector<std::string> order;

class JournalClient : public HttpClient {
public:
    uint64_t Send(HttpRequest, HttpCallback) override { return 0; }
    void Cancel(uint64_t) override {}
    void Poll() override { order.push_back("http"); }
    size_t InFlight() const override { return 0; }
};

class JournalController : public Controller {
public:
    void Update() override { order.push_back("update"); }
};

// It waits before it writes, so an entry appears only once a frame resumes it.
Routine EveryFrame() {
    for (;;) {
        co_await NextFrame();
        order.push_back("routine");
    }
}
}  // namespace

class EngineTest : public RuntimeTest {};

// Replies and input come first, then the clock moves, then controllers, routines and tweens run.
TEST_F(EngineTest, AFrameRunsItsStepsInOrder) {
    JournalClient client;
    HttpClient::Set(&client);
    Scene* scene = Show("S", [](Scene& s) {
        s.AddController<JournalController>();
        ui::Button(s.Root(), "Go", {0, 0}, {200, 200}, Color(), "",
                   [] { order.push_back("tap at frame " + std::to_string(Time::FrameCount())); });
    });
    scene->Root()->StartRoutine(EveryFrame());
    Tweens::Value(0, 1, 10, [](float) { order.push_back("tween"); });
    // Drops anything written while the scene, routine and tween were being set up.
    order.clear();
    Input::PointerDown({540, 960});
    Input::PointerUp({540, 960});
    Frame();
    // The client lives on this stack frame, so it is unset before the test returns.
    HttpClient::Set(nullptr);
    // The tap still sees frame 1 and the count is 2 afterwards, which places input before the
    // clock step.
    EXPECT_EQ(order, (std::vector<std::string>{"http", "tap at frame 1", "update", "routine", "tween"}));
    EXPECT_EQ(Time::FrameCount(), 2);
}

// A burst lives through its particles' lifetime, even when its node is destroyed part-way through.
TEST_F(EngineTest, ParticleBurstsFadeOutAndDieWithTheirNode) {
    Scene* scene = Show("Bursts", [](Scene& s) {
        for (const char* name : {"A", "B"}) {
            Node* node = s.Root()->AddChild(name);
            node->particles = std::make_unique<ParticleBurstComponent>();
            node->particles->lifetime = 0.5f;
        }
    });
    Node* a = scene->Find("A");
    Node* b = scene->Find("B");
    a->particles->Emit(20);
    b->particles->Emit(20);
    // Three frames are 0.05 s, well inside the 0.5 s lifetime; the 60 further on pass it.
    Frames(3, 1.0 / 60);
    EXPECT_FALSE(a->particles->particles.empty());
    b->Destroy();
    Frames(60, 1.0 / 60);
    EXPECT_TRUE(a->particles->particles.empty());
    // The node is looked up by name because b may no longer be dereferenced.
    EXPECT_EQ(scene->Find("B"), nullptr);
}
