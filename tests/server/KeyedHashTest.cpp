// Device identifiers are stored, and per-account signing secrets handed out, as HMAC-SHA-256 digests:
// any change in how they are made would lock every existing player out, so they are pinned to known
// values (RFC 4231's second case, an empty key, a key longer than a block).
#include <gtest/gtest.h>

#include <string>

#include "server/KeyedHash.h"
#include "server/ServerContext.h"

namespace lm::server {
namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST(KeyedHashTest, GivesTheStandardDigests) {
    struct Case {
        std::string key, message, digest;
    };
    const Case cases[] = {
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"", "device-1", "8144dedccca2d6c63960d62ad06dd617ac6a0dc1f6e59544b4aa6d8812732ad3"},
        {std::string(131, 'k'), "device-1",
         "1b76feaaacf41fbcfc5127e410621da2e04380174609d90885f6ac26e80bda9f"},
    };
    for (const Case& c : cases) {
        const KeyedHash hash(c.key);
        EXPECT_EQ(Hex(hash.Digest(c.message)), c.digest) << "key of " << c.key.size() << " bytes";
        // The prepared key serves any number of digests.
        EXPECT_EQ(Hex(hash.Digest(c.message)), c.digest);
    }
}

TEST(KeyedHashTest, AccountSigningSecretsKeepTheirValue) {
    EXPECT_EQ(ServerContext::AccountSigningSecret("LoadSecret0123456789abcdefABCDEF", 7),
              "0b2d12f59ed9aa5a00d01fdd95bfef45");
}

}  // namespace
}  // namespace lm::server
