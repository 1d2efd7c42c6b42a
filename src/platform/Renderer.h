#pragma once
// Walks the node tree into a DrawList: transforms, group opacity, clipping, fill masks, text layout.
#include "platform/DrawList.h"
#include "platform/FontMetrics.h"
#include "platform/Node.h"

namespace lm {

class TreeRenderer {
public:
    explicit TreeRenderer(FontMetrics& metrics) : metrics(metrics) {}
    // Appends the commands for `root` and its active descendants.
    void Build(const Node& root, DrawList& out);

private:
    void Visit(const Node& node, const Affine& parentTransform, float parentOpacity, DrawList& out);
    void EmitText(const Node& node, const Affine& transform, float opacity, DrawList& out);
    FontMetrics& metrics;
};

// Lays a text component out in a box: wrapping, rich bold runs, auto-fit; returns the lines and the
// font size used. Shared by the renderer and by code that needs text extents.
struct TextLayout {
    float fontSize = 0;
    std::vector<TextLine> lines;
    float height = 0;
};
TextLayout LayoutText(const TextComponent& text, Vec2 box, FontMetrics& metrics);

}  // namespace lm
