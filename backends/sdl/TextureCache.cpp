#include "backends/sdl/TextureCache.h"

namespace lm::sdl {

TextureCache::~TextureCache() {
    for (Item& item : items)
        SDL_DestroyTexture(item.texture);
}

SDL_Texture* TextureCache::Find(const std::string& key) {
    auto it = byKey.find(key);
    if (it == byKey.end()) return nullptr;
    items.splice(items.begin(), items, it->second);
    return it->second->texture;
}

void TextureCache::Add(const std::string& key, SDL_Texture* texture) {
    items.push_front({key, texture});
    byKey[key] = items.begin();
    while (items.size() > kMaxEntries) {
        SDL_DestroyTexture(items.back().texture);
        byKey.erase(items.back().key);
        items.pop_back();
    }
}

}  // namespace lm::sdl
