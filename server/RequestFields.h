#pragma once
// Strict reading of a request's form or query fields: each read either returns a well-formed value or
// throws an ApiError naming the field, so a handler never writes anything from bad input.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lm::server {

// Percent-decoding of a URL part into `out`; in a form or query a '+' is a space, in a path it stays a
// plus. False on a broken escape.
bool PercentDecode(std::string_view in, bool plusIsSpace, std::string& out);

class RequestFields {
public:
    // Fields of a URL-encoded text (a form body or a query); a field given twice is refused.
    static RequestFields FromUrlEncoded(const std::string& text);

    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    // Valid UTF-8 without control, bidirectional-control, zero-width or byte-order-mark characters and
    // without non-characters, at most maxLength bytes; refused when missing or empty
    // unless allowEmpty.
    std::string Text(const std::string& name, size_t maxLength = 256, bool allowEmpty = false) const;
    std::optional<std::string> OptionalText(const std::string& name, size_t maxLength = 256) const;
    // A decimal integer (optional leading minus) within [minimum, maximum].
    int64_t Integer(const std::string& name, int64_t minimum, int64_t maximum) const;
    std::optional<int64_t> OptionalInteger(const std::string& name, int64_t minimum, int64_t maximum) const;
    const std::map<std::string, std::string>& All() const { return values_; }

    static bool IsCleanText(const std::string& text);
    static std::optional<int64_t> ParseInteger(const std::string& text);

private:
    std::map<std::string, std::string> values_;
};

}  // namespace lm::server
