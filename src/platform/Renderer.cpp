/*
 * Turns a node tree into a flat list of draw commands and lays out the text in it. Build takes the
 * starting transform and opacity from the root's parent; Visit then goes down depth first, adding
 * a node's own image, text and particles before its children. Text is split into tokens, arranged
 * into lines at one or more font sizes, and then aligned in its box. The result is kept in the
 * text component itself, and both LayoutText and the tree walk read it through that cache.
 */
#include "platform/Renderer.h"

#include <algorithm>

namespace lm {

// ---- Text layout ---------------------------------------------------------------------------------

namespace {

struct Token {
    std::string text;
    bool bold = false;
    bool spaceBefore = false;  // separated from the previous token by white space
    bool breakBefore = false;  // starts a new line ("\n")
};

// Splits on white space, newlines and, in rich text, weight tags. The space and break flags wait
// for the next non-empty token. "a <b>b</b>c" gives a, then bold b with spaceBefore, then c
// without it, so b and c stay joined.
std::vector<Token> Tokenise(const TextComponent& tc) {
    std::vector<Token> tokens;
    const std::string& s = tc.text;
    bool bold = tc.bold;
    Token current;
    current.bold = bold;
    bool pendingSpace = false, pendingBreak = false;
    auto flush = [&] {
        if (!current.text.empty()) {
            current.spaceBefore = pendingSpace;
            current.breakBefore = pendingBreak;
            tokens.push_back(std::move(current));
            // Cleared only when a token took them: flushing an empty token, as between a space and
            // a tag, must not lose the space.
            pendingSpace = pendingBreak = false;
        }
        current = Token();
        current.bold = bold;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (tc.rich && c == '<') {
            bool open = s.compare(i, 3, "<b>") == 0, close = s.compare(i, 4, "</b>") == 0;
            if (open || close) {
                flush();  // a weight change inside a word splits it without a space
                // A closing tag goes back to the component's own weight, so it changes nothing in
                // a component that is bold throughout. Tags are not counted, so one closing tag
                // ends several opening ones.
                bold = open ? true : tc.bold;
                current.bold = bold;
                // One less than the tag's length, because the loop's own increment takes the last
                // character.
                i += open ? 2 : 3;
                continue;
            }
        }
        if (c == '\n') {
            flush();
            // For "a\n\nb" the second newline finds a break still pending and adds an empty token;
            // b then carries its own break, which makes three lines. A single newline at the end
            // of the text adds no token and no line.
            if (pendingBreak) tokens.push_back({"", bold, false, true});  // an empty line
            pendingBreak = true;
            pendingSpace = false;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            flush();
            pendingSpace = true;
        } else {
            current.text += c;
        }
    }
    flush();
    return tokens;
}

struct Measured {
    std::vector<TextLine> runs;
    std::vector<float> lineWidths;
    float maxWidth = 0;
    int lineCount = 0;
};

// Fills lines greedily from left to right. Until ComputeLayout places them, a run's origin holds
// its x offset within the line and, as y, the line index.
Measured Arrange(const TextComponent& tc, const std::vector<Token>& tokens, float size, float boxWidth,
                 FontMetrics& metrics) {
    Measured m;
    float space[2] = {metrics.TextWidth(tc.font, size, false, " "),
                      metrics.TextWidth(tc.font, size, true, " ")};
    float x = 0;
    int line = 0;
    bool lineHasContent = false;
    auto newLine = [&] {
        m.lineWidths.push_back(x);
        m.maxWidth = std::max(m.maxWidth, x);
        ++line;
        x = 0;
        lineHasContent = false;
    };
    for (auto& tok : tokens) {
        if (tok.breakBefore) newLine();
        if (tok.text.empty()) continue;
        float w = metrics.TextWidth(tc.font, size, tok.bold, tok.text);
        // No gap at the start of a line. Elsewhere the space is as wide as one in the weight of
        // the token that follows it.
        float gap = (lineHasContent && tok.spaceBefore) ? space[tok.bold ? 1 : 0] : 0;
        // With a box of 100, a word of 60, a gap of 5 and a word of 50 come to 115, so the second
        // word starts a new line without its gap. The first token on a line is placed even when it
        // is wider than the box, since words are not split.
        if (tc.wrap && lineHasContent && x + gap + w > boxWidth) {
            newLine();
            gap = 0;
        }
        // Same weight as the run before it on this line: extend that run.
        if (lineHasContent && !m.runs.empty() && m.runs.back().bold == tok.bold &&
            static_cast<int>(m.runs.back().origin.y) == line) {
            TextLine& run = m.runs.back();
            if (gap > 0) run.text += ' ';
            run.text += tok.text;
            run.width += gap + w;
        } else {
            TextLine run;
            // After a weight change the space belongs to the new run's text and width, so the
            // run's x is where the space begins, not the word.
            run.text = gap > 0 ? " " + tok.text : tok.text;
            run.bold = tok.bold;
            run.origin = {x, static_cast<float>(line)};  // line index for now; turned into y below
            run.width = gap + w;
            m.runs.push_back(std::move(run));
        }
        x += gap + w;
        lineHasContent = true;
    }
    // No break follows the last line, so it is closed here. This keeps one lineWidths entry per
    // line, which ComputeLayout relies on when it indexes by line.
    m.lineWidths.push_back(x);
    m.maxWidth = std::max(m.maxWidth, x);
    m.lineCount = line + 1;
    return m;
}

// Allows half a unit of excess on both axes: a width of 100.4 fits a box of 100, and 100.6 does
// not.
bool Fits(const Measured& m, float lineHeight, Vec2 box) {
    return m.maxWidth <= box.x + 0.5f && m.lineCount * lineHeight <= box.y + 0.5f;
}

}  // namespace

namespace {
// Arranges at the requested size first and searches for a smaller one only when auto-fit is on,
// that size does not fit and the minimum is below it. Empty text returns early with no lines and a
// height of 0.
TextLayout ComputeLayout(const TextComponent& tc, Vec2 box, FontMetrics& metrics) {
    TextLayout out;
    out.fontSize = tc.fontSize;
    if (tc.text.empty()) return out;
    std::vector<Token> tokens = Tokenise(tc);
    float size = tc.fontSize;
    Measured m = Arrange(tc, tokens, size, box.x, metrics);
    if (tc.autoFit && !Fits(m, metrics.LineHeight(tc.font, size), box) && tc.minFontSize < tc.fontSize) {
        // Largest size that fits, to a tenth of a unit; the minimum when nothing fits.
        float lo = tc.minFontSize, hi = tc.fontSize;
        Measured best = Arrange(tc, tokens, lo, box.x, metrics);
        size = lo;
        if (Fits(best, metrics.LineHeight(tc.font, lo), box)) {
            // Throughout the search lo fits, hi does not, and best is the arrangement at lo, so
            // size and lines agree at the end. Between 10 and 20 it takes seven halvings to bring
            // the gap to 0.1 or less.
            while (hi - lo > 0.1f) {
                float mid = (lo + hi) / 2;
                Measured trial = Arrange(tc, tokens, mid, box.x, metrics);
                if (Fits(trial, metrics.LineHeight(tc.font, mid), box)) {
                    lo = mid;
                    best = std::move(trial);
                } else {
                    hi = mid;
                }
            }
            size = lo;
        }
        m = std::move(best);
    }
    float lineHeight = metrics.LineHeight(tc.font, size);
    out.fontSize = size;
    out.height = m.lineCount * lineHeight;
    // Text taller than its box gives a negative top unless aligned to the top: for a height of 120
    // in a box of 100, centred text starts at -10 and bottom-aligned text at -20.
    float top = tc.valign == VAlign::Top      ? 0
                : tc.valign == VAlign::Bottom ? box.y - out.height
                                              : (box.y - out.height) / 2;
    for (auto& run : m.runs) {
        int line = static_cast<int>(run.origin.y);
        float lineWidth = m.lineWidths[static_cast<size_t>(line)];
        float left = tc.align == HAlign::Left    ? 0
                     : tc.align == HAlign::Right ? box.x - lineWidth
                                                 : (box.x - lineWidth) / 2;
        // Replaces the line index in y with the real position, so the index has to be read before
        // this.
        run.origin = {left + run.origin.x, top + line * lineHeight};
        run.height = lineHeight;
    }
    out.lines = std::move(m.runs);
    return out;
}

// Layout is the costliest part of a frame, and most texts do not change from one frame to the next.
const TextLayoutCache& CachedLayout(const TextComponent& tc, Vec2 box, FontMetrics& metrics) {
    // Each field that ComputeLayout reads must be both compared and stored here, or a change to it
    // would keep showing the old layout. Colours and outline are left out because they do not
    // affect the layout. The metrics object is compared by address. The returned reference points
    // into the component and is overwritten by the next call with different inputs.
    TextLayoutCache& c = tc.layoutCache;
    if (c.valid && c.metrics == &metrics && c.box == box && c.fontSize == tc.fontSize && c.font == tc.font &&
        c.bold == tc.bold && c.wrap == tc.wrap && c.autoFit == tc.autoFit &&
        c.minFontSize == tc.minFontSize && c.rich == tc.rich && c.align == tc.align &&
        c.valign == tc.valign && c.text == tc.text)
        return c;
    TextLayout laid = ComputeLayout(tc, box, metrics);
    c.valid = true;
    c.metrics = &metrics;
    c.box = box;
    c.fontSize = tc.fontSize;
    c.font = tc.font;
    c.bold = tc.bold;
    c.wrap = tc.wrap;
    c.autoFit = tc.autoFit;
    c.minFontSize = tc.minFontSize;
    c.rich = tc.rich;
    c.align = tc.align;
    c.valign = tc.valign;
    c.text = tc.text;
    // Kept apart from fontSize, which stays the requested size for the comparison; auto-fit can
    // make the two differ.
    c.laidFontSize = laid.fontSize;
    c.height = laid.height;
    c.lines = std::move(laid.lines);
    return c;
}
}  // namespace

TextLayout LayoutText(const TextComponent& tc, Vec2 box, FontMetrics& metrics) {
    const TextLayoutCache& c = CachedLayout(tc, box, metrics);
    TextLayout out;
    out.fontSize = c.laidFontSize;
    out.lines = c.lines;
    out.height = c.height;
    return out;
}

// ---- Tree to draw list ---------------------------------------------------------------------------

void TreeRenderer::Build(const Node& root, DrawList& out) {
    Affine parent;
    float opacity = 1;
    // Takes the parent's values, not the root's own, because Visit applies the root's local
    // transform and opacity itself.
    if (root.Parent()) {
        parent = root.Parent()->WorldTransform();
        opacity = root.Parent()->WorldOpacity();
    }
    Visit(root, parent, opacity, out);
}

namespace {
// Axis-aligned box around the four transformed corners of a rectangle centred on the origin. A 10
// by 10 square turned by 45 degrees gives a box about 14.1 wide and high.
Rect BoundsOf(const Affine& t, Vec2 size) {
    Vec2 h = size * 0.5f;
    Vec2 c[4] = {t.Apply({-h.x, -h.y}), t.Apply({h.x, -h.y}), t.Apply({h.x, h.y}), t.Apply({-h.x, h.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void EmitImage(const Node& node, const Affine& t, float opacity, DrawList& out) {
    const ImageComponent& img = *node.image;
    bool picture = !img.picture.empty();
    if (!picture && img.shape == Shape::None) return;
    // A picture counts as visible whatever the colour's alpha. A plain shape needs a visible fill,
    // second gradient colour, outline or shadow, otherwise no command is added.
    bool visible = picture || img.color.a > 0 || (img.gradient != GradientDir::None && img.color2.a > 0) ||
                   (img.outlineWidth > 0 && img.outlineColor.a > 0) || img.shadowSize > 0;
    if (!visible) return;
    if (img.fillMethod != FillMethod::None && img.fillAmount <= 0) return;
    DrawCmd& cmd = out.commands.emplace_back();
    cmd.type = picture ? DrawCmd::Type::Picture : DrawCmd::Type::Shape;
    cmd.transform = t;
    cmd.size = node.size;
    cmd.opacity = opacity;
    cmd.shape = img.shape;
    cmd.color = img.color;
    cmd.color2 = img.color2;
    cmd.gradient = img.gradient;
    cmd.cornerRadius = img.cornerRadius;
    cmd.ringThickness = img.ringThickness;
    cmd.outlineWidth = img.outlineWidth;
    cmd.outlineColor = img.outlineColor;
    cmd.shadowSize = img.shadowSize;
    cmd.shadowOffset = img.shadowOffset;
    cmd.shadowColor = img.shadowColor;
    cmd.picture = img.picture;
    cmd.preserveAspect = img.preserveAspect;
    cmd.fillMethod = img.fillMethod;
    // The early return for amounts of zero or less applies only with a fill method, so both ends
    // are still clamped here.
    cmd.fillAmount = std::clamp(img.fillAmount, 0.0f, 1.0f);
    cmd.fillOrigin = img.fillOrigin;
    cmd.fillClockwise = img.fillClockwise;
    if (node.button) {
        cmd.pressed = node.button->pressed;
        cmd.disabled = !node.button->interactable;
    }
}

void EmitParticles(const Node& node, const Affine& t, float opacity, DrawList& out) {
    const ParticleBurstComponent& pb = *node.particles;
    for (auto& p : pb.particles) {
        // Falls evenly from 1 to 0 over the particle's life: 0.75 s into a 1 s lifetime leaves
        // 0.25. A lifetime of zero gives 0 without dividing, and the particle is skipped.
        float fade = p.lifetime > 0 ? 1 - p.life / p.lifetime : 0;
        if (fade <= 0) continue;
        DrawCmd& cmd = out.commands.emplace_back();
        cmd.type = DrawCmd::Type::Shape;
        cmd.shape = pb.shape == Shape::None ? Shape::Rect : pb.shape;
        // The rotation acts first, so a particle turns about its own centre before it is moved to
        // its position.
        cmd.transform = t * Affine::Translate(p.position) * Affine::Rotate(p.rotation);
        cmd.size = {p.size, p.size};
        cmd.opacity = opacity;
        cmd.color = p.color.WithAlpha(p.color.a * fade);
        cmd.ringThickness = p.size / 4;
    }
}
}  // namespace

// An inactive or fully transparent node returns before its children, which drops the whole
// subtree. Opacity multiplies on the way down: 0.5 inside 0.5 gives 0.25.
void TreeRenderer::Visit(const Node& node, const Affine& parentTransform, float parentOpacity,
                         DrawList& out) {
    if (!node.ActiveSelf()) return;
    float opacity = parentOpacity * node.opacity;
    if (opacity <= 0) return;
    Affine t = parentTransform * node.LocalTransform();
    if (node.button && node.button->pressed && node.button->pressedScale != 1)
        t = t * Affine::Scale({node.button->pressedScale, node.button->pressedScale});
    if (node.image) EmitImage(node, t, opacity, out);
    if (node.text && !node.text->text.empty()) EmitText(node, t, opacity, out);
    if (node.particles && !node.particles->particles.empty()) EmitParticles(node, t, opacity, out);
    auto& children = node.Children();
    if (children.empty()) return;
    // Pushed after the node's own image, text and particles, so the clip covers only the children.
    if (node.clipChildren) {
        DrawCmd& clip = out.commands.emplace_back();
        clip.type = DrawCmd::Type::ClipPush;
        clip.transform = t;
        clip.size = node.size;
        clip.clip = BoundsOf(t, node.size);
    }
    for (auto& child : children)
        Visit(*child, t, opacity, out);
    // Reached only past the early return for no children and under the same condition as the push,
    // so each push gets its pop.
    if (node.clipChildren) out.commands.emplace_back().type = DrawCmd::Type::ClipPop;
}

void TreeRenderer::EmitText(const Node& node, const Affine& transform, float opacity, DrawList& out) {
    const TextComponent& tc = *node.text;
    // Text with a transparent fill is still drawn when it has an outline.
    if (tc.color.a <= 0 && tc.outlineWidth <= 0) return;
    const TextLayoutCache& layout = CachedLayout(tc, node.size, metrics);
    if (layout.lines.empty()) return;
    DrawCmd& cmd = out.commands.emplace_back();
    cmd.type = DrawCmd::Type::Text;
    cmd.transform = transform;
    cmd.size = node.size;
    cmd.opacity = opacity;
    cmd.color = tc.color;
    cmd.font = tc.font;
    cmd.fontSize = layout.laidFontSize;
    cmd.outlineWidthText = tc.outlineWidth;
    cmd.outlineColor = tc.outlineColor;
    cmd.align = tc.align;
    cmd.lines = layout.lines;
}

}  // namespace lm
