#pragma once
// Text measurement supplied by the backend (the same fonts headless and on the desktop, so layouts match).
#include <string_view>

#include "platform/Widgets.h"

namespace lm {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float TextWidth(FontFace font, float size, bool bold, std::string_view utf8) = 0;
    virtual float LineHeight(FontFace font, float size) = 0;
};

// Metrics by fixed proportions, for tools and tests without fonts.
class ApproximateFontMetrics : public FontMetrics {
public:
    float TextWidth(FontFace font, float size, bool bold, std::string_view utf8) override;
    float LineHeight(FontFace font, float size) override;
};

}  // namespace lm
