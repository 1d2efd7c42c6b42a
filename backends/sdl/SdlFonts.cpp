/*
 * Holds the bytes of the font files and opens sized fonts over them on request. Load fills one
 * slot per face and weight, and Get returns null for a slot that is still empty. Open fonts read
 * straight from those bytes, so the bytes must outlive them. The list and the key map describe the
 * same open fonts and have to change together.
 */
#include "backends/sdl/SdlFonts.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace lm::sdl {

SdlFonts::SdlFonts() {
    ttfStarted = TTF_Init() == 0;
}

SdlFonts::~SdlFonts() {
    // Fonts are closed before the library shuts down, and the bytes they read from are freed only
    // after this body.
    for (Entry& e : open)
        TTF_CloseFont(e.font);
    if (ttfStarted) TTF_Quit();
}

const char* SdlFonts::FileName(FontFace face, bool bold) {
    if (face == FontFace::Icons) return "MaterialDesignIcons.ttf";
    if (face == FontFace::Text) return bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    return bold ? "Comfortaa-Bold.ttf" : "Comfortaa-Regular.ttf";
}

bool SdlFonts::Load(std::string& error) {
    if (!ttfStarted) {
        error = std::string("the font library could not start: ") + TTF_GetError();
        return false;
    }
    for (FontFace face : {FontFace::Display, FontFace::Text, FontFace::Icons}) {
        for (bool bold : {false, true}) {
            if (face == FontFace::Icons && bold) continue;
            const std::string relative = std::string("fonts/") + FileName(face, bold);
            const std::string path = Paths::FindAsset(relative);
            if (path.empty()) {
                error = "missing font file " + relative + " (looked in the asset folders)";
                return false;
            }
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            SDL_RWops* probe = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
            // Opening at size 16 only proves that the bytes parse as a font. The argument 1 makes
            // SDL_ttf close the stream itself, even when opening fails.
            TTF_Font* font = probe ? TTF_OpenFontRW(probe, 1, 16) : nullptr;
            if (!font) {
                error = "unreadable font file " + path;
                return false;
            }
            TTF_CloseFont(font);
            files[FaceIndex(face, bold)] = std::move(bytes);
        }
    }
    loaded = true;
    return true;
}

TTF_Font* SdlFonts::Get(FontFace face, bool bold, int pixelSize, int outline, bool hinted) {
    const int index = FaceIndex(face, bold);
    if (files[index].empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    outline = std::clamp(outline, 0, 64);
    // The clamps above keep each field inside its bits: index from bit 0, size from 3, outline
    // from 13, hinting at 21. Bold text at 20 px, hinted and without outline, gives 3 + 160 +
    // 2097152 = 2097315.
    const uint64_t key =
        uint64_t(index) | uint64_t(pixelSize) << 3 | uint64_t(outline) << 13 | uint64_t(hinted ? 1 : 0) << 21;
    if (auto it = byKey.find(key); it != byKey.end()) {
        // Splicing moves the entry to the front without invalidating iterators, so the map needs
        // no update.
        open.splice(open.begin(), open, it->second);
        return it->second->font;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(files[index].data(), int(files[index].size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        Log::Error("font ", FileName(face, bold), " could not be opened at ", pixelSize,
                   " px: ", TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, hinted ? TTF_HINTING_LIGHT : TTF_HINTING_NONE);
    TTF_SetFontKerning(font, 1);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    open.push_front({key, font});
    byKey[key] = open.begin();
    // The new font is at the front and eviction takes the back, so the font returned here
    // survives. Pointers from earlier calls may be closed, so callers should ask again rather than
    // keep them.
    while (open.size() > kMaxOpenFonts) {
        byKey.erase(open.back().key);
        TTF_CloseFont(open.back().font);
        open.pop_back();
    }
    return font;
}

}  // namespace lm::sdl
