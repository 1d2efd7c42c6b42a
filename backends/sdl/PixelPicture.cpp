#include "backends/sdl/PixelPicture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lm::sdl {

namespace {

// x / 255 rounded, exact for 0 <= x <= 255 * 255.
inline unsigned Div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// The same in each 16-bit lane.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels (four 16-bit channels each) blended: src * a + dst * (255 - a), per pixel's alpha a.
inline __m128i BlendPair(__m128i src, __m128i dst, __m128i mod, bool scaled) {
    // Each pixel's alpha (channel 3) in all four of its lanes, faded by `mod`.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    if (scaled) alpha = Div255(_mm_mullo_epi16(alpha, mod));
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, inverse)));
}
#endif

inline uint32_t BlendPixel(uint32_t s, uint32_t d, unsigned mod) {
    unsigned a = s >> 24;
    if (mod != 255) a = Div255(a * mod);
    if (a == 0) return d;
    const unsigned inverse = 255 - a;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned c = Div255(((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * inverse);
        out |= c << shift;
    }
    return out;
}

}  // namespace

void BlendRow(uint32_t* dst, const uint32_t* src, int count, unsigned mod) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i modLanes = _mm_set1_epi16(short(mod));
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const bool scaled = mod != 255;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alphas = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;  // all see-through
        if (!scaled && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);  // all solid
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i low =
            BlendPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), modLanes, scaled);
        const __m128i high =
            BlendPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), modLanes, scaled);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
#endif
    for (; i < count; ++i)
        dst[i] = BlendPixel(src[i], dst[i], mod);
}

std::unique_ptr<PixelPicture> PixelPicture::FromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    auto picture = std::make_unique<PixelPicture>(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        std::memcpy(picture->pixels.data() + size_t(y) * argb->w,
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch, size_t(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
    if (argb != surface) SDL_FreeSurface(argb);
    return picture;
}

std::unique_ptr<PixelPicture> PixelPicture::FromTarget(SDL_Renderer* renderer, int width, int height) {
    auto picture = std::make_unique<PixelPicture>(width, height);
    const SDL_Rect all{0, 0, width, height};
    if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, picture->pixels.data(), width * 4) !=
        0)
        return nullptr;
    return picture;
}

void PixelPicture::BlendOnto(SDL_Surface* target, const SDL_Rect& from, const SDL_Rect& to,
                             const SDL_Rect& clip, float alpha) const {
    if (!target || target->format->BytesPerPixel != 4) return;
    const unsigned mod = unsigned(std::lround(std::clamp(alpha, 0.f, 1.f) * 255));
    if (mod == 0) return;
    // The part of `to` inside the clip, the target and (through `from`) the picture.
    int x0 = std::max({to.x, clip.x, 0, to.x - from.x}), y0 = std::max({to.y, clip.y, 0, to.y - from.y});
    int x1 = std::min({to.x + to.w, clip.x + clip.w, target->w, to.x - from.x + width});
    int y1 = std::min({to.y + to.h, clip.y + clip.h, target->h, to.y - from.y + height});
    if (x1 <= x0 || y1 <= y0) return;
    auto* base = static_cast<uint8_t*>(target->pixels);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * target->pitch) + x0;
        const uint32_t* source = pixels.data() + size_t(from.y + y - to.y) * width + (from.x + x0 - to.x);
        BlendRow(row, source, x1 - x0, mod);
    }
}

}  // namespace lm::sdl
