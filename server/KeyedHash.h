#pragma once
// HMAC-SHA-256 under one key, the key's context made once: a request hashes its device identifier and
// checks its signatures with a few of these, and making the context anew each time cost more than the
// hashing itself. Safe to use from several threads at once.
#include <string>

struct evp_mac_ctx_st;

namespace lm::server {

class KeyedHash {
public:
    // Throws std::runtime_error when the library offers no HMAC-SHA-256.
    explicit KeyedHash(const std::string& key);
    ~KeyedHash();
    KeyedHash(const KeyedHash&) = delete;
    KeyedHash& operator=(const KeyedHash&) = delete;
    KeyedHash(KeyedHash&& other) noexcept : keyed_(other.keyed_) { other.keyed_ = nullptr; }

    // The 32-byte digest of message, as raw bytes.
    std::string Digest(const std::string& message) const;

private:
    evp_mac_ctx_st* keyed_ = nullptr;  // initialised with the key; copied for each digest, never used itself
};

}  // namespace lm::server
