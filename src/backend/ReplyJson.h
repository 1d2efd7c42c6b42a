#pragma once
// Safe navigation of server replies. Field and At never throw: a missing key, a wrong kind of node or an
// index past the end all give a null node, so the strict reads of platform/Json.h (JsonToInt, JsonToBool)
// are the only places where a reply stops its handler.
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace reply {

inline const lm::Json& Null() {
    static const lm::Json none;
    return none;
}

inline const lm::Json& Field(const lm::Json& object, std::string_view key) {
    if (!object.is_object()) return Null();
    auto it = object.find(key);
    return it == object.end() ? Null() : *it;
}

inline const lm::Json& At(const lm::Json& array, size_t index) {
    if (!array.is_array() || index >= array.size()) return Null();
    return array[index];
}

// Text of a string or a number; empty for anything else.
inline std::string Text(const lm::Json& node) {
    if (node.is_string()) return node.get<std::string>();
    if (node.is_number_integer()) return std::to_string(node.get<long long>());
    if (node.is_number_unsigned()) return std::to_string(node.get<unsigned long long>());
    if (node.is_number_float()) return node.dump();
    return {};
}

inline bool HasText(const lm::Json& node) {
    return !Text(node).empty();
}

// Lenient boolean for state the client only consults: true, or "true" in any case.
inline bool Truthy(const lm::Json& node) {
    if (node.is_boolean()) return node.get<bool>();
    if (!node.is_string()) return false;
    std::string text = node.get<std::string>();
    if (text.size() != 4) return false;
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text == "true";
}

// Lenient integer: the strict read, or `fallback` when it fails.
inline int IntOr(const lm::Json& node, int fallback) {
    try {
        return lm::JsonToInt(node);
    } catch (const std::exception&) {
        return fallback;
    }
}

inline int64_t Int64Or(const lm::Json& node, int64_t fallback) {
    try {
        return lm::JsonToInt64(node);
    } catch (const std::exception&) {
        return fallback;
    }
}

inline const lm::Json& ArrayOrEmpty(const lm::Json& node) {
    static const lm::Json empty = lm::Json::array();
    return node.is_array() ? node : empty;
}

}  // namespace reply
