/*
 * Estimates text size from the number of characters and fixed shares of the font size, reading no
 * font.
 */
#include "platform/FontMetrics.h"

namespace lm {

namespace {
// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts once.
size_t CodePoints(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

float ApproximateFontMetrics::TextWidth(FontFace font, float size, bool bold, std::string_view utf8) {
    if (font == FontFace::Icons) return static_cast<float>(CodePoints(utf8)) * size;  // square glyphs
    float perChar = font == FontFace::Display ? 0.56f : 0.5f;
    // Bold body text at size 20 takes 0.54 * 20 = 10.8 per character.
    if (bold) perChar += 0.04f;
    return static_cast<float>(CodePoints(utf8)) * size * perChar;
}

float ApproximateFontMetrics::LineHeight(FontFace /*font*/, float size) {
    return size * 1.2f;
}

}  // namespace lm
