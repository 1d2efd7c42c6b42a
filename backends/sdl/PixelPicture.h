#pragma once
// A picture kept as plain pixels in memory and blended onto a software target by our own code. SDL's
// software blitter costs several nanoseconds a pixel, and a call, for every blended copy; this does
// four pixels at a time and nothing for transparent ones.
//
// A picture of one colour (a text run, a shadow, a plain shape) is kept as that colour and one
// coverage byte a pixel: a quarter of the memory, and a quarter of the bytes read while blending.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lm::sdl {

class PixelPicture {
public:
    // ARGB pixels (straight alpha), all clear, to be filled through Data().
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
    size_t Bytes() const { return pixels.size() * 4 + coverage.size(); }
    bool IsCoverage() const { return !coverage.empty(); }
    // The ARGB pixels while the picture holds them (a new picture does); null for a coverage picture.
    uint32_t* Data() { return pixels.empty() ? nullptr : pixels.data(); }
    // Every pixel in ARGB, whichever way it is kept (to make a texture of it).
    std::vector<uint32_t> ArgbPixels() const;

private:
    // Keeps a picture whose visible pixels all share one colour as that colour and its coverage.
    void KeepCoverageIfOneColour();

    int width, height;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> coverage;
    uint32_t colour = 0;  // RGB of a coverage picture
};

// One row: dst = src over dst, src's alpha scaled by `mod` (255 = as it is).
void BlendRow(uint32_t* dst, const uint32_t* src, int count, unsigned mod);
// The same for a row of coverage of the one colour `rgb`.
void BlendCoverageRow(uint32_t* dst, const uint8_t* coverage, uint32_t rgb, int count, unsigned mod);

}  // namespace lm::sdl
