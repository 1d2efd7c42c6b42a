#pragma once
// The flat list of drawing commands a frame turns into. The core walks the node tree into a DrawList in
// canvas coordinates; a backend only turns the list into pixels. Tests may assert on the list itself.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Widgets.h"

namespace lm {

// A backend that keeps the previous frame's pixels redraws only the commands whose fingerprint changed:
// a field added here that changes the picture must be added to Fingerprint() as well.
struct DrawCmd {
    enum class Type { Shape, Picture, Text, ClipPush, ClipPop } type = Type::Shape;
    Affine transform;  // maps the local box (centred on 0,0, `size` wide and high) to the canvas
    Vec2 size;
    float opacity = 1;  // group opacity of the node, already multiplied down the tree

    // Shape and picture.
    Shape shape = Shape::Rect;
    Color color;
    Color color2;
    GradientDir gradient = GradientDir::None;
    float cornerRadius = 0;
    float ringThickness = 0;
    float outlineWidth = 0;
    Color outlineColor;
    float shadowSize = 0;
    Vec2 shadowOffset;
    Color shadowColor;
    std::string picture;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool pressed = false;   // a held button: drawn darker
    bool disabled = false;  // a non-interactable button: drawn greyed

    // Text, laid out by the core into lines (spans of one weight each) with the final font size.
    FontFace font = FontFace::Display;
    float fontSize = 0;
    float outlineWidthText = 0;     // text outline, drawn in outlineColor
    HAlign align = HAlign::Centre;  // already applied to the runs' origins; kept for backends that re-measure
    std::vector<TextLine> lines;

    // Clip push: canvas rectangle (intersected with any enclosing clip by the backend).
    Rect clip;

    // A hash of everything that decides the command's pixels: equal commands draw equal pixels.
    uint64_t Fingerprint() const { return Hash(true); }
    // The same without where it is drawn: equal commands draw equal pixels, moved.
    uint64_t FingerprintBesidesPlace() const { return Hash(false); }

private:
    uint64_t Hash(bool withPlace) const;
};

class DrawList {
public:
    std::vector<DrawCmd> commands;
    void Clear() { commands.clear(); }
    size_t Size() const { return commands.size(); }
};

}  // namespace lm
