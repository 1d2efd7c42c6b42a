#pragma once
// The public image-search web service that gives invented rivals their pictures: one search request by
// two keywords, and the download of a hit's preview picture. Spoken over HTTP through lm::HttpClient at a
// configured address with a configured key; the reference server serves a stand-in of the same shape.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

struct ImageSearchSettings {
    // Search address up to the query, e.g. "http://127.0.0.1:8080/image-search". Empty: the caller's
    // default (the game server's stand-in).
    std::string address;
    std::string key;  // issued by the service; a secret, never logged
    double timeoutSeconds = 10;
};

// What one search reply held.
struct ImageSearchReply {
    bool transferOk = false;               // a 2xx answer arrived
    size_t bytes = 0;                      // length of the reply body
    int totalHits = 0;                     // 0 when absent or unreadable
    std::vector<std::string> previewUrls;  // "previewURL" of each hit, in order
};

class ImageSearch {
public:
    using SearchDone = std::function<void(const ImageSearchReply&)>;
    using DownloadDone = std::function<void(bool ok, const std::string& bytes)>;

    static void Configure(ImageSearchSettings settings);
    static const ImageSearchSettings& Settings();

    // "?key=" + key + "&q=" + first + "+" + second +
    // "&image_type=all&safesearch=true&per_page=100&pretty=true"
    static std::string Query(std::string_view key, std::string_view first, std::string_view second);
    // Reads a reply body; an unreadable body gives no hits.
    static ImageSearchReply ParseReply(std::string_view body);
    // True when the bytes are a PNG picture with a sane header (what a decoder would accept).
    static bool LooksLikePicture(std::string_view bytes);

    // GET address + Query(); `done` runs on the main thread. Returns the transfer id.
    static uint64_t Search(const std::string& address, std::string_view first, std::string_view second,
                           SearchDone done);
    // GET of a picture (a hit's preview, a friend's picture); ok only for a 2xx answer carrying one.
    static uint64_t Download(const std::string& url, DownloadDone done);
};

}  // namespace lm
