/*
 * Builds and edits the node tree, works out where nodes lie on the canvas, and finds the one under
 * a tap. A parent owns its children through unique_ptr while each child holds a raw pointer back,
 * so Adopt and Detach change both sides together. Transforms and opacity are computed on demand by
 * walking up the parents; nothing is cached. Destroy only flags a node and puts it on a shared
 * list, and NodeReaper::Flush later detaches and deletes it. Clone copies a subtree first and then
 * redirects the components' node pointers to the copies.
 */
#include "platform/Node.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Tween.h"

namespace lm {

namespace {
// Nodes waiting for Flush, held without ownership; ~Node takes a flagged node out so that no
// dangling pointer stays. The vector is never freed, so nodes destroyed during program exit can
// still reach it.
std::vector<Node*>& Marked() {
    static std::vector<Node*>* marked = new std::vector<Node*>();
    return *marked;
}

// GetText returns a reference, so the case without a text component needs a string that outlives
// the call.
const std::string& EmptyString() {
    static const std::string* empty = new std::string();
    return *empty;
}
}  // namespace

Node::Node(std::string name_) : name(std::move(name_)) {}

Node::~Node() {
    // Routines and tweens of this node must not outlive it, nor input keep pointing at it.
    StopAllRoutines();
    if (tweenCount > 0) Tweens::KillTarget(this);
    if (pendingDestroy) {
        auto& marked = Marked();
        marked.erase(std::remove(marked.begin(), marked.end(), this), marked.end());
    }
    Input::ForgetNode(this);
    // Children go first, so each of them is still attached while it is torn down.
    while (!children.empty())
        children.pop_back();
}

ImageComponent& Node::Image() {
    if (!image) image = std::make_unique<ImageComponent>();
    return *image;
}

TextComponent& Node::Text() {
    if (!text) text = std::make_unique<TextComponent>();
    return *text;
}

ButtonComponent& Node::Button() {
    if (!button) button = std::make_unique<ButtonComponent>();
    return *button;
}

void Node::SetText(std::string value) {
    Text().text = std::move(value);
}

const std::string& Node::GetText() const {
    return text ? text->text : EmptyString();
}

std::string Node::GetTextEmpty() const {
    return std::string();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent)
        if (!n->active) return false;
    return true;
}

Node* Node::AddChild(std::string childName) {
    return Adopt(std::make_unique<Node>(std::move(childName)));
}

// Takes ownership and sets the back pointer; null is passed through as null. The returned pointer
// survives later growth of the vector, which moves the unique_ptrs and not the nodes.
Node* Node::Adopt(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

std::unique_ptr<Node> Node::Detach() {
    if (!parent) return nullptr;
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            // Moved out before the erase, which would otherwise delete this node while its own
            // method runs.
            std::unique_ptr<Node> self = std::move(*it);
            siblings.erase(it);
            parent = nullptr;
            return self;
        }
    }
    parent = nullptr;
    return nullptr;
}

void Node::SetParent(Node* newParent, bool keepWorldPosition) {
    if (newParent == parent) return;
    // Walking up from the new parent also catches newParent == this; either case would close a
    // loop in the parent chain.
    for (Node* n = newParent; n; n = n->parent)
        if (n == this) {
            Log::Error("Node \"", name, "\" cannot become a child of its own descendant");
            return;
        }
    // Read before Detach, since the result depends on the old parent.
    Vec2 world = WorldPosition();
    std::unique_ptr<Node> self = Detach();
    if (!self) {
        Log::Error("Node \"", name, "\" has no parent that owns it; it cannot be moved");
        return;
    }
    if (!newParent) {
        Log::Error("Node \"", name, "\" needs a new parent");
        return;  // `self` is dropped: a node without a parent has no owner
    }
    newParent->Adopt(std::move(self));
    // Runs after Adopt because it solves against the new parent. Only the centre is kept; rotation
    // and scale now combine with those of the new ancestors.
    if (keepWorldPosition) SetWorldPosition(world);
}

Node* Node::Child(std::string_view childName) const {
    for (auto& c : children)
        if (c->name == childName) return c.get();
    return nullptr;
}

// Steps down one name per part and yields null at the first missing one. Empty parts are skipped,
// so "A//B" equals "A/B" and an empty path returns this node.
Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    size_t start = 0;
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (!part.empty()) node = node->Child(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(node);
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n->parent; n = n->parent)
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name;
    }
    return path;
}

int Node::SiblingIndex() const {
    if (!parent) return 0;
    auto& siblings = parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

// index is the place after the move and is clamped to the valid range. In A B C D, moving A to 2
// first removes it, leaving B C D, and then inserts it to give B C A D.
void Node::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& siblings = parent->children;
    int from = SiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
}

void Node::SetAsLastSibling() {
    if (parent) SetSiblingIndex(static_cast<int>(parent->children.size()) - 1);
}

namespace {
template <typename T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<T>(*p) : nullptr;
}

// Copies one node and its descendants, recording original to copy in map. Component pointers still
// lead to the originals afterwards, because a slider is copied before the children it points at;
// RemapTree redirects them once the map is complete. Routines, tweenCount and the pending-destroy
// flag are not carried over.
std::unique_ptr<Node> CloneInto(const Node& from, std::unordered_map<const Node*, Node*>& map) {
    auto copy = std::make_unique<Node>(from.name);
    copy->position = from.position;
    copy->size = from.size;
    copy->scale = from.scale;
    copy->rotation = from.rotation;
    copy->opacity = from.opacity;
    copy->clipChildren = from.clipChildren;
    copy->SetActive(from.ActiveSelf());
    copy->image = CopyOf(from.image);
    copy->text = CopyOf(from.text);
    copy->button = CopyOf(from.button);
    if (copy->button) copy->button->pressed = false;
    copy->toggle = CopyOf(from.toggle);
    copy->slider = CopyOf(from.slider);
    copy->input = CopyOf(from.input);
    if (copy->input) copy->input->focused = false;
    copy->scroll = CopyOf(from.scroll);
    copy->paged = CopyOf(from.paged);
    copy->particles = CopyOf(from.particles);
    map[&from] = copy.get();
    for (auto& child : from.Children())
        copy->Adopt(CloneInto(*child, map));
    return copy;
}

// Components point at nodes of their own subtree; the copy points at the copies.
void Remap(Node*& ref, const std::unordered_map<const Node*, Node*>& map) {
    if (!ref) return;
    auto it = map.find(ref);
    // A target outside the cloned subtree has no copy and becomes null rather than being shared
    // with the original.
    ref = it != map.end() ? it->second : nullptr;
}

void RemapTree(Node& node, const std::unordered_map<const Node*, Node*>& map) {
    if (node.toggle) Remap(node.toggle->checkmark, map);
    if (node.slider) {
        Remap(node.slider->fill, map);
        Remap(node.slider->handle, map);
    }
    if (node.input) Remap(node.input->label, map);
    if (node.scroll) Remap(node.scroll->content, map);
    if (node.paged) Remap(node.paged->content, map);
    for (auto& child : node.Children())
        RemapTree(*child, map);
}
}  // namespace

std::unique_ptr<Node> Node::Clone() const {
    std::unordered_map<const Node*, Node*> map;
    auto copy = CloneInto(*this, map);
    RemapTree(*copy, map);
    return copy;
}

void Node::Destroy() {
    if (pendingDestroy) return;
    pendingDestroy = true;
    NodeReaper::Mark(this);
}

// Applies scale, then rotation, then translation. A scroll view's content is shifted back by the
// offset: position (0, 0) with offset (0, 50) lies at (0, -50).
Affine Node::LocalTransform() const {
    Vec2 pos = position;
    if (parent && parent->scroll && parent->scroll->content == this) pos = pos - parent->scroll->offset;
    Affine t = Affine::Translate(pos);
    if (rotation != 0) t = t * Affine::Rotate(rotation);
    if (scale.x != 1 || scale.y != 1) t = t * Affine::Scale(scale);
    return t;
}

Affine Node::WorldTransform() const {
    Affine t = LocalTransform();
    for (const Node* n = parent; n; n = n->parent)
        t = n->LocalTransform() * t;
    return t;
}

Vec2 Node::WorldPosition() const {
    return WorldTransform().Apply({0, 0});
}

void Node::SetWorldPosition(Vec2 canvasPos) {
    if (!parent) {
        position = canvasPos;
        return;
    }
    Vec2 local = parent->WorldTransform().Inverse().Apply(canvasPos);
    // Adds back the offset that LocalTransform will subtract.
    if (parent->scroll && parent->scroll->content == this) local = local + parent->scroll->offset;
    position = local;
}

// Transforms the four corners and takes their extremes, so a rotated box gets its enclosing
// rectangle: 100 x 50 turned by 90 degrees gives about 50 x 100.
Rect Node::WorldBounds() const {
    Affine t = WorldTransform();
    Vec2 h = size * 0.5f;
    Vec2 corners[4] = {t.Apply({-h.x, -h.y}), t.Apply({h.x, -h.y}), t.Apply({h.x, h.y}),
                       t.Apply({-h.x, h.y})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

float Node::WorldOpacity() const {
    float o = 1;
    for (const Node* n = this; n; n = n->parent)
        o *= n->opacity;
    return o;
}

// ---- NodeReaper ----------------------------------------------------------------------------------

void NodeReaper::Mark(Node* node) {
    Marked().push_back(node);
}

void NodeReaper::Flush() {
    auto& marked = Marked();
    // A node's destructor takes it (and its marked descendants) off the list, so pop one at a time.
    while (!marked.empty()) {
        Node* node = marked.back();
        if (!node->parent) {
            // A root belongs to its screen; it goes with the screen, not here.
            marked.pop_back();
            node->pendingDestroy = false;
            Log::Warning("Node \"", node->name, "\" is a root; Destroy() leaves it to its owner");
            continue;
        }
        // Deleting the node runs ~Node, which removes it from the list, so only a failed Detach
        // needs pop_back. With a parent P and its child C both marked, deleting P also deletes C
        // and takes both off the list.
        std::unique_ptr<Node> owned = node->Detach();
        if (!owned) marked.pop_back();
        owned.reset();
    }
}

// ---- Hit-testing ---------------------------------------------------------------------------------

namespace {
// The disabled checks come first, so a disabled control refuses taps even when the same node has a
// raycast image. An enabled control takes them without needing such an image.
bool TakesTaps(const Node& node) {
    if (node.button && !node.button->interactable) return false;
    if (node.toggle && !node.toggle->interactable) return false;
    if (node.slider && !node.slider->interactable) return false;
    if (node.input && !node.input->interactable) return false;
    if (node.image && node.image->raycastTarget) return true;
    if (node.text && node.text->raycastTarget) return true;
    return node.button || node.toggle || node.slider || node.input;
}

// Searches depth first and from the last child to the first, so later siblings win over earlier
// ones and children win over their parent. The point is brought into the node's local space, where
// the box is centred on the origin: a width of 100 spans -50 to 50.
Node* HitVisit(Node& node, const Affine& parentTransform, float parentOpacity, Vec2 point) {
    if (!node.ActiveSelf() || node.PendingDestroy()) return nullptr;
    float opacity = parentOpacity * node.opacity;
    if (opacity <= 0) return nullptr;
    Affine transform = parentTransform * node.LocalTransform();
    Vec2 local = transform.Inverse().Apply(point);
    bool inside = std::abs(local.x) <= node.size.x * 0.5f && std::abs(local.y) <= node.size.y * 0.5f;
    if (!node.clipChildren || inside) {
        auto& children = node.Children();
        for (size_t i = children.size(); i-- > 0;)
            if (Node* hit = HitVisit(*children[i], transform, opacity, point)) return hit;
    }
    if (inside && TakesTaps(node)) return &node;
    return nullptr;
}
}  // namespace

Node* HitTest(Node& root, Vec2 canvasPoint) {
    Affine parentTransform;
    float parentOpacity = 1;
    // root may sit inside a larger tree, so the transform, opacity and active state of its
    // ancestors are taken in before the descent.
    if (root.Parent()) {
        parentTransform = root.Parent()->WorldTransform();
        parentOpacity = root.Parent()->WorldOpacity();
        if (!root.Parent()->ActiveInHierarchy()) return nullptr;
    }
    return HitVisit(root, parentTransform, parentOpacity, canvasPoint);
}

}  // namespace lm
