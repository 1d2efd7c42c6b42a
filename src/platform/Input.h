#pragma once
// Pointer, key and text input. Front ends queue events (canvas coordinates); the frame loop delivers
// them at the start of a frame through the same hit-testing a headless `tap` uses.
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace lm {

class Node;

class Input {
public:
    static void PointerDown(Vec2 canvasPos);
    static void PointerMove(Vec2 canvasPos);
    static void PointerUp(Vec2 canvasPos);
    static void Key(std::string key);                  // "Escape", "Enter", "Backspace", "F11", ...
    static void TextEntered(std::string utf8);         // into the focused text input
    static void Wheel(Vec2 canvasPos, float notches);  // scrolls the list under the pointer; > 0 scrolls up

    // Down and up on the centre of `node` (headless taps); false when hit-testing does not reach it
    // or the node is not tappable there.
    static bool TapNode(Node& node);
    static Node* FocusedInput();
    static void Focus(Node* inputNode);  // null ends the current edit
    static bool PointerHeld();

    // A node being destroyed: input stops pointing at it.
    static void ForgetNode(Node* node);

    // Frame loop: delivers the queued events.
    static void Dispatch();
    static void Clear();
};

}  // namespace lm
