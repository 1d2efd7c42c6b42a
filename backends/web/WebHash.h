#pragma once
// The web caches' keys: a running FNV-style mix of a command's values, floats by their bits.
#include <cstdint>
#include <cstring>

namespace lm::web {

inline uint64_t Mix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001B3ull;
}

inline uint64_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace lm::web
