/*
 * Collects pointer, key, text and wheel events in a queue and turns them into node actions when
 * Dispatch runs. A press records the nearest tap handler and the nearest drag target; later moves
 * decide which of the two gets the gesture, and the release clicks, turns a page or does neither.
 * Focus moves the text edit from one input to another, and keys and typed text go to that input
 * first. Everything shares one InputState whose node pointers are not owned, so ForgetNode must be
 * called before a node it may point at is destroyed.
 */
#include "platform/Input.h"

#include <cmath>
#include <exception>
#include <vector>

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace lm {

namespace {

constexpr float kDragThreshold = 12;  // canvas units a pointer moves before a press becomes a drag
constexpr float kSwipeDistance = 80;  // horizontal drag that turns a page
// Scroll distance per wheel notch: two notches up scroll by y = -180.
constexpr float kWheelStep = 90;

// Pointer and wheel events use pos, Key and Text keep their string in text, and amount holds wheel
// notches.
struct Event {
    enum class Kind { Down, Move, Up, Key, Text, Wheel } kind;
    Vec2 pos;
    std::string text;
    float amount = 0;
};

struct InputState {
    std::vector<Event> queue;
    bool held = false;
    bool dragging = false;
    Vec2 downPos, lastPos;
    Node* pressNode = nullptr;  // the tap handler the pointer went down on
    Node* dragNode = nullptr;   // scroll view, paged list or slider under the pointer
    Node* focusNode = nullptr;
};

// Allocated once and never deleted, so the state can still be used while other statics are
// destroyed at exit.
InputState& State() {
    static InputState* state = new InputState();
    return *state;
}

// The overlay is asked first; where it has no hit at this point, the active scene is tried.
Node* HitAt(Vec2 p) {
    SceneManager& sm = SceneManager::Get();
    if (Node* overlay = sm.Overlay())
        if (Node* hit = HitTest(*overlay, p)) return hit;
    if (Scene* scene = sm.Active())
        if (Node* hit = HitTest(*scene->Root(), p)) return hit;
    return nullptr;
}

// Climbs from the hit node, so a tap on a label inside a button counts as the button's. Disabled
// handlers are returned too: they absorb the tap instead of letting it through to an ancestor.
Node* TapHandler(Node* n) {
    for (; n; n = n->Parent())
        if (n->button || n->toggle || n->input) return n;
    return nullptr;
}

// Unlike TapHandler, this passes over a disabled slider, so a drag that starts on one can still
// scroll a list around it.
Node* DragTarget(Node* n) {
    for (; n; n = n->Parent())
        if (n->scroll || n->paged || (n->slider && n->slider->interactable)) return n;
    return nullptr;
}

// Logs an exception from a callback instead of letting it out, so one failing handler does not
// stop Dispatch from delivering the remaining events.
template <typename Fn>
void Guarded(const char* what, Node* node, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(what, " of \"", node ? node->Path() : std::string(), "\" failed: ", e.what());
    }
}

void SetSliderFrom(Node* node, Vec2 p) {
    SliderComponent& s = *node->slider;
    // Local coordinates have their origin at the node's centre, hence the 0.5 offset. With a width
    // of 200, local x = 50 gives t = 0.75. A vertical slider is flipped and reaches its maximum at
    // local y = -height / 2. A size of zero gives t = 0, and points beyond the ends are clamped.
    Vec2 local = node->WorldTransform().Inverse().Apply(p);
    float t = s.horizontal ? (node->size.x > 0 ? local.x / node->size.x + 0.5f : 0)
                           : (node->size.y > 0 ? 0.5f - local.y / node->size.y : 0);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    Guarded("Slider change", node, [&] { s.Set(Lerp(s.minValue, s.maxValue, t)); });
}

// Called by Focus after focusNode has already changed, so onEndEdit sees the new focus state.
void EndEdit(Node* node) {
    if (!node || !node->input) return;
    TextInputComponent& in = *node->input;
    in.focused = false;
    if (in.onEndEdit) Guarded("End of edit", node, [&] { in.onEndEdit(in.text); });
}

// The first component present decides, in the order button, toggle, input. A disabled button
// therefore ends the click even if the node also has a toggle.
void Click(Node* node) {
    if (node->button) {
        ButtonComponent& b = *node->button;
        if (b.interactable && b.onClick) {
            std::function<void()> onClick = b.onClick;  // the callback may destroy the button
            Guarded("Click", node, onClick);
        }
        return;
    }
    if (node->toggle) {
        if (node->toggle->interactable)
            Guarded("Toggle", node, [&] { node->toggle->Set(!node->toggle->isOn); });
        return;
    }
    if (node->input && node->input->interactable) Input::Focus(node);
}

void ProcessDown(Vec2 p) {
    InputState& st = State();
    st.held = true;
    st.dragging = false;
    st.downPos = st.lastPos = p;
    Node* hit = HitAt(p);
    // Both targets can be set at once, as for a button inside a scroll view; ProcessMove settles
    // which one wins.
    st.pressNode = TapHandler(hit);
    st.dragNode = DragTarget(hit);
    if (st.pressNode && st.pressNode->button && st.pressNode->button->interactable)
        st.pressNode->button->pressed = true;
    // A slider jumps to the pressed point at once, without waiting for the drag threshold.
    if (st.dragNode && st.dragNode->slider) SetSliderFrom(st.dragNode, p);
}

// The pressed flag is reset before the pointer is dropped, as afterwards the button could no
// longer be found from here.
void ReleasePress() {
    InputState& st = State();
    if (st.pressNode && st.pressNode->button) st.pressNode->button->pressed = false;
    st.pressNode = nullptr;
}

void ProcessMove(Vec2 p) {
    InputState& st = State();
    if (!st.held) return;
    Vec2 delta = p - st.lastPos;
    st.lastPos = p;
    // The threshold counts from the point of the press, but delta only from the last move. Moves
    // to 8 and then 15 start the drag at 15 with a delta of 7. Without a drag target the press
    // stays a possible tap however far the pointer goes.
    if (!st.dragging && (p - st.downPos).Length() > kDragThreshold && st.dragNode) {
        st.dragging = true;
        ReleasePress();  // a drag is not a tap
    }
    if (!st.dragging || !st.dragNode) return;
    Node* d = st.dragNode;
    if (d->slider)
        SetSliderFrom(d, p);
    else if (d->scroll)
        d->scroll->ScrollBy(delta * -1.0f);
    else if (d->paged && d->paged->content)
        d->paged->content->position.x += delta.x;  // follows the finger until released
}

void ProcessUp(Vec2 p) {
    InputState& st = State();
    if (!st.held) return;
    st.held = false;
    if (st.dragging && st.dragNode && st.dragNode->paged) {
        PagedListComponent& pl = *st.dragNode->paged;
        float dx = p.x - st.downPos.x;
        // From page 2, a dx of -100 asks for page 3 and +100 for page 1. At -50 the target stays
        // 2, yet GoTo is still called, because ProcessMove has shifted the content and it has to
        // settle again.
        int target = pl.page + (dx <= -kSwipeDistance ? 1 : dx >= kSwipeDistance ? -1 : 0);
        Node* pagedNode = st.dragNode;
        Guarded("Page change", pagedNode, [&] { pl.GoTo(target, true); });
    }
    // Null here if a drag has begun, as ProcessMove released the press. The shared state is reset
    // before any click callback runs, so the callback finds no gesture in progress.
    Node* pressed = st.pressNode;
    ReleasePress();
    st.dragNode = nullptr;
    st.dragging = false;
    Node* clicked = nullptr;
    // The release must land on the same handler as the press; sliding off a button before letting
    // go cancels the tap.
    if (pressed && TapHandler(HitAt(p)) == pressed) clicked = pressed;
    // A tap anywhere but on the focused input ends its edit.
    if (st.focusNode && clicked != st.focusNode) Input::Focus(nullptr);
    // Runs after the focus change above, so onEndEdit of the old input comes before the click's
    // own callback.
    if (clicked) Click(clicked);
}

// Searches depth first from the last child to the first, and tries a node's own button only after
// its descendants. An inactive or fully transparent node hides its whole subtree from the search.
Node* FindSubmit(Node& n) {
    if (!n.ActiveSelf() || n.opacity <= 0) return nullptr;
    auto& children = n.Children();
    for (size_t i = children.size(); i-- > 0;)
        if (Node* found = FindSubmit(*children[i])) return found;
    if (n.button && n.button->submitOnEnter && n.button->interactable) return &n;
    return nullptr;
}

// During an edit, Backspace and Enter are used up here, while Escape ends the edit and still
// travels on to DispatchKey.
void ProcessKey(const std::string& key) {
    InputState& st = State();
    if (st.focusNode && st.focusNode->input) {
        if (key == "Backspace") {
            Node* n = st.focusNode;
            Guarded("Edit", n, [&] { n->input->Backspace(); });
            return;
        }
        if (key == "Enter" || key == "Escape") {
            Input::Focus(nullptr);
            if (key == "Enter") return;
        }
    }
    if (key == "Enter") {
        // Enter outside an edit presses a submit button, looking in the overlay before the scene.
        // If neither has one, the key is dispatched like any other.
        SceneManager& sm = SceneManager::Get();
        Node* target = sm.Overlay() ? FindSubmit(*sm.Overlay()) : nullptr;
        if (!target && sm.Active()) target = FindSubmit(*sm.Active()->Root());
        if (target) {
            Click(target);
            return;
        }
    }
    SceneManager::Get().DispatchKey(key);
}

void ProcessText(const std::string& text) {
    InputState& st = State();
    if (!st.focusNode || !st.focusNode->input || !st.focusNode->input->interactable) return;
    // Line breaks and tabs are dropped byte by byte. This cannot split a UTF-8 character, since
    // bytes of multi-byte sequences are all 0x80 or above.
    std::string clean;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != '\t') clean += c;
    Node* n = st.focusNode;
    Guarded("Edit", n, [&] { n->input->Append(clean); });
}

void ProcessWheel(Vec2 p, float notches) {
    // Only the nearest scroll view around the hit node moves; outer ones stay put.
    for (Node* n = HitAt(p); n; n = n->Parent()) {
        if (n->scroll) {
            n->scroll->ScrollBy({0, -notches * kWheelStep});
            return;
        }
    }
}

}  // namespace

void Input::PointerDown(Vec2 p) {
    State().queue.push_back({Event::Kind::Down, p, {}, 0});
}
void Input::PointerMove(Vec2 p) {
    auto& q = State().queue;
    // Only the newest event is merged into, so moves never cross a press or release in the queue.
    if (!q.empty() && q.back().kind == Event::Kind::Move) {
        q.back().pos = p;  // moves in a row merge: drags measure from the last position handled
        return;
    }
    q.push_back({Event::Kind::Move, p, {}, 0});
}
void Input::PointerUp(Vec2 p) {
    State().queue.push_back({Event::Kind::Up, p, {}, 0});
}
void Input::Key(std::string key) {
    State().queue.push_back({Event::Kind::Key, {}, std::move(key), 0});
}
void Input::TextEntered(std::string utf8) {
    State().queue.push_back({Event::Kind::Text, {}, std::move(utf8), 0});
}
void Input::Wheel(Vec2 p, float notches) {
    State().queue.push_back({Event::Kind::Wheel, p, {}, notches});
}

bool Input::TapNode(Node& node) {
    if (!node.ActiveInHierarchy()) return false;
    Vec2 centre = node.WorldTransform().Apply({0, 0});
    Node* hit = HitAt(centre);
    if (!hit) return false;
    // The node counts as reached if it is the hit's tap handler, the hit itself or one of its
    // ancestors. Something else covering its centre makes the tap fail.
    bool reached = TapHandler(hit) == &node;
    for (Node* n = hit; n && !reached; n = n->Parent())
        reached = n == &node;
    if (!reached) return false;
    // Bypasses the queue, so the effects of the tap have happened by the time this returns.
    ProcessDown(centre);
    ProcessUp(centre);
    return true;
}

Node* Input::FocusedInput() {
    return State().focusNode;
}

void Input::Focus(Node* inputNode) {
    InputState& st = State();
    // A node without a text input is treated as null and so ends the current edit. Focusing the
    // input that already has focus changes nothing and does not run onEndEdit.
    if (inputNode && !inputNode->input) inputNode = nullptr;
    if (st.focusNode == inputNode) return;
    Node* previous = st.focusNode;
    st.focusNode = inputNode;
    if (previous) EndEdit(previous);
    if (inputNode) inputNode->input->focused = true;
}

bool Input::PointerHeld() {
    return State().held;
}

// Only drops the pointers; no callback runs on the dying node.
void Input::ForgetNode(Node* node) {
    InputState& st = State();
    if (st.pressNode == node) st.pressNode = nullptr;
    if (st.dragNode == node) st.dragNode = nullptr;
    if (st.focusNode == node) st.focusNode = nullptr;
}

void Input::Dispatch() {
    InputState& st = State();
    if (st.queue.empty()) return;
    std::vector<Event> events;
    // Handlers may queue new events while this loop runs. Those land in the emptied queue and wait
    // for the next Dispatch, and the vector being walked does not change.
    events.swap(st.queue);
    for (auto& e : events) {
        switch (e.kind) {
            case Event::Kind::Down:
                ProcessDown(e.pos);
                break;
            case Event::Kind::Move:
                ProcessMove(e.pos);
                break;
            case Event::Kind::Up:
                ProcessUp(e.pos);
                break;
            case Event::Kind::Key:
                ProcessKey(e.text);
                break;
            case Event::Kind::Text:
                ProcessText(e.text);
                break;
            case Event::Kind::Wheel:
                ProcessWheel(e.pos, e.amount);
                break;
        }
    }
}

void Input::Clear() {
    InputState& st = State();
    // Must come before the rest of the reset, while pressNode still leads to the button whose
    // pressed flag is cleared. The focus is dropped without running onEndEdit.
    ReleasePress();
    st.queue.clear();
    st.held = st.dragging = false;
    st.dragNode = nullptr;
    st.focusNode = nullptr;
}

}  // namespace lm
