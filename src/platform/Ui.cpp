/*
 * Builds ready-made interface nodes in layers: Empty attaches a placed and sized child to its
 * parent, Box and Label add an image or text to such a node, and the larger controls are assembled
 * from those. Positions are offsets between centres, with y growing downwards. Toggle, Slider and
 * TextInput first build their child nodes, then create the component that points at them, and
 * finally ask it to bring the visuals in line with the starting state. AddIcon works on a finished
 * button and relies on the child name "Text" that Button gives its label.
 */
#include "platform/Ui.h"

#include <algorithm>

namespace lm::ui {

// The parent is dereferenced at once, so it must not be null.
Node* Empty(Node* parent, std::string name, Vec2 pos, Vec2 size) {
    Node* node = parent->AddChild(std::move(name));
    node->position = pos;
    node->size = size;
    return node;
}

Node* Box(Node* parent, std::string name, Vec2 pos, Vec2 size, Color color, float radius) {
    Node* node = Empty(parent, std::move(name), pos, size);
    ImageComponent& img = node->Image();
    img.shape = Shape::Rect;
    img.color = color;
    img.cornerRadius = radius;
    return node;
}

// Box already created the image, which is why it can be reached here through the image member
// directly.
Node* Gradient(Node* parent, std::string name, Vec2 pos, Vec2 size, Color top, Color bottom, float radius) {
    Node* node = Box(parent, std::move(name), pos, size, top, radius);
    node->image->gradient = GradientDir::Vertical;
    node->image->color2 = bottom;
    return node;
}

Node* Circle(Node* parent, std::string name, Vec2 pos, float diameter, Color color) {
    Node* node = Box(parent, std::move(name), pos, {diameter, diameter}, color);
    node->image->shape = Shape::Ellipse;
    return node;
}

Node* Ring(Node* parent, std::string name, Vec2 pos, float diameter, float thickness, Color color) {
    Node* node = Circle(parent, std::move(name), pos, diameter, color);
    node->image->shape = Shape::Ring;
    node->image->ringThickness = thickness;
    return node;
}

// Shape::None leaves no coloured shape behind the picture, and preserveAspect keeps its
// proportions when the box has others.
Node* Picture(Node* parent, std::string name, Vec2 pos, Vec2 size, std::string path) {
    Node* node = Empty(parent, std::move(name), pos, size);
    ImageComponent& img = node->Image();
    img.shape = Shape::None;
    img.picture = std::move(path);
    img.preserveAspect = true;
    return node;
}

Node* Label(Node* parent, std::string name, Vec2 pos, Vec2 size, std::string text, float fontSize,
            Color color, HAlign align, FontFace font) {
    Node* node = Empty(parent, std::move(name), pos, size);
    TextComponent& t = node->Text();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    t.font = font;
    // Wrapping is combined with shrinking, so a long text first breaks into lines and then loses
    // font size down to minFontSize.
    t.autoFit = true;
    t.wrap = true;
    return node;
}

Node* IconLabel(Node* parent, std::string name, Vec2 pos, float size, Icon icon, Color color) {
    // The box is slightly larger than the glyph, so autoFit has slack before it would shrink it:
    // size 50 gives 55 by 62.5.
    Node* node = Label(parent, std::move(name), pos, {size * 1.1f, size * 1.25f}, IconText(icon), size, color,
                       HAlign::Centre, FontFace::Icons);
    node->text->wrap = false;
    node->text->raycastTarget = false;
    return node;
}

Node* AddIcon(Node* button, Icon icon, Color color) {
    const Vec2 box = button->size;
    Node* label = button->Child("Text");
    // A label with empty text counts as no label, so the icon is centred on the button.
    if (!label || label->GetText().empty()) {
        return IconLabel(button, "icono", {0, 0}, std::min(box.x, box.y) * 0.55f, icon, color);
    }
    // For a 300 by 100 button, size is 50 and room is 60. The label becomes 216 wide and centred
    // at 30, spanning -78 to 138; the icon is centred at -108 in the strip from -138 to -78. That
    // leaves 12 units free at both ends.
    const float size = std::min(box.y * 0.5f, 56.0f);
    const float room = size * 1.2f;
    // The icon at the button's left end, the label centred in the room left beside it.
    label->size.x = box.x - 24 - room;
    label->position.x = room / 2;
    return IconLabel(button, "icono", {-box.x / 2 + 12 + room / 2, 0}, size, icon, color);
}

Node* Button(Node* parent, std::string name, Vec2 pos, Vec2 size, Color color, std::string label,
             std::function<void()> onClick, float radius) {
    Node* node = Box(parent, std::move(name), pos, size, color, radius);
    node->Button().onClick = std::move(onClick);
    if (!label.empty()) {
        // The font follows the button height up to a cap: a height of 100 gives 45, and heights
        // above about 142 stay at 64.
        float fontSize = std::min(size.y * 0.45f, 64.0f);
        Label(node, "Text", {0, 0}, {size.x - 24, size.y - 8}, std::move(label), fontSize,
              Color::Hex(0xFFFFFF));
    }
    return node;
}

Node* Toggle(Node* parent, std::string name, Vec2 pos, Vec2 size, bool on,
             std::function<void(bool)> changed) {
    Node* node = Box(parent, std::move(name), pos, size, Color::Hex(0xFFFFFF), size.y * 0.2f);
    node->image->outlineWidth = 4;
    node->image->outlineColor = Color::Hex(0x6B4FA0);
    Node* check = Box(node, "Checkmark", {0, 0}, size * 0.6f, Color::Hex(0x6B4FA0), size.y * 0.12f);
    check->image->raycastTarget = false;
    node->toggle = std::make_unique<ToggleComponent>();
    node->toggle->checkmark = check;
    // The checkmark must be assigned before this call, since Set shows or hides it even when the
    // state is unchanged. The callback is attached afterwards, so building the toggle never
    // reports a change.
    node->toggle->Set(on, false);
    node->toggle->onValueChanged = std::move(changed);
    return node;
}

Node* Slider(Node* parent, std::string name, Vec2 pos, Vec2 size, float value,
             std::function<void(float)> changed) {
    Node* node = Box(parent, std::move(name), pos, size, Color::Hex(0x3A2A5C), size.y / 2);
    Node* fill = Box(node, "Fill", {0, 0}, size, Color::Hex(0xFFC83D), size.y / 2);
    fill->image->fillMethod = FillMethod::Horizontal;
    // Fill and handle let touches through, so they land on the track node that carries the slider
    // component.
    fill->image->raycastTarget = false;
    // The handle is wider than the track is high: a 40 high track gets a 64 wide circle.
    Node* handle = Circle(node, "Handle", {0, 0}, size.y * 1.6f, Color::Hex(0xFFFFFF));
    handle->image->raycastTarget = false;
    node->slider = std::make_unique<SliderComponent>();
    node->slider->fill = fill;
    node->slider->handle = handle;
    node->slider->value = value - 1;  // forces the first Set to place the fill and the handle
    // Set clamps the value to the component's default range of 0 to 1, so a starting value of 3
    // ends up as 1.
    node->slider->Set(value, false);
    node->slider->onValueChanged = std::move(changed);
    return node;
}

Node* TextInput(Node* parent, std::string name, Vec2 pos, Vec2 size, std::string placeholder,
                int characterLimit) {
    Node* node = Box(parent, std::move(name), pos, size, Color::Hex(0xFFFFFF), 16);
    node->image->outlineWidth = 3;
    node->image->outlineColor = Color::Hex(0x9A8CB8);
    Node* label = Label(node, "Text", {0, 0}, {size.x - 32, size.y - 8}, "", size.y * 0.45f,
                        Color::Hex(0x2B2140), HAlign::Left, FontFace::Text);
    // The input stays on one line; autoFit from Label still applies, so long text shrinks instead
    // of wrapping.
    label->text->wrap = false;
    node->input = std::make_unique<TextInputComponent>();
    node->input->placeholder = std::move(placeholder);
    node->input->characterLimit = characterLimit;
    node->input->label = label;
    // No text has been set yet, so this direct call is what puts the placeholder into the label.
    node->input->RefreshLabel();
    return node;
}

Node* ScrollList(Node* parent, std::string name, Vec2 pos, Vec2 size, float contentHeight) {
    Node* node = Empty(parent, std::move(name), pos, size);
    node->clipChildren = true;
    // A transparent backing so drags that start between rows still reach the list.
    node->Image().color = Color(1, 1, 1, 0);
    // Shifting the centre by half the height difference lines up the top edges: a 1000 high
    // content in a 600 high view sits at y 200, so its top is at -300, the same as the view's.
    Node* content = Empty(node, "Content", {0, (contentHeight - size.y) / 2}, {size.x, contentHeight});
    node->scroll = std::make_unique<ScrollViewComponent>();
    node->scroll->content = content;
    return node;
}

}  // namespace lm::ui
