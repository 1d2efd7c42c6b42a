/*
 * Decodes URL-encoded text into a map of fields and hands them out as checked text or integers.
 * FromUrlEncoded splits and decodes but checks neither characters nor length; that happens when a
 * handler reads a field through Text or Integer, so All returns unchecked values. Bad fields end
 * in an ApiError, while the static checks and PercentDecode report failure by their return value.
 */
#include "server/RequestFields.h"

#include <charconv>

#include "server/ApiError.h"

namespace lm::server {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeComponent(const std::string& text) {
    std::string out;
    if (!PercentDecode(text, true, out))
        throw ApiError(status::kInvalid, "malformed_form", "the form has a broken percent escape");
    return out;
}

bool IsHiddenCodePoint(uint32_t c) {
    const bool c1Control = c >= 0x80 && c <= 0x9F;
    const bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069);
    const bool zeroWidth = (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;  // FEFF: the BOM
    // The mask finds the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return c1Control || bidi || zeroWidth || nonCharacter;
}

}  // namespace

// On failure out holds the part decoded so far, so callers must not use it.
bool PercentDecode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+' && plusIsSpace) {
            out += ' ';
        } else if (in[i] != '%') {
            out += in[i];
        } else {
            // Both digits must be present: "%4" has size 2 and i + 2 is 2, so it is refused, while
            // "%41" gives 'A'.
            if (i + 2 >= in.size()) return false;
            const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return true;
}

RequestFields RequestFields::FromUrlEncoded(const std::string& text) {
    RequestFields fields;
    size_t start = 0;
    // Ends when start passes the size, one beyond the last pair. Empty pairs, as in "a=1&&b=2" or
    // an empty text, are skipped.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            // Splitting comes before decoding, so an escaped '&' or '=' stays part of its value.
            // Only the first '=' separates: "a=b=c" has the value "b=c", and "a" alone has an
            // empty one.
            const size_t equals = pair.find('=');
            const std::string name = DecodeComponent(pair.substr(0, equals));
            const std::string value =
                equals == std::string::npos ? std::string() : DecodeComponent(pair.substr(equals + 1));
            // Names are compared once decoded, so "a=1&%61=2" counts as a duplicate.
            if (!fields.values_.emplace(name, value).second) {
                throw ApiError(status::kInvalid, "duplicate_field",
                               "the field \"" + name + "\" is given twice");
            }
        }
        start = end + 1;
    }
    return fields;
}

bool RequestFields::IsCleanText(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Tabs and line breaks are refused as well.
        if (c < 0x20 || c == 0x7f) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t codePoint = 0;
        // 0xC0 and 0xC1 could only begin overlong forms, so leaving them out here spares two-byte
        // sequences the length check below.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // Must come before the continuation bytes are read, or a sequence cut short would be read
        // past the end.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        if ((length == 3 && codePoint < 0x800) ||
            (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        // Invisible or reordering characters let one name pose as another or garble the text around
        // it; non-characters are not text.
        if (IsHiddenCodePoint(codePoint)) return false;
        i += length;
    }
    return true;
}

std::optional<int64_t> RequestFields::ParseInteger(const std::string& text) {
    // Twenty characters fit the longest value, -9223372036854775808.
    if (text.empty() || text.size() > 20) return std::nullopt;
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Overflow shows in ec and trailing characters in ptr; from_chars itself takes no leading
    // space or plus sign.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string RequestFields::Text(const std::string& name, size_t maxLength, bool allowEmpty) const {
    auto found = values_.find(name);
    if (found == values_.end() || (!allowEmpty && found->second.empty())) {
        throw ApiError(status::kInvalid, "missing_field", "the field \"" + name + "\" is required");
    }
    if (found->second.size() > maxLength) {
        throw ApiError(status::kInvalid, "field_too_long", "the field \"" + name + "\" is too long");
    }
    if (!IsCleanText(found->second)) {
        throw ApiError(status::kInvalid, "invalid_text", "the field \"" + name + "\" is not valid text");
    }
    return found->second;
}

std::optional<std::string> RequestFields::OptionalText(const std::string& name, size_t maxLength) const {
    // Missing and empty both count as not given; any other value must pass Text, which throws.
    if (!Has(name) || values_.at(name).empty()) return std::nullopt;
    return Text(name, maxLength);
}

int64_t RequestFields::Integer(const std::string& name, int64_t minimum, int64_t maximum) const {
    auto found = values_.find(name);
    if (found == values_.end()) {
        throw ApiError(status::kInvalid, "missing_field", "the field \"" + name + "\" is required");
    }
    const auto value = ParseInteger(found->second);
    if (!value) {
        throw ApiError(status::kInvalid, "invalid_number",
                       "the field \"" + name + "\" must be a whole number");
    }
    if (*value < minimum || *value > maximum) {
        throw ApiError(status::kInvalid, "out_of_range", "the field \"" + name + "\" is out of range");
    }
    return *value;
}

std::optional<int64_t> RequestFields::OptionalInteger(const std::string& name, int64_t minimum,
                                                      int64_t maximum) const {
    // Only a missing field counts as not given; an empty one reaches Integer and is refused as an
    // invalid number.
    if (!Has(name)) return std::nullopt;
    return Integer(name, minimum, maximum);
}

}  // namespace lm::server
