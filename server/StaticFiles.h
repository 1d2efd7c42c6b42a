#pragma once
// The web game's files, served beside the API: a request target becomes a status, a type, headers and a
// body, with no tie to the HTTP library that carries them. Only files inside the web folder are served:
// a target that climbs out of it ("..", "%2e%2e", encoded slashes or backslashes, NUL bytes) or names a
// hidden file is refused. Each file may have a brotli (.br) and a gzip (.gz) copy beside it, sent to
// clients that accept them. Every reply carries an ETag and asks to be revalidated, so a new build is
// seen at once while an unchanged file costs a 304.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lm::server {

struct StaticReply {
    int status = 404;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class StaticFiles {
public:
    // An empty root serves nothing (every target is 404).
    explicit StaticFiles(std::string root);
    // The folder named by LUMORA_WEB_ROOT, or empty.
    static std::string RootFromEnvironment();

    bool Enabled() const { return !root_.empty(); }
    const std::string& Root() const { return root_; }

    // `target` is the request target as sent (percent-encoded, query allowed); the two header values are
    // the request's Accept-Encoding and If-None-Match, empty when absent.
    StaticReply Serve(std::string_view target, std::string_view acceptEncoding,
                      std::string_view ifNoneMatch) const;

    // The file a target names, relative to the root ("index.html" for "/"), or empty when it is refused;
    // `malformed` tells a badly encoded target from one that is merely not allowed.
    static std::string RelativePath(std::string_view target, bool* malformed);
    static std::string ContentType(std::string_view file);

private:
    std::string root_;  // canonical, without a trailing slash
};

}  // namespace lm::server
