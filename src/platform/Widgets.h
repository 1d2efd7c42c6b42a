#pragma once
// Components a node may carry. A node holds at most one of each; see Node.h.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace lm {

class Node;

enum class Shape { None, Rect, Ellipse, Ring };  // Rect uses cornerRadius for rounded panels
enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class GradientDir { None, Vertical, Horizontal };
enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };
// Rounded display face, plain text face, and the icon font (glyphs picked by name in platform/Icons.h).
enum class FontFace { Display, Text, Icons };

// A coloured shape or a picture, optionally masked by a fill amount.
struct ImageComponent {
    Shape shape = Shape::Rect;
    Color color;              // shape colour, or tint of the picture
    float cornerRadius = 0;   // Rect only
    float ringThickness = 8;  // Ring only
    GradientDir gradient = GradientDir::None;
    Color color2;  // gradient end colour (bottom or right)
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
    float shadowSize = 0;  // soft drop shadow drawn beneath the shape
    Vec2 shadowOffset{0, 8};
    Color shadowColor{0, 0, 0, 0.35f};
    std::string picture;  // PNG path relative to the asset or data folder; empty for a shape
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 top, 1 right, 2
                         // bottom, 3 left
    bool fillClockwise = true;
    bool raycastTarget = true;  // blocks taps to what lies beneath
};

// One run of text of one weight. Runs on the same line share origin.y.
struct TextLine {
    std::string text;
    Vec2 origin;  // top-left corner of the run, measured from the top-left corner of the command's box
    float width = 0;
    bool bold = false;
    float height = 0;  // line height of the run's line
};

// The last layout of a text component, reused while nothing that shapes it has changed.
struct TextLayoutCache {
    bool valid = false;
    std::string text;
    FontFace font = FontFace::Display;
    float fontSize = 0, minFontSize = 0;
    bool bold = false, wrap = false, autoFit = false, rich = false;
    HAlign align = HAlign::Centre;
    VAlign valign = VAlign::Middle;
    Vec2 box;
    const void* metrics = nullptr;
    float laidFontSize = 0, height = 0;
    std::vector<TextLine> lines;
};

struct TextComponent {
    std::string text;
    FontFace font = FontFace::Display;
    float fontSize = 48;
    bool bold = false;
    Color color;
    HAlign align = HAlign::Centre;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    bool autoFit = false;  // shrink (down to minFontSize) until the text fits the node's box
    float minFontSize = 14;
    bool rich = false;  // "<b>…</b>" marks bold runs
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
    bool raycastTarget = false;
    mutable TextLayoutCache layoutCache;  // kept by LayoutText
};

struct ButtonComponent {
    bool interactable = true;
    std::function<void()> onClick;
    bool submitOnEnter = false;  // Enter clicks the topmost visible button that has this set
    float pressedScale = 0.94f;
    // Set by input while the pointer holds the button down; the renderer darkens and shrinks it.
    bool pressed = false;
};

struct ToggleComponent {
    bool isOn = false;
    bool interactable = true;
    std::function<void(bool)> onValueChanged;
    Node* checkmark = nullptr;  // shown while on
    void Set(bool on, bool notify = true);
};

struct SliderComponent {
    float value = 0, minValue = 0, maxValue = 1;
    bool interactable = true;
    bool horizontal = true;
    std::function<void(float)> onValueChanged;
    Node* fill = nullptr;    // image whose fillAmount follows the value
    Node* handle = nullptr;  // moved along the track
    void Set(float v, bool notify = true);
};

struct TextInputComponent {
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // in characters (UTF-8 code points); 0 = no limit
    bool interactable = true;
    bool focused = false;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;
    Node* label = nullptr;  // text node showing the text or the placeholder
    // Replaces the text (cut to the character limit), refreshes the label and notifies on change.
    void SetText(std::string value, bool notify = true);
    // Appends typed text within the character limit; false when nothing fitted.
    bool Append(std::string_view utf8);
    void Backspace();  // removes the last character (code point)
    void RefreshLabel();
};

// Number of UTF-8 code points in `utf8`.
size_t Utf8Length(std::string_view utf8);
// The first `count` code points of `utf8`.
std::string Utf8Prefix(std::string_view utf8, size_t count);

struct ScrollViewComponent {
    bool vertical = true, horizontal = false;
    Node* content = nullptr;    // child moved by scrolling; its size bounds the scroll
    Vec2 offset;                // how far the content is scrolled (content drawn at position - offset)
    float ScrollLimit() const;  // largest offset along the scrolling axis
    void ScrollBy(Vec2 delta);  // moves the offset, kept within 0..ScrollLimit()
};

struct PagedListComponent {
    Node* content = nullptr;
    int page = 0;
    int pageCount = 1;
    float pageWidth = 1080;
    std::function<void(int)> onPageChanged;
    // Content x is -page * pageWidth; animated moves take 0.3 s of real time.
    void GoTo(int newPage, bool animate = true);
};

struct Particle {
    Vec2 position, velocity;
    float life = 0, lifetime = 1, size = 12, rotation = 0, spin = 0;
    Color color;
};

// A simple burst: Emit() throws particles from the node's centre; they fall and fade.
struct ParticleBurstComponent {
    std::vector<Color> colors{Color::Hex(0xFFD54A), Color::Hex(0xFF6FA8), Color::Hex(0x7FD6FF)};
    float speedMin = 300, speedMax = 900;
    float lifetime = 1.2f;
    float sizeMin = 8, sizeMax = 18;
    float gravity = 1400;
    Shape shape = Shape::Rect;
    std::vector<Particle> particles;  // live particles, in the node's local space

    ParticleBurstComponent() = default;
    ParticleBurstComponent(const ParticleBurstComponent& other);
    ParticleBurstComponent& operator=(const ParticleBurstComponent& other);
    ~ParticleBurstComponent();

    void Emit(int count);
    void Step(float dt);
    // Steps every burst that has live particles: the frame loop's cost follows the live bursts, not
    // the size of the node tree.
    static void StepLive(float dt);

private:
    void Track();
    void Untrack();
    bool tracked = false;
};

}  // namespace lm
