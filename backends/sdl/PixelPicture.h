#pragma once
// A picture kept as plain pixels in memory (ARGB, straight alpha) and blended onto a software target
// by our own code. SDL's software blitter costs several nanoseconds a pixel, and a call, for every
// blended copy; this does four pixels at a time and nothing for transparent ones.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lm::sdl {

class PixelPicture {
public:
    PixelPicture(int width, int height) : width(width), height(height), pixels(size_t(width) * height) {}

    // A copy of an SDL surface's pixels; null when it cannot be converted.
    static std::unique_ptr<PixelPicture> FromSurface(SDL_Surface* surface);
    // The renderer's current target read back; null when SDL cannot read it.
    static std::unique_ptr<PixelPicture> FromTarget(SDL_Renderer* renderer, int width, int height);

    // Blends pixels `from` onto the pixels `to` of `target` (same size), inside `clip` only, the
    // picture's alpha multiplied by `alpha`. The target is 32-bit RGB or ARGB.
    void BlendOnto(SDL_Surface* target, const SDL_Rect& from, const SDL_Rect& to, const SDL_Rect& clip,
                   float alpha) const;

    int Width() const { return width; }
    int Height() const { return height; }
    size_t Bytes() const { return pixels.size() * 4; }
    uint32_t* Data() { return pixels.data(); }

private:
    int width, height;
    std::vector<uint32_t> pixels;
};

// One row: dst = src over dst, src's alpha scaled by `mod` (255 = as it is).
void BlendRow(uint32_t* dst, const uint32_t* src, int count, unsigned mod);

}  // namespace lm::sdl
