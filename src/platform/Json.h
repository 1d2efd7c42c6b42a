#pragma once
// JSON helpers for reply handlers. The strict reads throw JsonError when a field is missing or malformed,
// which stops the handler at that field (earlier fields stay applied) — the reply loop logs it.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lm {

using Json = nlohmann::json;

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses text; nullopt (no throw) when it is not JSON.
std::optional<Json> ParseJson(std::string_view text);

// Strict reads of one value: numbers may arrive as JSON numbers or digit strings; booleans as JSON
// booleans or "true"/"false" in any case.
int JsonToInt(const Json& value, std::string_view what = "value");
int64_t JsonToInt64(const Json& value, std::string_view what = "value");
float JsonToFloat(const Json& value, std::string_view what = "value");
bool JsonToBool(const Json& value, std::string_view what = "value");
std::string JsonToString(const Json& value, std::string_view what = "value");  // numbers are written out

// Strict reads of a field of an object.
const Json& JsonField(const Json& object, std::string_view key);
int JsonInt(const Json& object, std::string_view key);
int64_t JsonInt64(const Json& object, std::string_view key);
float JsonFloat(const Json& object, std::string_view key);
bool JsonBool(const Json& object, std::string_view key);
std::string JsonString(const Json& object, std::string_view key);
bool JsonHas(const Json& object, std::string_view key);  // present and not null

}  // namespace lm
