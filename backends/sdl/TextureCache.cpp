#include "backends/sdl/TextureCache.h"

namespace lm::sdl {

size_t CachedPicture::Bytes() const {
    size_t total = pixels ? pixels->Bytes() : 0;
    if (texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        total += size_t(w) * size_t(h) * 4;
    }
    return total;
}

TextureCache::~TextureCache() {
    for (Item& item : items) {
        if (item.picture.texture) SDL_DestroyTexture(item.picture.texture);
    }
}

const CachedPicture* TextureCache::Find(const std::string& key) {
    auto it = byKey.find(key);
    if (it == byKey.end()) return nullptr;
    items.splice(items.begin(), items, it->second);
    return &it->second->picture;
}

const CachedPicture* TextureCache::Add(const std::string& key, CachedPicture picture) {
    const size_t size = picture.Bytes();
    items.push_front({key, std::move(picture), size});
    byKey[key] = items.begin();
    bytes += size;
    // The picture just added stays, whatever its size.
    while (items.size() > 1 && (items.size() > kMaxEntries || bytes > maxBytes)) {
        Item& last = items.back();
        if (last.picture.texture) SDL_DestroyTexture(last.picture.texture);
        bytes -= last.bytes;
        // Only forget the key when it still names this entry (a key added twice points at the newer).
        if (auto it = byKey.find(last.key); it != byKey.end() && &*it->second == &last) byKey.erase(it);
        items.pop_back();
    }
    return &items.front().picture;
}

}  // namespace lm::sdl
