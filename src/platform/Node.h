#pragma once
// The node tree every screen is made of. Canvas units: a 1080 x 1920 portrait canvas, y grows downwards.
// A node's `position` is its centre relative to its parent's centre; `size` is its box.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace lm {

class Node : public RoutineOwner {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    std::string name;
    Vec2 position;
    Vec2 size{100, 100};
    Vec2 scale{1, 1};
    float rotation = 0;  // degrees, clockwise
    float opacity = 1;   // group opacity: multiplies down the tree
    bool clipChildren = false;

    std::unique_ptr<ImageComponent> image;
    std::unique_ptr<TextComponent> text;
    std::unique_ptr<ButtonComponent> button;
    std::unique_ptr<ToggleComponent> toggle;
    std::unique_ptr<SliderComponent> slider;
    std::unique_ptr<TextInputComponent> input;
    std::unique_ptr<ScrollViewComponent> scroll;
    std::unique_ptr<PagedListComponent> paged;
    std::unique_ptr<ParticleBurstComponent> particles;

    // Component access that creates the component when absent.
    ImageComponent& Image();
    TextComponent& Text();
    ButtonComponent& Button();

    // Convenience: sets the text of this node's text component (creating it).
    void SetText(std::string value);
    const std::string& GetText() const;  // empty when no text component

    bool ActiveSelf() const { return active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value) { active = value; }

    Node* Parent() const { return parent; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    Node* AddChild(std::string childName);
    Node* Adopt(std::unique_ptr<Node> child);  // appends as last child
    std::unique_ptr<Node> Detach();            // removes this node from its parent
    void SetParent(Node* newParent, bool keepWorldPosition = false);
    Node* Child(std::string_view childName) const;  // first direct child of that name
    Node* Find(std::string_view path) const;        // "A/B/C" relative to this node
    // Names below the tree's root joined by '/' (the root's own name is left out), so that
    // root->Find(node->Path()) finds the node again.
    std::string Path() const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // Deep copy (components and callbacks included), not attached to any parent.
    std::unique_ptr<Node> Clone() const;
    // Removes the node from the tree at the end of the frame (safe inside its own callbacks).
    void Destroy();
    bool PendingDestroy() const { return pendingDestroy; }

    Affine LocalTransform() const;
    Affine WorldTransform() const;  // local box (centred on 0,0) to canvas
    Vec2 WorldPosition() const;     // centre on the canvas
    void SetWorldPosition(Vec2 canvasPos);
    Rect WorldBounds() const;  // axis-aligned box on the canvas
    float WorldOpacity() const;

    int tweenCount = 0;  // live tweens on this node; lets destruction skip the tween scan

private:
    std::string GetTextEmpty() const;
    bool active = true;
    bool pendingDestroy = false;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    friend class NodeReaper;
};

// Removes nodes marked with Destroy(); run by the frame loop after updates.
class NodeReaper {
public:
    static void Mark(Node* node);
    static void Flush();
};

// Hit-testing: the topmost node under a canvas point that takes taps, skipping inactive nodes, nodes
// whose group opacity is 0, images that are not raycast targets, non-interactable buttons, toggles,
// sliders and inputs (taps go through them to what lies beneath) and children outside a clipping parent.
Node* HitTest(Node& root, Vec2 canvasPoint);

}  // namespace lm
