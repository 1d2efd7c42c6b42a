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
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const size_t size = size_t(w) * size_t(h) * 4;
    items.push_front({key, texture, size});
    byKey[key] = items.begin();
    bytes += size;
    // The picture just added stays, whatever its size.
    while (items.size() > 1 && (items.size() > kMaxEntries || bytes > maxBytes)) {
        Item& last = items.back();
        SDL_DestroyTexture(last.texture);
        bytes -= last.bytes;
        // Only forget the key when it still names this entry (a key added twice points at the newer).
        if (auto it = byKey.find(last.key); it != byKey.end() && &*it->second == &last) byKey.erase(it);
        items.pop_back();
    }
}

}  // namespace lm::sdl
