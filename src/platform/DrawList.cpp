/*
 * Boils a drawing command down to a 64-bit number, so frames can be compared without comparing
 * commands field by field. The hash takes in the command's kind, transform, size and opacity, then
 * the fields that its kind uses. Each value is reduced to 32-bit words, and their order affects
 * the result.
 */
#include "platform/DrawList.h"

#include <cstring>
#include <string_view>

namespace lm {

namespace {

// Mixes 32-bit words into a 64-bit state; strong enough that two different frames of a screen never
// collide in practice, and cheap enough for a thousand commands a frame.
class Hasher {
public:
    // Multiplication carries differences only towards the high bits; the shift folds them back
    // down so that later words mix with them.
    void Add(uint32_t word) {
        state = (state ^ word) * 0x9E3779B97F4A7C15ull;
        state ^= state >> 29;
    }
    // Hashes the bit pattern, so 0.0 and -0.0 count as different although they compare equal.
    void Add(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);  // std::bit_cast, which the browser build's library lacks
        Add(bits);
    }
    void Add(int value) { Add(uint32_t(value)); }
    void Add(bool value) { Add(uint32_t(value ? 1 : 0)); }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(Color c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const Affine& t) {
        Add(t.a);
        Add(t.b);
        Add(t.c);
        Add(t.d);
        Add(t.tx);
        Add(t.ty);
    }
    // std::hash may differ between libraries, so these values suit comparison within a run, not
    // storage. Where size_t has 32 bits, the upper word is zero.
    void Add(std::string_view text) {
        Add(uint32_t(text.size()));
        const uint64_t h = std::hash<std::string_view>{}(text);
        Add(uint32_t(h));
        Add(uint32_t(h >> 32));
    }
    uint64_t Value() const { return state; }

private:
    uint64_t state = 0x243F6A8885A308D3ull;
};

}  // namespace

uint64_t DrawCmd::Hash(bool withPlace) const {
    Hasher h;
    h.Add(int(type));
    if (withPlace) {
        h.Add(transform);
    } else {
        // Only the translation is left out. Scale and rotation stay, because they change the
        // pixels themselves rather than just moving them.
        for (float v : {transform.a, transform.b, transform.c, transform.d})
            h.Add(v);
    }
    h.Add(size);
    h.Add(opacity);
    // Fields belonging to another kind are skipped, so a leftover corner radius on a text command
    // does not change its hash.
    switch (type) {
        case Type::Shape:
        case Type::Picture:
            h.Add(int(shape));
            h.Add(color);
            h.Add(color2);
            h.Add(int(gradient));
            h.Add(cornerRadius);
            h.Add(ringThickness);
            h.Add(outlineWidth);
            h.Add(outlineColor);
            h.Add(shadowSize);
            h.Add(shadowOffset);
            h.Add(shadowColor);
            h.Add(picture);
            h.Add(preserveAspect);
            h.Add(int(fillMethod));
            h.Add(fillAmount);
            h.Add(fillOrigin);
            h.Add(fillClockwise);
            h.Add(pressed);
            h.Add(disabled);
            break;
        case Type::Text:
            h.Add(color);
            h.Add(outlineColor);
            h.Add(int(font));
            h.Add(fontSize);
            h.Add(outlineWidthText);
            h.Add(int(align));
            // Every line adds the same number of words, its text being reduced to a length and a
            // hash.
            for (const TextLine& line : lines) {
                h.Add(line.text);
                h.Add(line.origin);
                h.Add(line.width);
                h.Add(line.bold);
                h.Add(line.height);
            }
            break;
        case Type::ClipPush:
            h.Add(clip.x);
            h.Add(clip.y);
            h.Add(clip.w);
            h.Add(clip.h);
            break;
        case Type::ClipPop:
            break;
    }
    return h.Value();
}

}  // namespace lm
