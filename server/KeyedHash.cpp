/*
 * Computes HMAC-SHA-256 digests with OpenSSL. The constructor sets up one context with the key,
 * and Digest duplicates it for each message, so the key set-up is paid once.
 */
#include "server/KeyedHash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>

namespace lm::server {

KeyedHash::KeyedHash(const std::string& key) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac) keyed_ = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);  // the context keeps its own reference
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (!keyed_ ||
        EVP_MAC_init(keyed_, reinterpret_cast<const unsigned char*>(key.data()), key.size(), params) != 1) {
        // A throwing constructor gets no destructor call, so the context is released here; a null
        // one is accepted.
        EVP_MAC_CTX_free(keyed_);
        throw std::runtime_error("HMAC-SHA-256 unavailable");
    }
}

KeyedHash::~KeyedHash() {
    EVP_MAC_CTX_free(keyed_);
}

std::string KeyedHash::Digest(const std::string& message) const {
    // Finishing a digest uses up its context, so the work happens on a duplicate and keyed_ stays
    // ready for the next call.
    std::unique_ptr<EVP_MAC_CTX, void (*)(EVP_MAC_CTX*)> context(EVP_MAC_CTX_dup(keyed_), EVP_MAC_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!context ||
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        EVP_MAC_final(context.get(), digest, &length, sizeof digest) != 1) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace lm::server
