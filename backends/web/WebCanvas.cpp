#include "backends/web/WebCanvas.h"

#include <emscripten.h>

#include "platform/Palette.h"

// Draws one encoded frame on the page's canvas (draw.js).
// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(void, lumora_js_draw, (const float* numbers, int count, const uint32_t* texts, int textCount), {
    const strings = new Array(textCount);
    for (let k = 0; k < textCount; ++k) {
        const at = (texts >> 2) + 2 * k;
        strings[k] = UTF8ToString(HEAPU32[at], HEAPU32[at + 1]);
    }
    LumoraPage.drawFrame(HEAPF32.subarray(numbers >> 2, (numbers >> 2) + count), strings);
});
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
    Encode(list);
    lumora_js_draw(numbers.data(), int(numbers.size()), texts.data(), int(texts.size() / 2));
}

void WebCanvas::Encode(const DrawList& list) {
    numbers.clear();
    texts.clear();
    // Header: the bars around the canvas and the sky a screen lies on unless its first shape covers it.
    PutColor(palette::kLetterbox);
    PutColor(palette::kSkyTop);
    for (const DrawCmd& cmd : list.commands) {
        switch (cmd.type) {
            case DrawCmd::Type::Shape:
            case DrawCmd::Type::Picture:
                EncodeShape(cmd);
                break;
            case DrawCmd::Type::Text:
                EncodeText(cmd);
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

// code, transform (6), size (2), shape, colour, second colour, gradient, corner radius, ring thickness,
// outline width and colour, shadow size, offset and colour, fill method, amount, origin, clockwise,
// picture text index, preserve aspect.
void WebCanvas::EncodeShape(const DrawCmd& cmd) {
    const bool picture = cmd.type == DrawCmd::Type::Picture;
    Put(picture ? kPicture : kShape);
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

// code, transform (6), size (2), font, size, colour, outline width and colour, line count, then per line:
// text index, origin (2), width, bold, height.
void WebCanvas::EncodeText(const DrawCmd& cmd) {
    Put(kText);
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
