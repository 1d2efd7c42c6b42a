#include "backends/sdl/TextCache.h"

#include "platform/Log.h"

namespace lm::sdl {

TextCache::~TextCache() {
    for (Item& item : items) {
        if (item.text.texture) SDL_DestroyTexture(item.text.texture);
    }
}

TextTexture TextCache::Get(FontFace face, bool bold, int pixelSize, int outline, SDL_Color color,
                           const std::string& text) {
    if (text.empty() || pixelSize < 1) return {};
    keyScratch.clear();
    keyScratch += face == FontFace::Text ? 'T' : 'D';
    keyScratch += bold ? 'b' : 'r';
    keyScratch += std::to_string(pixelSize);
    keyScratch += '/';
    keyScratch += std::to_string(outline);
    keyScratch += '#';
    keyScratch += std::to_string((color.r << 16) | (color.g << 8) | color.b);
    keyScratch += '|';
    keyScratch += text;
    if (auto it = byKey.find(keyScratch); it != byKey.end()) {
        items.splice(items.begin(), items, it->second);
        return it->second->text;
    }

    TextTexture made;
    if (TTF_Font* font = fonts.Get(face, bold, pixelSize, outline)) {
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
        if (surface) {
            made.texture = SDL_CreateTextureFromSurface(renderer, surface);
            if (made.texture) {
                SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
                made.width = surface->w;
                made.height = surface->h;
            }
            SDL_FreeSurface(surface);
        } else {
            Log::Warning("text could not be drawn at ", pixelSize, " px: ", TTF_GetError());
        }
    }
    items.push_front({keyScratch, made});
    byKey[keyScratch] = items.begin();
    bytes += size_t(made.width) * size_t(made.height) * 4;
    // The run just made stays, whatever its size.
    while (items.size() > 1 && (items.size() > kMaxEntries || bytes > kMaxBytes)) {
        Item& last = items.back();
        if (last.text.texture) SDL_DestroyTexture(last.text.texture);
        bytes -= size_t(last.text.width) * size_t(last.text.height) * 4;
        byKey.erase(last.key);
        items.pop_back();
    }
    return made;
}

}  // namespace lm::sdl
