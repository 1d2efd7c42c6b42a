#pragma once
// Rendered text runs as textures of one SDL renderer, by face, weight, pixel size, outline, colour and
// text; the least recently used are dropped beyond a bound. The colour is baked in because tinting a
// texture while drawing is several times slower in SDL's software renderer.
#include <SDL.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "backends/sdl/PixelPicture.h"
#include "backends/sdl/SdlFonts.h"

namespace lm::sdl {

// A run's picture: a texture, or with kept pixels its pixels (and a texture only once one was asked for).
struct TextTexture {
    SDL_Texture* texture = nullptr;
    const PixelPicture* pixels = nullptr;
    int width = 0, height = 0;
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, SdlFonts& fonts) : renderer(renderer), fonts(fonts) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The run drawn at `pixelSize`; nothing for an empty run or one the font cannot render. With
    // `needTexture` it also has a texture when pixels are kept.
    TextTexture Get(FontFace face, bool bold, int pixelSize, int outline, SDL_Color color,
                    const std::string& text, bool needTexture = false);
    // Runs keep their pixels in memory rather than as textures (for a software target, which blends
    // them itself). Set before the first run; changing it forgets every run.
    void SetKeepPixels(bool on);
    size_t Size() const { return items.size(); }
    size_t Bytes() const { return bytes; }

    static constexpr size_t kMaxEntries = 1024;
    // Counting texts (scores, clocks) make a new run every frame; the pixel bound keeps them from
    // piling up tens of megabytes of textures nobody will draw again.
    static constexpr size_t kMaxBytes = size_t{4} << 20;

private:
    struct Item {
        std::string key;
        TextTexture text;
        std::unique_ptr<PixelPicture> pixels;
        size_t bytes;  // its pixels and texture
    };
    // Gives a kept-pixels run its texture too.
    void AddTexture(Item& item);
    void Forget(Item& item);
    SDL_Renderer* renderer;
    SdlFonts& fonts;
    std::list<Item> items;  // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> byKey;
    std::string keyScratch;
    size_t bytes = 0;
    bool keepPixels = false;
};

}  // namespace lm::sdl
