/*
 * Turns a request target into a complete reply read from disk. The constructor resolves the root
 * folder once, and Serve, which changes no member, measures each request against it. Serve first
 * has RelativePath decode and vet the target as text, then checks the resolved path on disk, picks
 * a compressed copy if the client accepts one, and builds the tag from the file chosen. The body
 * is read last, so refusals and 304 replies never load a file.
 */
#include "server/StaticFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "server/RequestFields.h"

namespace lm::server {

namespace fs = std::filesystem;

namespace {

// True when the Accept-Encoding value accepts `coding` (a q of 0 refuses it).
bool Accepts(std::string_view header, std::string_view coding) {
    // Walks the comma-separated entries, and the first one naming the coding or "*" decides. For
    // "br;q=0, gzip", asking for br stops at the first entry with a q of 0 and gives false, while
    // gzip has no q and gives true. An empty header accepts nothing, so the plain file is sent.
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(',', at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view item = header.substr(at, end - at);
        at = end + 1;
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        const size_t semi = item.find(';');
        std::string_view name = item.substr(0, semi);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (name != coding && name != "*") continue;
        if (semi == std::string_view::npos) return true;
        std::string_view params = item.substr(semi + 1);
        const size_t q = params.find("q=");
        if (q == std::string_view::npos) return true;
        return std::strtod(std::string(params.substr(q + 2)).c_str(), nullptr) > 0;
    }
    return false;
}

bool ReadFile(const fs::path& file, std::string& out) {
    // Binary mode keeps the bytes as they are on disk, which images and compressed copies need. An
    // empty file still counts as read: it leaves the body empty without making the input stream
    // bad.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

StaticReply Refusal(int status, std::string_view message) {
    StaticReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::string(message) + "\n";
    return reply;
}

}  // namespace

StaticFiles::StaticFiles(std::string root) {
    if (root.empty()) return;
    std::error_code ec;
    // Resolving links here lets Serve compare its own resolved paths with root_ as plain text. A
    // folder that is missing or is not a directory leaves root_ empty, which turns serving off.
    fs::path canonical = fs::canonical(root, ec);
    if (!ec && fs::is_directory(canonical, ec)) root_ = canonical.string();
}

std::string StaticFiles::RootFromEnvironment() {
    const char* root = std::getenv("LUMORA_WEB_ROOT");
    // A std::string must not be built from a null pointer, so an unset variable becomes the empty
    // root.
    return root ? root : "";
}

std::string StaticFiles::RelativePath(std::string_view target, bool* malformed) {
    if (malformed) *malformed = false;
    // The query is cut before decoding, so an encoded "?" (%3F) stays part of the file name.
    const size_t query = target.find_first_of("?#");
    std::string_view raw = target.substr(0, query);
    std::string path;
    if (raw.empty() || raw.front() != '/' || !PercentDecode(raw, false, path)) {
        if (malformed) *malformed = true;
        return "";
    }
    std::string relative;
    size_t at = 1;
    // Splitting the decoded path means "%2e%2e" is seen as ".." and "%2F" as a separator. Empty
    // segments are dropped: "/a//b/?v=1" gives "a/b", and its final slash then makes it
    // "a/b/index.html".
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(at, end - at);
        at = end + 1;
        if (segment.empty()) continue;
        // "..", ".", hidden files, and anything a file system could read as another separator.
        if (segment.front() == '.' || segment.find('\\') != std::string::npos ||
            segment.find('\0') != std::string::npos || segment.find(':') != std::string::npos)
            return "";
        if (!relative.empty()) relative += '/';
        relative += segment;
    }
    if (relative.empty() || path.back() == '/') relative += relative.empty() ? "index.html" : "/index.html";
    return relative;
}

std::string StaticFiles::ContentType(std::string_view file) {
    static const std::pair<const char*, const char*> types[] = {{".html", "text/html; charset=utf-8"},
                                                                {".js", "text/javascript; charset=utf-8"},
                                                                {".mjs", "text/javascript; charset=utf-8"},
                                                                {".wasm", "application/wasm"},
                                                                {".json", "application/json"},
                                                                {".webmanifest", "application/manifest+json"},
                                                                {".css", "text/css; charset=utf-8"},
                                                                {".png", "image/png"},
                                                                {".svg", "image/svg+xml"},
                                                                {".ico", "image/x-icon"},
                                                                {".ttf", "font/ttf"},
                                                                {".ogg", "audio/ogg"},
                                                                {".wav", "audio/wav"},
                                                                {".txt", "text/plain; charset=utf-8"}};
    for (const auto& [extension, type] : types) {
        const std::string_view ext(extension);
        if (file.size() >= ext.size() && file.substr(file.size() - ext.size()) == ext) return type;
    }
    return "application/octet-stream";
}

StaticReply StaticFiles::Serve(std::string_view target, std::string_view acceptEncoding,
                               std::string_view ifNoneMatch) const {
    if (!Enabled()) return Refusal(404, "no web game is installed on this server");
    bool malformed = false;
    const std::string relative = RelativePath(target, &malformed);
    // Must come before the test for an empty path, because RelativePath returns an empty string in
    // both cases.
    if (malformed) return Refusal(400, "malformed path");
    if (relative.empty()) return Refusal(403, "path not allowed");

    // The file must still lie inside the root once links are resolved.
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist, so a missing file reaches the
    // 404 below instead of failing here.
    const fs::path file = fs::weakly_canonical(fs::path(root_) / relative, ec);
    const std::string resolved = file.string();
    // The length test makes the index root_.size() valid, and the separator test keeps a root of
    // "/srv/web" from matching "/srv/web2/x".
    if (ec || resolved.size() <= root_.size() || resolved.compare(0, root_.size(), root_) != 0 ||
        resolved[root_.size()] != '/')
        return Refusal(403, "path not allowed");
    if (!fs::is_regular_file(file, ec)) return Refusal(404, "not found");

    StaticReply reply;
    reply.status = 200;
    // Taken from the requested name, not the copy sent, so "app.js" stays JavaScript when
    // "app.js.br" is the body.
    reply.contentType = ContentType(relative);
    fs::path chosen = file;
    std::string encoding;
    // Brotli is tried first and wins when both codings are accepted and both copies exist.
    for (const char* coding : {"br", "gzip"}) {
        const fs::path copy = file.string() + (std::string_view(coding) == "br" ? ".br" : ".gz");
        if (Accepts(acceptEncoding, coding) && fs::is_regular_file(copy, ec)) {
            chosen = copy;
            encoding = coding;
            break;
        }
    }
    const auto size = fs::file_size(chosen, ec);
    const auto stamp = fs::last_write_time(chosen, ec).time_since_epoch().count();
    std::ostringstream tag;
    // Size and time come from the chosen file, and the coding is appended, so each variant has its
    // own tag: a 255-byte brotli copy gives "ff-", the time in hex, then "-br".
    tag << '"' << std::hex << size << '-' << stamp << (encoding.empty() ? "" : "-") << encoding << '"';
    const std::string etag = tag.str();
    reply.headers = {{"ETag", etag},
                     {"Cache-Control", "no-cache"},
                     {"Vary", "Accept-Encoding"},
                     {"X-Content-Type-Options", "nosniff"}};
    if (!encoding.empty()) reply.headers.emplace_back("Content-Encoding", encoding);
    if (!ifNoneMatch.empty() && ifNoneMatch == etag) {
        reply.status = 304;
        return reply;
    }
    if (!ReadFile(chosen, reply.body)) return Refusal(500, "the file could not be read");
    return reply;
}

}  // namespace lm::server
