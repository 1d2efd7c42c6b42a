/*
 * xml_document owns a tree of xml_node_struct, and xml_node is a bare pointer into it that owns
 * nothing. load_buffer empties the tree and runs a Parser over the text once, left to right, with
 * `i` as the one cursor its helpers share and advance. Elements still open are held on a stack,
 * and what is read goes under the topmost. The first error stops the parse and is returned with
 * the cursor's position; what was read until then stays in the tree.
 */
#pragma once
// The browser build has no pugixml library, so the part of its interface the translation loader uses
// (a document of elements, text and CDATA; parse errors with their offset) is served here. It parses as
// pugixml's default options do: comments, declarations and doctypes dropped, whitespace-only text dropped,
// the five named entities and numeric character references decoded.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pugi {

enum xml_node_type { node_null, node_document, node_element, node_pcdata, node_cdata };

struct xml_node_struct {
    xml_node_type type = node_null;
    std::string name, value;
    // Held by pointer so that a node keeps its address while its parent's list grows; the parser's
    // stack and the xml_node handles rely on that.
    std::vector<std::unique_ptr<xml_node_struct>> children;
};

class xml_node {
public:
    // A null handle is a valid value: its accessors answer with node_null, an empty string or no
    // children, so callers can ask without checking first.
    xml_node() = default;
    explicit xml_node(xml_node_struct* node) : node(node) {}
    explicit operator bool() const { return node != nullptr; }
    xml_node_type type() const { return node ? node->type : node_null; }
    const char* name() const { return node ? node->name.c_str() : ""; }
    const char* value() const { return node ? node->value.c_str() : ""; }

    class iterator {
    public:
        using Inner = std::vector<std::unique_ptr<xml_node_struct>>::const_iterator;
        explicit iterator(Inner at) : at(at) {}
        xml_node operator*() const { return xml_node(at->get()); }
        iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const iterator& other) const { return at != other.at; }

    private:
        Inner at;
    };
    struct range {
        iterator first, last;
        iterator begin() const { return first; }
        iterator end() const { return last; }
    };
    range children() const {
        static const std::vector<std::unique_ptr<xml_node_struct>> none;
        const auto& list = node ? node->children : none;
        return {iterator(list.begin()), iterator(list.end())};
    }

protected:
    xml_node_struct* node = nullptr;
};

struct xml_parse_result {
    bool ok = false;
    std::ptrdiff_t offset = 0;
    const char* message = "No document loaded";
    explicit operator bool() const { return ok; }
    const char* description() const { return message; }
};

namespace compat_detail {

class Parser {
public:
    Parser(const char* text, size_t size) : s(text), n(size) {}

    xml_parse_result Parse(xml_node_struct& document) {
        // A UTF-8 byte order mark is stepped over; offsets still count from the start of the
        // buffer, mark included.
        if (n >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF') i = 3;
        // The document sits at the bottom and is never popped, so back() always exists; more than
        // one entry means an element is still open.
        std::vector<xml_node_struct*> open{&document};
        while (i < n) {
            if (s[i] != '<') {
                if (!Text(*open.back())) return Fail("Error parsing character data");
                continue;
            }
            // The order of these tests matters: a comment or CDATA section also starts with "<!"
            // and would be dropped as a doctype if that were tried first.
            if (Starts("<?")) {
                if (!SkipPast("?>")) return Fail("Error parsing document declaration/processing instruction");
            } else if (Starts("<!--")) {
                if (!SkipPast("-->")) return Fail("Error parsing comment");
            } else if (Starts("<![CDATA[")) {
                const size_t from = i + 9;
                if (!SkipPast("]]>")) return Fail("Error parsing CDATA section");
                // `i` now stands past the three characters of the closing mark: for
                // "<![CDATA[ab]]>" `from` is 9 and `i` is 14, which leaves 2. Unlike text, a
                // section holding only spaces is kept.
                Add(*open.back(), node_cdata, "", std::string(s + from, i - 3 - from));
            } else if (Starts("<!")) {
                if (!SkipPast(">")) return Fail("Error parsing document type declaration");
            } else if (Starts("</")) {
                i += 2;
                const std::string name = Name();
                SkipSpace();
                if (open.size() < 2 || name != open.back()->name || i >= n || s[i] != '>')
                    return Fail("Start-end tags mismatch");
                ++i;
                open.pop_back();
            } else {
                ++i;
                const std::string name = Name();
                if (name.empty()) return Fail("Error parsing start element tag");
                xml_node_struct* element = Add(*open.back(), node_element, name, "");
                bool selfClosing = false;
                if (!SkipAttributes(selfClosing)) return Fail("Error parsing start element tag");
                if (!selfClosing) open.push_back(element);
            }
        }
        // Input that ends inside an element is an error; empty input parses as a document without
        // children.
        if (open.size() > 1) return Fail("Start-end tags mismatch");
        xml_parse_result result;
        result.ok = true;
        result.offset = std::ptrdiff_t(i);
        result.message = "No error";
        return result;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool Starts(const char* prefix) const {
        size_t k = 0;
        for (; prefix[k]; ++k)
            if (i + k >= n || s[i + k] != prefix[k]) return false;
        return true;
    }
    // Leaves the cursor just past the mark, or at the end of the text when the mark is missing.
    bool SkipPast(const char* end) {
        for (; i < n; ++i)
            if (Starts(end)) {
                i += std::char_traits<char>::length(end);
                return true;
            }
        return false;
    }
    void SkipSpace() {
        while (i < n && IsSpace(s[i]))
            ++i;
    }
    std::string Name() {
        const size_t from = i;
        while (i < n && !IsSpace(s[i]) && s[i] != '>' && s[i] != '/' && s[i] != '=' && s[i] != '<')
            ++i;
        return std::string(s + from, i - from);
    }
    // Attributes are not stored. Quoted values are jumped over whole, so a '>' or "/>" within them
    // does not end the tag.
    bool SkipAttributes(bool& selfClosing) {
        while (i < n) {
            const char c = s[i];
            if (c == '"' || c == '\'') {
                const size_t close = std::string_view(s, n).find(c, i + 1);
                if (close == std::string_view::npos) return false;
                i = close + 1;
            } else if (c == '/' && i + 1 < n && s[i + 1] == '>') {
                i += 2;
                selfClosing = true;
                return true;
            } else if (c == '>') {
                ++i;
                return true;
            } else if (c == '<') {
                return false;
            } else {
                ++i;
            }
        }
        return false;
    }
    // Gathers everything up to the next '<' as one node, decoding entities on the way. A run of
    // plain whitespace is dropped, but an entity clears onlySpace whatever it decodes to, so
    // "&#32;" alone is kept.
    bool Text(xml_node_struct& parent) {
        std::string text;
        bool onlySpace = true;
        while (i < n && s[i] != '<') {
            if (s[i] == '&') {
                if (!Entity(text)) return false;
                onlySpace = false;
                continue;
            }
            if (!IsSpace(s[i])) onlySpace = false;
            text.push_back(s[i++]);
        }
        if (!onlySpace) Add(parent, node_pcdata, "", std::move(text));
        return true;
    }
    bool Entity(std::string& out) {
        const size_t semi = std::string_view(s, n).find(';', i);
        // The limit keeps an '&' from pairing with a distant semicolon: the name between them may
        // have at most 11 characters.
        if (semi == std::string_view::npos || semi - i > 12) return false;
        const std::string_view name(s + i + 1, semi - i - 1);
        i = semi + 1;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#')
            return Character(name.substr(1), out);
        else
            return false;
        return true;
    }
    static bool Character(std::string_view digits, std::string& out) {
        const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
        if (hex) digits.remove_prefix(1);
        if (digits.empty()) return false;
        unsigned long code = 0;
        for (char c : digits) {
            int v = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
            if (v < 0) return false;
            code = code * (hex ? 16 : 10) + unsigned(v);
            // Checked after each digit, so a long run of them is refused before `code` can
            // overflow.
            if (code > 0x10FFFF) return false;
        }
        // Encoded as UTF-8: the lead byte carries the length and the top bits, each following byte
        // six more. U+00E9 takes the second branch and gives 0xC3, 0xA9.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        return true;
    }
    static xml_node_struct* Add(xml_node_struct& parent, xml_node_type type, std::string name,
                                std::string value) {
        auto child = std::make_unique<xml_node_struct>();
        child->type = type;
        child->name = std::move(name);
        child->value = std::move(value);
        parent.children.push_back(std::move(child));
        return parent.children.back().get();
    }
    // The offset is wherever the cursor stopped, which can lie after the offending text: an
    // unknown entity has already been stepped over.
    xml_parse_result Fail(const char* message) const {
        xml_parse_result result;
        result.offset = std::ptrdiff_t(i);
        result.message = message;
        return result;
    }

    const char* s;
    size_t n;
    size_t i = 0;
};

}  // namespace compat_detail

class xml_document : public xml_node {
public:
    // `node` points at this object's own root, so a copied document would refer to the other one's
    // tree; hence copying is deleted.
    xml_document() { node = &root; }
    xml_document(const xml_document&) = delete;
    xml_document& operator=(const xml_document&) = delete;

    xml_parse_result load_buffer(const void* contents, size_t size) {
        // Frees the former tree, so handles taken from it must not be used after this.
        root.children.clear();
        root.type = node_document;
        return compat_detail::Parser(static_cast<const char*>(contents), size).Parse(root);
    }
    xml_node document_element() const {
        // Text and CDATA can also stand at the top level, so the first element is searched for; a
        // null handle means there is none.
        for (const auto& child : root.children)
            if (child->type == node_element) return xml_node(child.get());
        return xml_node();
    }

private:
    xml_node_struct root;
};

}  // namespace pugi
