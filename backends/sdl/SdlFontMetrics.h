#pragma once
// Text measurement with the game's real fonts. Widths are measured once at a reference size without
// hinting and scaled linearly, so a layout is the same at every window size and in headless runs.
#include <string>
#include <unordered_map>

#include "backends/sdl/SdlFonts.h"
#include "platform/FontMetrics.h"

namespace lm::sdl {

class SdlFontMetrics : public FontMetrics {
public:
    explicit SdlFontMetrics(SdlFonts& fonts) : fonts(fonts) {}

    float TextWidth(FontFace font, float size, bool bold, std::string_view utf8) override;
    float LineHeight(FontFace font, float size) override;

    static constexpr int kReferenceSize = 100;
    static constexpr size_t kMaxCachedWidths = 8192;

private:
    SdlFonts& fonts;
    std::unordered_map<std::string, float> widths;  // reference-size widths by face, weight and text
};

}  // namespace lm::sdl
