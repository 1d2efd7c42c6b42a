#pragma once
// Soft shadows drawn once into textures and reused: a shadow is wide, see-through geometry, which SDL's
// software renderer fills slowly, while copying a ready picture of it is cheap. Kept by shape, pixel
// size and colour; the least recently used are dropped beyond a bound.
#include <SDL.h>

#include <list>
#include <string>
#include <unordered_map>

namespace lm::sdl {

class ShadowCache {
public:
    ShadowCache() = default;
    ~ShadowCache();
    ShadowCache(const ShadowCache&) = delete;
    ShadowCache& operator=(const ShadowCache&) = delete;

    SDL_Texture* Find(const std::string& key);
    void Add(const std::string& key, SDL_Texture* texture);  // takes ownership

    static constexpr size_t kMaxEntries = 160;

private:
    struct Item {
        std::string key;
        SDL_Texture* texture;
    };
    std::list<Item> items;  // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> byKey;
};

}  // namespace lm::sdl
