#pragma once
// Small builders for layout functions: each creates a child node with its components set.
#include <functional>
#include <string>

#include "platform/Icons.h"
#include "platform/Node.h"

namespace lm::ui {

Node* Empty(Node* parent, std::string name, Vec2 pos, Vec2 size);
Node* Box(Node* parent, std::string name, Vec2 pos, Vec2 size, Color color, float radius = 0);
Node* Gradient(Node* parent, std::string name, Vec2 pos, Vec2 size, Color top, Color bottom,
               float radius = 0);
Node* Circle(Node* parent, std::string name, Vec2 pos, float diameter, Color color);
Node* Ring(Node* parent, std::string name, Vec2 pos, float diameter, float thickness, Color color);
Node* Picture(Node* parent, std::string name, Vec2 pos, Vec2 size, std::string path);
Node* Label(Node* parent, std::string name, Vec2 pos, Vec2 size, std::string text, float fontSize,
            Color color, HAlign align = HAlign::Centre, FontFace font = FontFace::Display);
// An icon of the icon font, `size` high, centred on `pos`; it lets taps through to what lies beneath.
Node* IconLabel(Node* parent, std::string name, Vec2 pos, float size, Icon icon, Color color);
// Gives a button its icon "icono": beside its "Text" label (which moves over to make room) when it has one,
// else centred on the button.
Node* AddIcon(Node* button, Icon icon, Color color = Color::Hex(0xFFFFFF));
Node* Button(Node* parent, std::string name, Vec2 pos, Vec2 size, Color color, std::string label,
             std::function<void()> onClick, float radius = 28);
Node* Toggle(Node* parent, std::string name, Vec2 pos, Vec2 size, bool on, std::function<void(bool)> changed);
Node* Slider(Node* parent, std::string name, Vec2 pos, Vec2 size, float value,
             std::function<void(float)> changed);
Node* TextInput(Node* parent, std::string name, Vec2 pos, Vec2 size, std::string placeholder,
                int characterLimit);
Node* ScrollList(Node* parent, std::string name, Vec2 pos, Vec2 size, float contentHeight);

}  // namespace lm::ui
