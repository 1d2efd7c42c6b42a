/*
 * Measures text through the page at one reference size and scales the result linearly, so one
 * cached width serves every font size.
 */
#include "backends/web/WebFontMetrics.h"

#include <emscripten.h>

#include <algorithm>
#include <iterator>

// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(float, lumora_js_text_width, (int face, int bold, float size, const char* text, int length),
      { return LumoraPage.textWidth(face, bold, size, UTF8ToString(text, length)); });
EM_JS(float, lumora_js_line_height, (int face, float size), { return LumoraPage.lineHeight(face, size); });
// clang-format on

namespace lm::web {

float WebFontMetrics::TextWidth(FontFace font, float size, bool bold, std::string_view utf8) {
    if (utf8.empty() || size <= 0) return 0;
    // The key is a face digit, 'b' or 'r', then the text; the measuring call skips those two bytes
    // with c_str() + 2.
    std::string key;
    key.reserve(utf8.size() + 2);
    key += char('0' + int(font));
    key += bold ? 'b' : 'r';
    key.append(utf8);
    auto it = widths.find(key);
    if (it == widths.end()) {
        const float w =
            lumora_js_text_width(int(font), bold ? 1 : 0, kReferenceSize, key.c_str() + 2, int(utf8.size()));
        // A full cache is emptied before the insert, so the new iterator stays valid.
        if (widths.size() >= kMaxCachedWidths) widths.clear();
        it = widths.emplace(std::move(key), w).first;
    }
    // A width of 128 at size 64 becomes 32 at size 16.
    return it->second * size / kReferenceSize;
}

float WebFontMetrics::LineHeight(FontFace font, float size) {
    float& reference = lineHeights[std::min<size_t>(size_t(font), std::size(lineHeights) - 1)];
    // Zero marks a height not yet measured.
    if (reference <= 0) reference = lumora_js_line_height(int(font), kReferenceSize);
    return reference * size / kReferenceSize;
}

}  // namespace lm::web
