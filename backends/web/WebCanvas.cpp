#include "backends/web/WebCanvas.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/Palette.h"

// Hands one encoded frame to the page (page.js), which draws it on its canvas; says whether the page
// holds the backdrop the frame named.
// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(int, lumora_js_draw, (const float* numbers, int count, const uint32_t* texts, int textCount), {
    return LumoraPage.drawFrame(HEAPF32.subarray(numbers >> 2, (numbers >> 2) + count),
                         LumoraPage.textTable(HEAPU32, texts >> 2, textCount));
});
// Fits the canvas to the page and says its size in pixels, width in the low 16 bits.
EM_JS(int, lumora_js_fit_canvas, (), { return LumoraPage.fitCanvas(); });
// clang-format on

namespace lm::web {

namespace {

// The colour a button's state gives a command, with the group opacity folded in.
Color Shaded(Color c, const DrawCmd& cmd) {
    if (cmd.disabled)
        c = palette::DisabledTint(c);
    else if (cmd.pressed)
        c = palette::PressedTint(c);
    return c.WithAlpha(c.a * cmd.opacity);
}

}  // namespace

void WebCanvas::Present(const DrawList& list) {
    const int size = lumora_js_fit_canvas();
    Encode(list, size & 0xffff, size >> 16);
    Held(lumora_js_draw(numbers.data(), int(numbers.size()), texts.data(), int(texts.size() / 2)) != 0);
}

void WebCanvas::Encode(const DrawList& list, int pixelWidth, int pixelHeight) {
    const CanvasView view = CanvasView::Fit(pixelWidth, pixelHeight);
    lastView = view;
    damage.Update(list, view);
    const std::vector<WebMovedGroups::Run>& runs = moved.Find(list, damage, view);
    damage.AddAreas(moved.Ended(), list);
    plan = backdrop.Next(list, damage, view);
    numbers.clear();
    texts.clear();
    EncodeHeader(view);
    // The commands beneath a kept backdrop are not handed over: the page copies their pixels instead.
    size_t i = 0;
    if (plan.mode == WebBackdrop::Mode::Draw) {
        EncodeBackdrop();
        i = plan.split;
    }
    size_t next = 0;  // the next moved group
    while (next < runs.size() && runs[next].first < i)
        ++next;
    for (; i <= list.commands.size(); ++i) {
        if (i == plan.split && plan.mode == WebBackdrop::Mode::Keep) EncodeBackdrop();
        if (i == list.commands.size()) break;
        if (next < runs.size() && runs[next].first == i) {
            i = EncodeMoved(list, runs[next++]) - 1;
            continue;
        }
        EncodeCommand(list.commands[i], i);
    }
}

size_t WebCanvas::EncodeMoved(const DrawList& list, const WebMovedGroups::Run& run) {
    bool touched = damage.Whole();
    for (size_t k = run.first; k <= run.last && !touched; ++k)
        touched = Drawn(k);
    if (!touched) return run.last + 1;
    Put(kMoved);
    Put(float(run.key >> 24));
    Put(float(run.key & 0xffffff));
    PutRect(run.rest);
    Put(run.shift.x);
    Put(run.shift.y);
    const size_t count = numbers.size();
    Put(0);
    for (size_t k = run.first; k <= run.last; ++k) {
        const DrawCmd& cmd = list.commands[k];
        const bool drawing = cmd.type != DrawCmd::Type::ClipPush && cmd.type != DrawCmd::Type::ClipPop;
        if (drawing && damage.Bounds()[k].Empty()) continue;
        if (cmd.type == DrawCmd::Type::Text)
            EncodeText(cmd, damage.Bounds()[k]);
        else if (drawing)
            EncodeShape(cmd, damage.Bounds()[k]);
        else
            EncodeCommand(cmd, k);
    }
    numbers[count] = float(numbers.size() - count - 1);
    return run.last + 1;
}

void WebCanvas::EncodeBackdrop() {
    Put(kBackdrop);
    Put(plan.mode == WebBackdrop::Mode::Draw ? 1 : 2);
    Put(float(plan.key >> 24));
    Put(float(plan.key & 0xffffff));
}

void WebCanvas::EncodeCommand(const DrawCmd& cmd, size_t index) {
    switch (cmd.type) {
        case DrawCmd::Type::Shape:
        case DrawCmd::Type::Picture:
            if (Drawn(index)) EncodeShape(cmd, damage.Bounds()[index]);
            break;
        case DrawCmd::Type::Text:
            if (Drawn(index)) EncodeText(cmd, damage.Bounds()[index]);
            break;
        case DrawCmd::Type::ClipPush:
            Put(kClipPush);
            Put(cmd.clip.x);
            Put(cmd.clip.y);
            Put(cmd.clip.w);
            Put(cmd.clip.h);
            break;
        case DrawCmd::Type::ClipPop:
            Put(kClipPop);
            break;
    }
}

// Bars, sky (what a screen lies on unless its first shape covers it), the canvas's place (scale,
// offset, pixel size), then whole (1) or the number of damage areas and the areas.
void WebCanvas::EncodeHeader(const CanvasView& view) {
    PutColor(palette::kLetterbox);
    PutColor(palette::kSkyTop);
    Put(view.scale);
    Put(view.offset.x);
    Put(view.offset.y);
    Put(float(view.pixelWidth));
    Put(float(view.pixelHeight));
    Put(damage.Whole() ? 1 : 0);
    Put(float(damage.Rects().size()));
    for (const PixelRect& r : damage.Rects())
        PutRect(r);
}

// A command is handed over only where it can change a pixel this frame: inside the canvas and its
// clips, and, unless the frame is drawn whole, over a damage area.
bool WebCanvas::Drawn(size_t index) const {
    const PixelRect& box = damage.Bounds()[index];
    if (box.Empty()) return false;
    if (damage.Whole()) return true;
    for (const PixelRect& area : damage.Rects())
        if (area.Intersects(box)) return true;
    return false;
}

double WebCanvas::DamagedShare() const {
    if (damage.Whole()) return 1;
    double area = 0;
    for (const PixelRect& r : damage.Rects())
        area += double(r.w) * r.h;
    return area / std::max(1.0, double(lastView.pixelWidth) * lastView.pixelHeight);
}

void WebCanvas::PutRect(const PixelRect& r) {
    Put(float(r.x));
    Put(float(r.y));
    Put(float(r.w));
    Put(float(r.h));
}

void WebCanvas::PutBox(const DrawCmd& cmd) {
    const Affine& t = cmd.transform;
    for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        Put(v);
    Put(cmd.size.x);
    Put(cmd.size.y);
}

void WebCanvas::PutColor(Color c) {
    Put(c.r);
    Put(c.g);
    Put(c.b);
    Put(c.a);
}

float WebCanvas::PutText(const std::string& text) {
    texts.push_back(uint32_t(reinterpret_cast<uintptr_t>(text.data())));
    texts.push_back(uint32_t(text.size()));
    return float(texts.size() / 2 - 1);
}

// code, pixel box (4), transform (6), size (2), shape, colour, second colour, gradient, corner radius, ring
// thickness, outline width and colour, shadow size, offset and colour, fill method, amount, origin,
// clockwise, picture text index, preserve aspect.
void WebCanvas::EncodeShape(const DrawCmd& cmd, const PixelRect& box) {
    const bool picture = cmd.type == DrawCmd::Type::Picture;
    Put(picture ? kPicture : kShape);
    PutRect(box);
    PutBox(cmd);
    Put(float(int(cmd.shape)));
    PutColor(Shaded(cmd.color, cmd));
    PutColor(Shaded(cmd.gradient == GradientDir::None ? cmd.color : cmd.color2, cmd));
    Put(float(int(cmd.gradient)));
    Put(cmd.cornerRadius);
    Put(cmd.ringThickness);
    Put(cmd.outlineWidth);
    PutColor(Shaded(cmd.outlineColor, cmd));
    Put(cmd.shadowSize);
    Put(cmd.shadowOffset.x);
    Put(cmd.shadowOffset.y);
    PutColor(cmd.shadowColor.WithAlpha(cmd.shadowColor.a * cmd.opacity));
    Put(float(int(cmd.fillMethod)));
    Put(cmd.fillAmount);
    Put(float(cmd.fillOrigin));
    Put(cmd.fillClockwise ? 1 : 0);
    Put(picture ? PutText(cmd.picture) : -1);
    Put(cmd.preserveAspect ? 1 : 0);
}

// code, pixel box (4), transform (6), size (2), font, size, colour, outline width and colour, line count,
// then per line: text index, origin (2), width, bold, height.
void WebCanvas::EncodeText(const DrawCmd& cmd, const PixelRect& box) {
    Put(kText);
    PutRect(box);
    PutBox(cmd);
    Put(float(int(cmd.font)));
    Put(cmd.fontSize);
    PutColor(Shaded(cmd.color, cmd));
    Put(cmd.outlineWidthText);
    PutColor(Shaded(cmd.outlineColor, cmd));
    Put(float(cmd.lines.size()));
    for (const TextLine& line : cmd.lines) {
        Put(PutText(line.text));
        Put(line.origin.x);
        Put(line.origin.y);
        Put(line.width);
        Put(line.bold ? 1 : 0);
        Put(line.height);
    }
}

}  // namespace lm::web
