#pragma once
// Text measures from the browser's canvas with the game's own font files (loaded by the page before the
// game starts), so the core lays texts out with the faces they are drawn in. Widths are cached.
#include <string>
#include <unordered_map>

#include "platform/FontMetrics.h"

namespace lm::web {

class WebFontMetrics : public FontMetrics {
public:
    float TextWidth(FontFace font, float size, bool bold, std::string_view utf8) override;
    float LineHeight(FontFace font, float size) override;

    static constexpr float kReferenceSize = 64;  // measured once at this size, scaled for the others

private:
    std::unordered_map<std::string, float> widths;
    float lineHeights[3] = {0, 0, 0};  // by FontFace
    static constexpr size_t kMaxCachedWidths = 20000;
};

}  // namespace lm::web
