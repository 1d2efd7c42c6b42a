/*
 * Renders each text run once through SDL_ttf and hands out the stored picture on later requests
 * with the same key. A list holds the runs in order of use and a map finds them by key, so a hit
 * moves its run to the front and a miss adds one there, then drops runs from the back. The byte
 * total must follow every change to the list or to a run's texture. Textures belong to the cache,
 * which has to be destroyed before its renderer.
 */
#include "backends/sdl/TextCache.h"

#include <vector>

#include "platform/Log.h"

namespace lm::sdl {

TextCache::~TextCache() {
    for (Item& item : items)
        Forget(item);
}

// Releases the texture alone; callers must also update the list, the map and the byte total.
void TextCache::Forget(Item& item) {
    if (item.text.texture) SDL_DestroyTexture(item.text.texture);
    item.text.texture = nullptr;
}

void TextCache::SetKeepPixels(bool on) {
    if (on == keepPixels) return;
    keepPixels = on;
    for (Item& item : items)
        Forget(item);
    items.clear();
    byKey.clear();
    bytes = 0;
}

void TextCache::AddTexture(Item& item) {
    if (item.text.texture || !item.pixels) return;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             item.pixels->Width(), item.pixels->Height());
    if (!texture) return;
    const std::vector<uint32_t> argb = item.pixels->ArgbPixels();
    SDL_UpdateTexture(texture, nullptr, argb.data(), item.pixels->Width() * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    item.text.texture = texture;
    // The same amount goes to the run and to the total, so dropping the run later subtracts
    // exactly what was added.
    item.bytes += size_t(item.text.width) * size_t(item.text.height) * 4;
    bytes += size_t(item.text.width) * size_t(item.text.height) * 4;
}

TextTexture TextCache::Get(FontFace face, bool bold, int pixelSize, int outline, SDL_Color color,
                           const std::string& text, bool needTexture) {
    if (text.empty() || pixelSize < 1) return {};
    keyScratch.clear();
    keyScratch += FaceLetter(face);
    keyScratch += bold ? 'b' : 'r';
    keyScratch += std::to_string(pixelSize);
    keyScratch += '/';
    keyScratch += std::to_string(outline);
    keyScratch += '#';
    // Alpha is left out, as the text is always rendered opaque; runs differing only in alpha share
    // one picture. Colour 255, 128, 0 becomes 16744448.
    keyScratch += std::to_string((color.r << 16) | (color.g << 8) | color.b);
    keyScratch += '|';
    keyScratch += text;
    if (auto it = byKey.find(keyScratch); it != byKey.end()) {
        // Splicing moves the node without invalidating the iterator held in the map.
        items.splice(items.begin(), items, it->second);
        Item& item = *it->second;
        if (needTexture) AddTexture(item);
        return item.text;
    }

    Item made{keyScratch, {}, nullptr, 0};
    if (TTF_Font* font = fonts.Get(face, bold, pixelSize, outline)) {
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
        if (surface) {
            if (keepPixels) {
                made.pixels = PixelPicture::FromSurface(surface);
                made.text.pixels = made.pixels.get();
            } else {
                made.text.texture = SDL_CreateTextureFromSurface(renderer, surface);
                if (made.text.texture) {
                    SDL_SetTextureBlendMode(made.text.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(made.text.texture, SDL_ScaleModeLinear);
                }
            }
            if (made.text.texture || made.text.pixels) {
                made.text.width = surface->w;
                made.text.height = surface->h;
            }
            SDL_FreeSurface(surface);
        } else {
            Log::Warning("text could not be drawn at ", pixelSize, " px: ", TTF_GetError());
        }
    }
    // A run that failed to render is stored too, empty and with 0 bytes, so it is not tried again
    // while it stays cached. Moving the item leaves the pixel object in place, so text.pixels
    // remains valid.
    items.push_front(std::move(made));
    Item& item = items.front();
    byKey[keyScratch] = items.begin();
    item.bytes = item.pixels ? item.pixels->Bytes() : size_t(item.text.width) * size_t(item.text.height) * 4;
    bytes += item.bytes;
    if (needTexture) AddTexture(item);
    // The run just made stays, whatever its size.
    while (items.size() > 1 && (items.size() > kMaxEntries || bytes > kMaxBytes)) {
        Item& last = items.back();
        bytes -= last.bytes;
        Forget(last);
        // The key lives inside the list node, so the map entry has to go before the node does.
        byKey.erase(last.key);
        items.pop_back();
    }
    return item.text;
}

}  // namespace lm::sdl
