#pragma once
// Pictures the renderer drew once into textures and reuses (soft shadows, small shapes): SDL's software
// renderer fills see-through and curved geometry slowly, while copying a ready picture is cheap. Kept
// by a key naming what was drawn; the least recently used are dropped beyond a bound.
#include <SDL.h>

#include <list>
#include <string>
#include <unordered_map>

namespace lm::sdl {

class TextureCache {
public:
    explicit TextureCache(size_t maxBytes) : maxBytes(maxBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    SDL_Texture* Find(const std::string& key);
    void Add(const std::string& key, SDL_Texture* texture);  // takes ownership

    static constexpr size_t kMaxEntries = 160;
    size_t Bytes() const { return bytes; }
    size_t MaxBytes() const { return maxBytes; }

private:
    struct Item {
        std::string key;
        SDL_Texture* texture;
        size_t bytes;
    };
    size_t maxBytes;
    size_t bytes = 0;
    std::list<Item> items;  // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> byKey;
};

}  // namespace lm::sdl
