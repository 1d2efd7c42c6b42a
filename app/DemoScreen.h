#pragma once
// A small screen that exercises the frame loop end to end: its button starts a tween and a routine, and
// the routine rewrites the status label (with the name typed in, if any) once the tween has landed. The
// headless tests drive it with `tap` and check it with `expect-text`.
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace lm::app {

class DemoController : public Controller {
public:
    static constexpr const char* kSceneName = "Demo";

    void Open() override;
    // Bound to the "Roll" button.
    void Roll();

    int rolls = 0;

private:
    Routine RollRoutine();

    Node* ball = nullptr;
    Node* status = nullptr;
    Node* rollButton = nullptr;
    Node* nameInput = nullptr;
    TweenId flight = 0;
};

void BuildDemoScreen(Scene& scene);
void RegisterDemoScreen();

}  // namespace lm::app
