#pragma once
// The game's two font families (rounded display face, plain text face, each regular and bold) and its
// icon font, read once into memory and opened at whatever pixel sizes the renderer and the metrics ask for.
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Widgets.h"

namespace lm::sdl {

// One letter per face, for cache keys.
inline char FaceLetter(FontFace face) {
    return face == FontFace::Text ? 'T' : face == FontFace::Icons ? 'I' : 'D';
}

class SdlFonts {
public:
    SdlFonts();
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // Reads the five font files from the asset folders ("fonts/<file>"). False with `error` naming the
    // first file that is missing or unreadable.
    bool Load(std::string& error);
    bool Loaded() const { return loaded; }

    // A font at `pixelSize` (clamped to 1..kMaxPixelSize) with an outline of `outline` pixels, opened on
    // first use and kept among the most recently used; null only when the face could not be opened.
    TTF_Font* Get(FontFace face, bool bold, int pixelSize, int outline = 0, bool hinted = true);

    static const char* FileName(FontFace face, bool bold);
    static constexpr int kMaxPixelSize = 512;
    static constexpr size_t kMaxOpenFonts = 48;

private:
    struct Entry {
        uint64_t key;
        TTF_Font* font;
    };
    // The icon font has one weight: bold icons are the regular ones.
    static int FaceIndex(FontFace face, bool bold) {
        if (face == FontFace::Icons) return 4;
        return (face == FontFace::Text ? 2 : 0) + (bold ? 1 : 0);
    }
    static constexpr int kFiles = 5;

    std::vector<uint8_t> files[kFiles];
    std::list<Entry> open;  // most recently used first
    std::unordered_map<uint64_t, std::list<Entry>::iterator> byKey;
    bool ttfStarted = false;
    bool loaded = false;
};

}  // namespace lm::sdl
