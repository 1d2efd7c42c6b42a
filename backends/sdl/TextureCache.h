#pragma once
// Pictures the renderer drew once and reuses (soft shadows, small shapes): SDL's software renderer fills
// see-through and curved geometry slowly, while copying a ready picture is cheap. Kept by a key naming
// what was drawn; the least recently used are dropped beyond a count and a byte bound. A picture is an
// SDL texture, or with a software target its pixels in memory, blended by our own code.
#include <SDL.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "backends/sdl/PixelPicture.h"

namespace lm::sdl {

struct CachedPicture {
    SDL_Texture* texture = nullptr;
    std::unique_ptr<PixelPicture> pixels;
    size_t Bytes() const;
};

class TextureCache {
public:
    explicit TextureCache(size_t maxBytes) : maxBytes(maxBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    const CachedPicture* Find(const std::string& key);
    // Takes ownership; the picture added stays until later ones push it out.
    const CachedPicture* Add(const std::string& key, CachedPicture picture);

    static constexpr size_t kMaxEntries = 160;
    size_t Bytes() const { return bytes; }
    size_t MaxBytes() const { return maxBytes; }

private:
    struct Item {
        std::string key;
        CachedPicture picture;
        size_t bytes;
    };
    size_t maxBytes;
    size_t bytes = 0;
    std::list<Item> items;  // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> byKey;
};

}  // namespace lm::sdl
