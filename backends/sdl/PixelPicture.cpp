/*
 * Blends ARGB or one-colour pictures onto 32-bit surfaces, by fours where SSE2 is available and
 * singly for the rest. FromSurface and FromTarget copy pixels in, then try to reduce them to one
 * colour and coverage bytes. BlendOnto clips the area and picks the row function for the form the
 * picture holds; it never holds both. The SSE2 and single-pixel paths must round alike, or a
 * pixel's colour would depend on its place in the row.
 */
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
    // Shifts stand in for the division: 20000 becomes 20128, adding 78 gives 20206, and 20206 >> 8
    // is 78, as 20000 / 255 is about 78.4.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t BlendPixel(uint32_t s, uint32_t d, unsigned mod) {
    unsigned a = s >> 24;
    if (mod != 255) a = Div255(a * mod);
    // Fading can bring a small alpha down to zero as well; the target pixel then stays untouched.
    if (a == 0) return d;
    const unsigned inverse = 255 - a;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // A channel of 200 over 100 at alpha 128 gives (200 * 128 + 100 * 127) / 255, which rounds
        // to 150.
        const unsigned c = Div255(((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * inverse);
        out |= c << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The same in each 16-bit lane.
inline __m128i Div255(__m128i x) {
    // The largest input still fits an unsigned lane: 65025 + 128 = 65153, and adding 254 makes
    // 65407, below 65536.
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

// Four ARGB pixels `s` over the four at `dst`.
inline void BlendFour(uint32_t* dst, __m128i s, __m128i mod, bool scaled) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i alphas = _mm_and_si128(s, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) return;  // all see-through
    // Solid pixels may be stored directly only when nothing is faded, since `mod` would lower
    // their alpha.
    if (!scaled && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);  // all solid
        return;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i low = BlendPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod, scaled);
    const __m128i high = BlendPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod, scaled);
    // The blended alpha lanes carry no useful value, so alpha is forced to opaque, as in
    // BlendPixel().
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_packus_epi16(low, high), alphaMask));
}
#endif

}  // namespace

void BlendRow(uint32_t* dst, const uint32_t* src, int count, unsigned mod) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i modLanes = _mm_set1_epi16(short(mod));
    for (; i + 4 <= count; i += 4)
        BlendFour(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), modLanes, mod != 255);
#endif
    // Takes what the groups of four left over: of 10 pixels, the last 2. Without SSE2 it does the
    // whole row.
    for (; i < count; ++i)
        dst[i] = BlendPixel(src[i], dst[i], mod);
}

void BlendCoverageRow(uint32_t* dst, const uint8_t* coverage, uint32_t rgb, int count, unsigned mod) {
    // The top byte must be clear because each pixel's coverage is put there with an OR.
    rgb &= 0x00FFFFFFu;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i modLanes = _mm_set1_epi16(short(mod));
    const __m128i colourLanes = _mm_set1_epi32(int(rgb));
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, coverage + i, 4);
        if (four == 0) continue;
        // Four coverage bytes become the alpha of four pixels of the colour.
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero), zero);
        BlendFour(dst + i, _mm_or_si128(_mm_slli_epi32(wide, 24), colourLanes), modLanes, mod != 255);
    }
#endif
    for (; i < count; ++i)
        dst[i] = BlendPixel(rgb | uint32_t(coverage[i]) << 24, dst[i], mod);
}

void PixelPicture::KeepCoverageIfOneColour() {
    uint32_t rgb = 0;
    bool found = false;
    for (uint32_t p : pixels) {
        if ((p >> 24) == 0) continue;  // a clear pixel's colour is never seen
        if (!found) {
            rgb = p & 0x00FFFFFFu;
            found = true;
        } else if ((p & 0x00FFFFFFu) != rgb) {
            // A second visible colour means the picture has to stay in ARGB.
            return;
        }
    }
    // A wholly clear picture gets here too, with colour 0 and coverage of zeros.
    coverage.resize(pixels.size());
    std::transform(pixels.begin(), pixels.end(), coverage.begin(),
                   [](uint32_t p) { return uint8_t(p >> 24); });
    colour = rgb;
    // Swapping with an empty vector releases the memory, which clear() would keep. Data() returns
    // null from here on.
    std::vector<uint32_t>().swap(pixels);
}

std::vector<uint32_t> PixelPicture::ArgbPixels() const {
    if (!IsCoverage()) return pixels;
    std::vector<uint32_t> argb(coverage.size());
    std::transform(coverage.begin(), coverage.end(), argb.begin(),
                   [this](uint8_t a) { return colour | uint32_t(a) << 24; });
    return argb;
}

std::unique_ptr<PixelPicture> PixelPicture::FromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    auto picture = std::make_unique<PixelPicture>(argb->w, argb->h);
    SDL_LockSurface(argb);
    // Copied row by row because a surface's pitch may be larger than its width times 4.
    for (int y = 0; y < argb->h; ++y) {
        std::memcpy(picture->pixels.data() + size_t(y) * argb->w,
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch, size_t(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
    // Only the converted copy is freed; the surface passed in stays with the caller.
    if (argb != surface) SDL_FreeSurface(argb);
    picture->KeepCoverageIfOneColour();
    return picture;
}

std::unique_ptr<PixelPicture> PixelPicture::FromTarget(SDL_Renderer* renderer, int width, int height) {
    auto picture = std::make_unique<PixelPicture>(width, height);
    const SDL_Rect all{0, 0, width, height};
    if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, picture->pixels.data(), width * 4) !=
        0)
        return nullptr;
    picture->KeepCoverageIfOneColour();
    return picture;
}

void PixelPicture::BlendOnto(SDL_Surface* target, const SDL_Rect& from, const SDL_Rect& to,
                             const SDL_Rect& clip, float alpha) const {
    if (!target || target->format->BytesPerPixel != 4) return;
    // An alpha of 0.5 becomes 128, and one below about 0.002 rounds to 0 and draws nothing.
    const unsigned mod = unsigned(std::lround(std::clamp(alpha, 0.f, 1.f) * 255));
    if (mod == 0) return;
    // The part of `to` inside the clip, the target and (through `from`) the picture.
    int x0 = std::max({to.x, clip.x, 0, to.x - from.x}), y0 = std::max({to.y, clip.y, 0, to.y - from.y});
    int x1 = std::min({to.x + to.w, clip.x + clip.w, target->w, to.x - from.x + width});
    int y1 = std::min({to.y + to.h, clip.y + clip.h, target->h, to.y - from.y + height});
    if (x1 <= x0 || y1 <= y0) return;
    auto* base = static_cast<uint8_t*>(target->pixels);
    for (int y = y0; y < y1; ++y) {
        // The pitch counts bytes, so the row is found on the byte pointer before the cast to
        // pixels.
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * target->pitch) + x0;
        // Maps the first visible pixel back into the picture: with from.x = 10, to.x = 100 and a
        // clip starting at 120, x0 is 120 and the column is 10 + 120 - 100 = 30.
        const size_t start = size_t(from.y + y - to.y) * width + (from.x + x0 - to.x);
        if (IsCoverage())
            BlendCoverageRow(row, coverage.data() + start, colour, x1 - x0, mod);
        else
            BlendRow(row, pixels.data() + start, x1 - x0, mod);
    }
}

}  // namespace lm::sdl
