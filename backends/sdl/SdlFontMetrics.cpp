/*
 * Turns font measurements into sizes for layout, falling back on fixed proportions of the font
 * size when a font cannot be opened.
 */
#include "backends/sdl/SdlFontMetrics.h"

namespace lm::sdl {

float SdlFontMetrics::TextWidth(FontFace font, float size, bool bold, std::string_view utf8) {
    if (utf8.empty() || size <= 0) return 0;
    std::string key;
    key.reserve(utf8.size() + 2);
    key += FaceLetter(font);
    key += bold ? 'b' : 'r';
    key.append(utf8);
    auto it = widths.find(key);
    if (it == widths.end()) {
        TTF_Font* ttf = fonts.Get(font, bold, kReferenceSize, 0, false);
        int w = 0, h = 0;
        // The two key letters are skipped to measure the text through the key, because SDL_ttf
        // needs a terminating zero and a string_view need not have one.
        if (!ttf || TTF_SizeUTF8(ttf, key.c_str() + 2, &w, &h) != 0) {
            w = int(Utf8Length(utf8) * kReferenceSize * 0.55f);
        }
        if (widths.size() >= kMaxCachedWidths) widths.clear();
        it = widths.emplace(std::move(key), float(w)).first;
    }
    // A reference width of 250 at size 20 gives 250 * 20 / 100 = 50.
    return it->second * size / kReferenceSize;
}

float SdlFontMetrics::LineHeight(FontFace font, float size) {
    TTF_Font* ttf = fonts.Get(font, false, kReferenceSize, 0, false);
    const float skip = ttf ? float(TTF_FontLineSkip(ttf)) : kReferenceSize * 1.2f;
    return skip * size / kReferenceSize;
}

}  // namespace lm::sdl
