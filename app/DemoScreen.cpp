/*
 * Builds a small screen where a button sends a ball across a panel and a label reports the
 * landing. BuildDemoScreen creates the nodes and the controller, whose Open finds them again by
 * path, so names such as "Panel/Ball" have to match in both places. Roll starts the tween and
 * RollRoutine waits for it to end before it updates the label and stores the count.
 */
#include "app/DemoScreen.h"

#include <string>

#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Ui.h"

namespace lm::app {

namespace {
constexpr float kBallStartX = -320, kBallEndX = 320;
constexpr float kFlightSeconds = 0.6f;
constexpr int kNameLimit = 8;
}  // namespace

void BuildDemoScreen(Scene& scene) {
    Node* root = scene.Root();
    root->size = {1080, 1920};
    ui::Gradient(root, "Background", {0, 0}, {1080, 1920}, Color::Hex(0x4B2A7B), Color::Hex(0x1D1140));
    ui::Label(root, "Title", {0, -640}, {960, 120}, "Lumora runtime demo", 72, Color::Hex(0xFFD54A));

    Node* panel = ui::Box(root, "Panel", {0, 0}, {900, 900}, Color::Hex(0xFFFFFF, 0.12f), 48);
    ui::Circle(panel, "Ball", {kBallStartX, -200}, 140, Color::Hex(0xFF6FA8));
    ui::Label(panel, "Status", {0, 60}, {800, 100}, "Ready", 64, Color::Hex(0xFFFFFF));

    ui::TextInput(panel, "Name", {0, 190}, {600, 100}, "Your name", kNameLimit);

    Node* button = ui::Box(panel, "Roll", {0, 330}, {520, 140}, Color::Hex(0xC9A227), 40);
    ui::Label(button, "Label", {0, 0}, {500, 140}, "Roll", 64, Color::Hex(0x2B1055));

    auto* controller = scene.AddController<DemoController>();
    button->Button().onClick = [controller] { controller->Roll(); };
}

void RegisterDemoScreen() {
    SceneManager::Get().Register(DemoController::kSceneName, BuildDemoScreen);
}

void DemoController::Open() {
    ball = Find("Panel/Ball");
    status = Find("Panel/Status");
    rollButton = Find("Panel/Roll");
    nameInput = Find("Panel/Name");
}

void DemoController::Roll() {
    // A call during the flight is ignored, so `rolls` counts only rolls that started.
    if (!ball || !status || Tweens::IsActive(flight)) return;
    ++rolls;
    rollButton->button->interactable = false;
    status->SetText("Rolling");
    ball->position.x = kBallStartX;
    flight = Tweens::MoveX(ball, kBallEndX, kFlightSeconds).SetEase(Ease::OutBounce).Id();
    StartRoutine(RollRoutine(), "DemoRoll");
}

Routine DemoController::RollRoutine() {
    // The button stays disabled through this wait and the quarter second after it, so the next
    // roll cannot start before the result is shown.
    co_await WaitUntil([this] { return !Tweens::IsActive(flight); });
    co_await WaitSeconds(0.25f);
    // The conditional yields a temporary copy, which the reference keeps alive to the end of the
    // routine. With the name Ann the third roll shows "Landed 3 for Ann".
    const std::string& name = nameInput && nameInput->input ? nameInput->input->text : std::string();
    status->SetText("Landed " + std::to_string(rolls) + (name.empty() ? "" : " for " + name));
    rollButton->button->interactable = true;
    Prefs::SetInt("demoRolls", rolls);
    Log::Info("Demo: the ball landed (roll ", rolls, ")");
}

}  // namespace lm::app
