/*
 * Sends picture searches and picture downloads over HTTP and hands the outcome to callbacks.
 * Search joins the given address with Query, and its answer goes through ParseReply; Download
 * keeps a body only if LooksLikePicture accepts it. Both take their timeout, and Search its key,
 * from one shared settings object at the moment of the call, so Configure must run before the
 * first request that needs its values. A failed transfer reaches the callback as a reply with
 * transferOk false, or as ok false with empty bytes.
 */
#include "platform/ImageSearch.h"

#include <utility>

#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace lm {
namespace {

ImageSearchSettings& Current() {
    static ImageSearchSettings settings;
    return settings;
}

// Each byte goes through unsigned char first, so one of 0x80 or more is not sign-extended over the
// higher bits. The bytes 00 00 01 00 give 256. The caller must make sure that at + 3 lies inside
// the view.
uint32_t BigEndian32(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

}  // namespace

void ImageSearch::Configure(ImageSearchSettings settings) {
    Current() = std::move(settings);
}

const ImageSearchSettings& ImageSearch::Settings() {
    return Current();
}

std::string ImageSearch::Query(std::string_view key, std::string_view first, std::string_view second) {
    // Keywords and keys are plain letters, digits and hyphens, which encoding leaves as they are; anything
    // else is encoded so it cannot change the query.
    return "?key=" + FormEncode(key) + "&q=" + FormEncode(first) + "+" + FormEncode(second) +
           "&image_type=all&safesearch=true&per_page=100&pretty=true";
}

// Leaves transferOk false even for a good body, since only Search knows how the transfer ended.
ImageSearchReply ImageSearch::ParseReply(std::string_view body) {
    ImageSearchReply reply;
    reply.bytes = body.size();
    auto json = ParseJson(body);
    if (!json || !json->is_object()) return reply;
    // A totalHits of the wrong type throws; catching it here lets the hits below still be read.
    try {
        if (JsonHas(*json, "totalHits")) reply.totalHits = JsonInt(*json, "totalHits");
    } catch (const JsonError&) {
        reply.totalHits = 0;
    }
    auto hits = json->find("hits");
    if (hits != json->end() && hits->is_array()) {
        for (const auto& hit : *hits) {
            // A hit without a string previewURL adds an empty entry, so previewUrls[i] stays the
            // picture of hit i.
            auto url = hit.is_object() ? hit.find("previewURL") : hit.end();
            reply.previewUrls.push_back(hit.is_object() && url != hit.end() && url->is_string()
                                            ? url->get<std::string>()
                                            : std::string());
        }
    }
    return reply;
}

bool ImageSearch::LooksLikePicture(std::string_view bytes) {
    static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
    // A PNG opens with 8 signature bytes and a 25-byte IHDR chunk, 33 in all. The size test also
    // keeps the reads below, up to offset 23, within the view.
    if (bytes.size() < 33 || bytes.substr(0, 8) != kSignature) return false;
    if (bytes.substr(12, 4) != "IHDR") return false;
    uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
    return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}

uint64_t ImageSearch::Search(const std::string& address, std::string_view first, std::string_view second,
                             SearchDone done) {
    HttpRequest request;
    request.url = address + Query(Current().key, first, second);
    request.timeoutSeconds = Current().timeoutSeconds;
    return HttpClient::Get().Send(std::move(request), [done = std::move(done)](const HttpResponse& response) {
        ImageSearchReply reply;
        if (response.Ok()) {
            reply = ParseReply(response.body);
            reply.transferOk = true;
        } else {
            // The address carries the key: report the outcome only.
            Log::Warning("image search failed: ", response.error.empty() ? "no answer" : response.error);
        }
        if (done) done(reply);
    });
}

uint64_t ImageSearch::Download(const std::string& url, DownloadDone done) {
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = Current().timeoutSeconds;
    return HttpClient::Get().Send(std::move(request), [done = std::move(done)](const HttpResponse& response) {
        bool ok = response.Ok() && LooksLikePicture(response.body);
        if (!ok) Log::Warning("picture download failed: ", response.Ok() ? "not a picture" : response.error);
        if (done) done(ok, ok ? response.body : std::string());
    });
}

}  // namespace lm
