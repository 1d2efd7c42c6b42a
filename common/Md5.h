#pragma once
// MD5 digests as the game server protocol writes them: 32 lower-case hexadecimal digits.
#include <string>
#include <string_view>

namespace lm {

// MD5 of the bytes as given, in lower-case hex.
std::string Md5Hex(std::string_view bytes);

// The text a signature is computed over: one byte per character, every character outside ASCII
// (a whole UTF-8 sequence, or a stray byte that is not valid UTF-8) written as '?'.
std::string AsciiForDigest(std::string_view utf8);

}  // namespace lm
