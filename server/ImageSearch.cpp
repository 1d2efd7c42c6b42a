/*
 * Answers picture searches with made-up hits and draws the pictures they point to. Search hashes
 * the query, derives a hit count and picture numbers from the hash, and puts each number into an
 * avatar URL. A request for that URL reaches Avatar, which turns the number back into a PNG
 * through AvatarPng. No picture is stored: the number alone fixes the drawing.
 */
#include "server/ImageSearch.h"

#include <zlib.h>

#include <array>
#include <functional>
#include <stdexcept>

#include "server/ApiError.h"
#include "server/GameServer.h"

namespace lm::server {

using nlohmann::json;

namespace {

// Each step can be undone (adding a constant, folding in a right shift, multiplying by an odd
// number), so different inputs give different outputs, and neighbouring numbers still get
// unrelated bits.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Most significant byte first, as PNG wants its integers: 128 becomes 00 00 00 80.
void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the four type letters and the data;
// readers reject a chunk that mixes these up.
void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    png += body;
    PutBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

struct Colour {
    uint8_t r, g, b;
};

// Six bits per channel add 0 to 63, so lightness 150 gives 150 to 213. A lightness above 192 could
// wrap past 255.
Colour ColourOf(uint64_t bits, int lightness) {
    // Soft colours: every channel stays in a pleasant middle band.
    return Colour{static_cast<uint8_t>(lightness + (bits & 0x3F)),
                  static_cast<uint8_t>(lightness + ((bits >> 8) & 0x3F)),
                  static_cast<uint8_t>(lightness + ((bits >> 16) & 0x3F))};
}

}  // namespace

std::string ImageSearch::AvatarPng(uint64_t number, int size) {
    const uint64_t bits = Mix(number);
    const Colour background = ColourOf(bits, 150);
    const Colour figure = ColourOf(bits >> 24, 40);
    const Colour accent = ColourOf(bits >> 40, 110);
    // Three bits widen the head from 0.17 to 0.24 of the size, about 22 to 31 pixels at 128.
    const double headRadius = size * (0.17 + ((bits >> 50) & 7) * 0.01);
    const double headY = size * 0.38;
    const double bodyRadius = size * 0.34;
    const bool stripes = ((bits >> 60) & 1) != 0;
    std::string raw;
    raw.reserve(static_cast<size_t>(size) * (size * 3 + 1));
    for (int y = 0; y < size; ++y) {
        raw.push_back('\0');  // no filter
        for (int x = 0; x < size; ++x) {
            const double dx = x - size / 2.0;
            const double head = dx * dx + (y - headY) * (y - headY);
            const double body = dx * dx + (y - size * 1.0) * (y - size * 1.0);
            Colour c = background;
            // Diagonal bands size / 8 pixels wide, 16 at the default 128; the integer division
            // needs a size of at least 8. The figure is tested afterwards, so it covers the
            // stripes.
            if (stripes && (x + y) / (size / 8) % 2 == 0) c = accent;
            if (body < bodyRadius * bodyRadius || head < headRadius * headRadius) c = figure;
            raw.push_back(static_cast<char>(c.r));
            raw.push_back(static_cast<char>(c.g));
            raw.push_back(static_cast<char>(c.b));
        }
    }
    // Goes in as the room available and comes back as the bytes written, hence the resize after
    // compressing.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw std::runtime_error("cannot compress the avatar");
    }
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(size));
    PutBigEndian(header, static_cast<uint32_t>(size));
    // The explicit count keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());
    return png;
}

void ImageSearch::Register(GameServer& server) {
    server.Route("GET", "/image-search", Access::kStateless, [this](Call& c) { return Search(c); });
    server.Route("GET", R"(/image-search/avatar/(\d{1,19})\.png)", Access::kStateless,
                 [this](Call& c) { return Avatar(c); });
}

std::string ImageSearch::BaseUrl(const Call& call) const {
    return context_.PublicBaseUrl(call.request.localPort);
}

json ImageSearch::Search(Call& call) {
    call.fields.Text("key", 128);
    const std::string query = call.fields.Text("q", 200, true);
    const int64_t perPage = call.fields.OptionalInteger("per_page", 3, 200).value_or(20);
    const uint64_t queryHash = Mix(std::hash<std::string>{}(query));
    // Gives 12 to 200 hits in total; with the default page of 20, a total of 12 yields 12 hits.
    const int64_t total = 12 + static_cast<int64_t>(queryHash % 189);
    json hits = json::array();
    const std::string base = BaseUrl(call);
    for (int64_t i = 0; i < std::min(total, perPage); ++i) {
        // At most twelve digits, so the number fits the avatar route's pattern.
        const uint64_t number = Mix(queryHash + static_cast<uint64_t>(i)) % 1000000000000ull;
        const std::string url = base + "/image-search/avatar/" + std::to_string(number) + ".png";
        hits.push_back({{"id", number},
                        {"tags", query},
                        {"previewURL", url},
                        {"previewWidth", 128},
                        {"previewHeight", 128},
                        {"webformatURL", url}});
    }
    return json{{"total", total}, {"totalHits", total}, {"hits", hits}};
}

json ImageSearch::Avatar(Call& call) {
    // Nineteen digits can exceed a signed 64-bit integer, so matching the route does not prove
    // that the number fits.
    const auto number = RequestFields::ParseInteger(call.request.pathMatches.at(1));
    if (!number || *number < 0) throw ApiError(status::kNotFound, "no_such_picture", "no such picture");
    call.rawBody = AvatarPng(static_cast<uint64_t>(*number));
    call.contentType = "image/png";
    return json::object();
}

}  // namespace lm::server
