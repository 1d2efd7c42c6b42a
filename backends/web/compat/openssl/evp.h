/*
 * A digest runs through one context: Init sets it up, any number of Update calls feed it, and
 * Final writes the result. Update gathers bytes in a 64-byte buffer and folds each full one into
 * the four-word state through Block; Final pads the message through that same Update and then
 * writes out the state. Final leaves the state altered by the padding, so a context needs Init
 * again before its next message.
 */
#pragma once
// The browser build has no OpenSSL and browsers offer no synchronous MD5, so the few EVP calls the
// protocol's MD5 makes are served here by a plain RFC 1321 implementation. Only MD5 is provided.
#include <cstddef>
#include <cstdint>
#include <cstring>

#define EVP_MAX_MD_SIZE 64

struct evp_md_st {
    int size;
};
using EVP_MD = evp_md_st;

struct EVP_MD_CTX {
    uint32_t state[4];
    uint64_t length;  // bytes digested so far
    unsigned char buffer[64];
    // Bytes waiting in `buffer`; below 64 between calls, since Update digests a full buffer at
    // once.
    size_t buffered;
};

namespace lm_compat_md5 {

inline uint32_t Rotl(uint32_t x, int c) {
    // Needs c from 1 to 31, as shifting a 32-bit value by 32 is undefined; the table in Block
    // passes 4 to 23.
    return (x << c) | (x >> (32 - c));
}

inline void Block(uint32_t state[4], const unsigned char* block) {
    static const uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t w[16];
    // The words are put together byte by byte, lowest first, so the result does not depend on the
    // machine's byte order or the block's alignment.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each later round visits the sixteen words in another order: here i = 16, 17, 18
            // gives 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + k[i] + w[g], r[i]);
        a = next;
    }
    // Adding onto the old state chains the blocks, so each depends on those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace lm_compat_md5

inline const EVP_MD* EVP_md5() {
    // One object for the whole program, so Init can recognise the type by its address.
    static const EVP_MD md5{16};
    return &md5;
}
inline EVP_MD_CTX* EVP_MD_CTX_new() {
    return new EVP_MD_CTX{};
}
inline void EVP_MD_CTX_free(EVP_MD_CTX* context) {
    delete context;
}

inline int EVP_DigestInit_ex(EVP_MD_CTX* c, const EVP_MD* type, void*) {
    if (type != EVP_md5()) return 0;
    c->state[0] = 0x67452301;
    c->state[1] = 0xefcdab89;
    c->state[2] = 0x98badcfe;
    c->state[3] = 0x10325476;
    c->length = 0;
    c->buffered = 0;
    return 1;
}

inline int EVP_DigestUpdate(EVP_MD_CTX* c, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    c->length += size;
    while (size > 0) {
        const size_t take = size < 64 - c->buffered ? size : 64 - c->buffered;
        std::memcpy(c->buffer + c->buffered, bytes, take);
        c->buffered += take;
        bytes += take;
        size -= take;
        if (c->buffered == 64) {
            lm_compat_md5::Block(c->state, c->buffer);
            c->buffered = 0;
        }
    }
    return 1;
}

inline int EVP_DigestFinal_ex(EVP_MD_CTX* c, unsigned char* digest, unsigned int* size) {
    // Taken before padding, because the Updates below add to `length` as well.
    const uint64_t bits = c->length * 8;
    static const unsigned char pad[64] = {0x80};
    // Fills up to byte 56 of a block, leaving 8 for the length: 3 buffered bytes get 53, while 60
    // get 60 and spill into a second block. At least one byte is added even at 56, so the 0x80
    // marker is always there.
    const size_t padding = c->buffered < 56 ? 56 - c->buffered : 120 - c->buffered;
    EVP_DigestUpdate(c, pad, padding);
    unsigned char tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = static_cast<unsigned char>(bits >> (8 * i));
    EVP_DigestUpdate(c, tail, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<unsigned char>(c->state[i] >> (8 * j));
    if (size) *size = 16;
    return 1;
}
