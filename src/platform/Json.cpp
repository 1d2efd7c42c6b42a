/*
 * Reads JSON values strictly but accepts numbers and booleans that arrive as strings. The field
 * readers such as JsonInt look a key up with JsonField and pass the value to the matching JsonTo
 * function, which converts it or throws JsonError through Fail. The key travels along as the name
 * used in the error text. ParseJson and JsonHas report problems by their return value instead,
 * which suits optional data.
 */
#include "platform/Json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <version>

namespace lm {

namespace {

// The whole of [begin, end) as a decimal number.
bool ParseDouble(const char* begin, const char* end, double& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto [stop, ec] = std::from_chars(begin, end, out);
    // Parsing must use up the whole range, so "1.5x" is refused rather than read as 1.5.
    return ec == std::errc() && stop == end;
#else
    // The browser build's library has no floating-point from_chars; its strtod runs in the C locale.
    if (begin == end || std::isspace(static_cast<unsigned char>(*begin))) return false;
    // strtod needs a terminating zero, which the range [begin, end) does not promise.
    std::string copy(begin, end);
    char* stop = nullptr;
    out = std::strtod(copy.c_str(), &stop);
    return stop == copy.c_str() + copy.size();
#endif
}

std::string Describe(const Json& value) {
    // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
    // throw from dump while the error text is being built.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // 57 bytes plus the three dots keep the text at 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Being noreturn lets the converters end in a call to Fail without a return value after it.
[[noreturn]] void Fail(std::string_view what, std::string_view expected, const Json& value) {
    throw JsonError(std::string(what) + ": expected " + std::string(expected) + ", got " + Describe(value));
}

// Whole-string integer: optional '-', then digits only.
bool ParseDigits(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // from_chars also reports overflow, so a string of 30 digits is refused instead of wrapping.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int64_t ToInt64(const Json& value, std::string_view what) {
    if (value.is_number_integer()) {
        // is_number_integer also covers unsigned values; those above INT64_MAX would turn negative
        // in the conversion.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            Fail(what, "an integer in range", value);
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // A float passes only if it is whole: 3.0 gives 3 and 3.5 fails. The bound lies just under
        // 2^63, about 9.22e18, which keeps the cast within int64_t.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        Fail(what, "an integer", value);
    }
    if (value.is_string()) {
        int64_t out = 0;
        if (ParseDigits(value.get_ref<const std::string&>(), out)) return out;
    }
    // Reached by strings that are not plain integers, such as "12a", and by null, booleans, arrays
    // and objects.
    Fail(what, "an integer", value);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text) {
    // The last argument turns exceptions off, so bad text yields a discarded value, mapped to
    // nullopt below.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

int JsonToInt(const Json& value, std::string_view what) {
    // Read at 64 bits first, so a value such as 3000000000 is reported as out of range instead of
    // being cut to 32 bits.
    int64_t v = ToInt64(value, what);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(what, "a 32-bit integer", value);
    return static_cast<int>(v);
}

int64_t JsonToInt64(const Json& value, std::string_view what) {
    return ToInt64(value, what);
}

float JsonToFloat(const Json& value, std::string_view what) {
    if (value.is_number()) return value.get<float>();
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        double out = 0;
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        // from_chars does not accept a leading plus sign, so "+2.5" is read from the 2 onwards.
        if (!text.empty() && *begin == '+') ++begin;
        // The finiteness test turns away "inf" and "nan", which the number parsers accept.
        if (!text.empty() && ParseDouble(begin, end, out) && std::isfinite(out))
            return static_cast<float>(out);
    }
    Fail(what, "a number", value);
}

bool JsonToBool(const Json& value, std::string_view what) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (EqualsNoCase(text, "true")) return true;
        if (EqualsNoCase(text, "false")) return false;
    }
    Fail(what, "a boolean", value);
}

std::string JsonToString(const Json& value, std::string_view what) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    Fail(what, "a string", value);
}

// The reference points into the given object and is valid only as long as that value exists. A
// field holding null is returned as found, and the converters then refuse it.
const Json& JsonField(const Json& object, std::string_view key) {
    if (!object.is_object())
        throw JsonError("expected an object holding \"" + std::string(key) + "\", got " + Describe(object));
    auto it = object.find(key);
    if (it == object.end()) throw JsonError("missing field \"" + std::string(key) + "\"");
    return *it;
}

int JsonInt(const Json& object, std::string_view key) {
    return JsonToInt(JsonField(object, key), key);
}
int64_t JsonInt64(const Json& object, std::string_view key) {
    return JsonToInt64(JsonField(object, key), key);
}
float JsonFloat(const Json& object, std::string_view key) {
    return JsonToFloat(JsonField(object, key), key);
}
bool JsonBool(const Json& object, std::string_view key) {
    return JsonToBool(JsonField(object, key), key);
}
std::string JsonString(const Json& object, std::string_view key) {
    return JsonToString(JsonField(object, key), key);
}

// Null counts as absent here although JsonField would return it, so check with this before a
// strict read of an optional field.
bool JsonHas(const Json& object, std::string_view key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

}  // namespace lm
