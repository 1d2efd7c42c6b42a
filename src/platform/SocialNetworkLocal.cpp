/*
 * Plays the part of a social network from one JSON profile held in memory and mirrored on disk.
 * Init loads or creates the profile and must succeed before sign-in or graph requests can do so.
 * Changes to the profile are saved at once, and sign-in state and granted permissions decide what
 * a graph request gets back. Results are worked out during the call and handed over through
 * Deliver on a later frame, so callers must not expect their callback before the call returns.
 * Pictures are drawn in code and packed as PNG by the helpers at the top.
 */
#include "platform/SocialNetworkLocal.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace lm {

namespace {

SocialNetwork* installed = nullptr;

std::string RandomDigits(size_t count) {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    // The first digit is 1 to 9, so the number has no leading zero: a draw of 0 or 9 gives 1, a
    // draw of 4 gives 5. One digit comes out even when count is 0.
    std::string out = std::to_string(1 + digit(device) % 9);
    while (out.size() < count)
        out += static_cast<char>('0' + digit(device));
    return out;
}

// Checksum of data from `from` to the end, as PNG chunks need it. The table is built on the first
// call and kept.
uint32_t Crc32(const std::string& data, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i)
        c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Highest byte first, the order that PNG fields and the zlib checksum need: 200 becomes 00 00 00
// C8.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// The length field counts the payload alone, while the checksum covers type and payload but not
// the length. That is why `start` is taken after the length has been written.
void Chunk(std::string& png, const char* type, const std::string& payload) {
    PutU32(png, static_cast<uint32_t>(payload.size()));
    size_t start = png.size();
    png += type;
    png += payload;
    PutU32(png, Crc32(png, start));
}

// The query value of `name` in "path?a=b&name=value".
std::string QueryValue(const std::string& path, const std::string& name) {
    size_t q = path.find('?');
    if (q == std::string::npos) return {};
    std::stringstream query(path.substr(q + 1));
    std::string pair;
    // The first pair with the name wins, and a pair without '=' is skipped. Values come back as
    // written, with no percent decoding.
    while (std::getline(query, pair, '&')) {
        size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    }
    return {};
}

// A friend's picture number on the picture server, the same for the same id.
std::string PictureNumber(const std::string& id) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : id)
        h = (h ^ c) * 1099511628211ull;
    // The remainder keeps the number to twelve digits at most.
    return std::to_string(h % 1000000000000ull);
}

}  // namespace

SocialNetwork& SocialNetwork::Get() {
    if (installed) return *installed;
    // Never destroyed: it owns routines, and the scheduler may already be gone at exit.
    static SocialNetworkLocal* standIn = new SocialNetworkLocal();
    return *standIn;
}

void SocialNetwork::Set(SocialNetwork* network) {
    installed = network;
}

SocialNetworkLocal::SocialNetworkLocal() : SocialNetworkLocal(Settings{}) {}

SocialNetworkLocal::SocialNetworkLocal(Settings settings_) : settings(std::move(settings_)) {}

// A null profile means "not loaded yet", so the file is read at most once per object. An edit made
// to the file after that is not seen, and the next Save overwrites it.
void SocialNetworkLocal::LoadOrCreate() {
    if (!profile.is_null()) return;
    if (settings.profilePath.empty()) settings.profilePath = Paths::DataFile("social_profile.json");
    std::ifstream in(settings.profilePath);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions turned off, broken text gives a discarded value, which is_object()
        // rejects below. A usable profile needs just a string "id"; other keys may be absent, so
        // readers mostly pass a default.
        nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
        if (parsed.is_object() && parsed.contains("id") && parsed["id"].is_string()) {
            profile = std::move(parsed);
            return;
        }
        Log::Warning("Social network stand-in: ", settings.profilePath,
                     " is unreadable; starting a new profile");
    }
    profile = {{"id", RandomDigits(16)},
               {"first_name", "Alex"},
               {"last_name", "Rivera"},
               {"name", "Alex Rivera"},
               {"email", "alex.rivera@example.com"},
               {"logged_in", false},
               {"permissions", nlohmann::json::array()},
               {"friends", nlohmann::json::array({{{"id", RandomDigits(16)}, {"name", "Sam Ortega"}},
                                                  {{"id", RandomDigits(16)}, {"name", "Noa Quintana"}},
                                                  {{"id", RandomDigits(16)}, {"name", "Lucas Ferrer"}}})}};
    // Saved at once so that the random ids stay the same on the next run.
    Save();
}

// Writes a temporary file and then renames it over the profile, so a write that fails halfway
// leaves the old profile whole.
void SocialNetworkLocal::Save() const {
    std::error_code ec;
    std::filesystem::path path(settings.profilePath);
    // A failure here is not reported by itself; it shows up when the file below cannot be opened.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string temporary = settings.profilePath + ".tmp";
    {
        // The inner block closes the file before the rename, which Windows refuses for an open
        // file.
        std::ofstream out(temporary, std::ios::trunc);
        out << profile.dump(2) << "\n";
        // Flushing first makes a late write error, such as a full disk, show in the stream state
        // tested next.
        out.flush();
        if (!out) {
            Log::Warning("Social network stand-in: cannot write ", temporary);
            return;
        }
    }
    std::filesystem::rename(temporary, settings.profilePath, ec);
    if (ec)
        Log::Warning("Social network stand-in: cannot replace ", settings.profilePath, ": ", ec.message());
}

// Takes the call by value because the routine outlives the caller's stack frame; the coroutine
// keeps its own copy until the next frame.
Routine SocialNetworkLocal::Deliver(std::function<void()> call) {
    co_await NextFrame();
    call();
}

void SocialNetworkLocal::Init(InitCallback done, VisibilityCallback onVisibility) {
    visibility = std::move(onVisibility);
    // Either switch for failure leaves the profile unloaded and `initialized` as it was, but
    // `done` is still told.
    bool ok = !settings.failInit && !settings.appId.empty();
    if (ok) {
        LoadOrCreate();
        initialized = true;
    }
    StartRoutine(Deliver([done, ok] {
        if (done) done(ok);
    }));
}

void SocialNetworkLocal::ActivateApp() {
    if (initialized) ++activations;
}

bool SocialNetworkLocal::IsLoggedIn() const {
    // `initialized` must be tested first: until the profile is loaded it is null, and value()
    // throws on null.
    return initialized && profile.value("logged_in", false);
}

std::string SocialNetworkLocal::UserId() const {
    return IsLoggedIn() ? profile.value("id", std::string()) : std::string();
}

// Works before Init because it loads the profile itself, though IsLoggedIn still answers false
// until Init has succeeded.
void SocialNetworkLocal::SetLoggedIn(bool loggedIn) {
    LoadOrCreate();
    profile["logged_in"] = loggedIn;
    Save();
}

void SocialNetworkLocal::AddFriend(const std::string& friendId, const std::string& name) {
    LoadOrCreate();
    // Ids are not compared, so adding one twice gives two entries. A profile without "friends"
    // gets the key here, as push_back turns the new null into an array.
    profile["friends"].push_back({{"id", friendId}, {"name", name}});
    Save();
}

// Needs a loaded profile, since value() throws on null; Answer gets here after its IsLoggedIn
// check.
bool SocialNetworkLocal::HasPermission(const std::string& permission) const {
    if (permission == "public_profile") return true;
    for (auto& p : profile.value("permissions", nlohmann::json::array()))
        if (p.is_string() && p.get<std::string>() == permission) return true;
    return false;
}

void SocialNetworkLocal::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                  LoginCallback done) {
    if (!initialized) {
        SocialLoginResult result;
        result.error = "The social network has not been initialised";
        StartRoutine(Deliver([done, result] { done(result); }));
        return;
    }
    // The sign-in screen covers the game while it is up.
    if (visibility) visibility(false);
    SocialLoginResult result;
    if (settings.acceptLogin) {
        profile["logged_in"] = true;
        // New permissions are merged with earlier ones, and the set sorts them and drops
        // duplicates. Stored "email" plus asked "user_friends" and "email" gives "email" and
        // "user_friends". The result lists the whole merged set, not just what was asked for.
        std::set<std::string> granted;
        for (auto& p : profile["permissions"])
            if (p.is_string()) granted.insert(p.get<std::string>());
        granted.insert(permissions.begin(), permissions.end());
        profile["permissions"] = granted;
        Save();
        result.loggedIn = true;
        result.grantedPermissions.assign(granted.begin(), granted.end());
    } else {
        // Cancelling leaves the profile alone, so a player who was already signed in stays so.
        result.cancelled = true;
        result.loggedIn = IsLoggedIn();
    }
    // Copied so that the handler told about the hiding is also the one told about the return, even
    // if Init replaces `visibility` in between.
    auto shown = visibility;
    StartRoutine(Deliver([done, result, shown] {
        if (shown) shown(true);
        done(result);
    }));
}

// Permissions stay in the profile, so they hold again after the next sign-in.
void SocialNetworkLocal::LogOut() {
    if (profile.is_null()) return;
    profile["logged_in"] = false;
    Save();
}

SocialGraphResult SocialNetworkLocal::Answer(const std::string& path) const {
    SocialGraphResult result;
    if (!IsLoggedIn()) {
        result.error = "An active access token must be used to query information about the current user.";
        return result;
    }
    // Without a '?' find gives npos, and substr then takes the whole path.
    std::string base = path.substr(0, path.find('?'));
    if (base == "/me") {
        std::string fields = QueryValue(path, "fields");
        if (fields.empty()) fields = "id,name";
        nlohmann::json out = nlohmann::json::object();
        std::stringstream list(fields);
        std::string field;
        // Fields that are unknown or not allowed are left out without an error: "id,name,friends"
        // returns id and name. Friends, permissions and the sign-in flag have to be kept back by
        // name because they share the profile object.
        while (std::getline(list, field, ',')) {
            if (field == "email" && !HasPermission("email")) continue;
            if (profile.contains(field) && field != "friends" && field != "permissions" &&
                field != "logged_in")
                out[field] = profile[field];
        }
        result.text = out.dump();
    } else if (base == "/me/picture") {
        std::string type = QueryValue(path, "type");
        int size = type == "small" ? 50 : type == "large" ? 200 : 100;
        if (QueryValue(path, "redirect") == "false") {
            // The picture's address instead of the picture, as the real graph answers; without a picture
            // server the account shows the network's silhouette, which has no address here.
            nlohmann::json data = {{"width", size}, {"height", size}, {"is_silhouette", true}};
            if (!settings.pictureAddress.empty()) {
                data["is_silhouette"] = false;
                data["url"] =
                    settings.pictureAddress + PictureNumber(profile.value("id", std::string())) + ".png";
            }
            result.text = nlohmann::json{{"data", data}}.dump();
            return result;
        }
        result.bytes = AvatarPng(profile.value("id", std::string("0")), size);
    } else if (base == "/me/friends") {
        if (!HasPermission("user_friends")) {
            result.error = "(#200) The user hasn't authorized the application to perform this action";
            return result;
        }
        // A copy, so the picture addresses added below do not end up in the saved profile.
        nlohmann::json friends = profile.value("friends", nlohmann::json::array());
        if (!settings.pictureAddress.empty())
            for (nlohmann::json& f : friends)
                if (f.is_object() && !f.contains("picture"))
                    f["picture"]["data"]["url"] =
                        settings.pictureAddress + PictureNumber(f.value("id", "")) + ".png";
        result.text =
            nlohmann::json{{"data", friends}, {"summary", {{"total_count", friends.size()}}}}.dump();
    } else {
        result.error = "Unsupported get request: " + base;
    }
    return result;
}

void SocialNetworkLocal::GraphRequest(const std::string& path, GraphCallback done) {
    // Answered now and delivered later: signing out in between does not change the result.
    SocialGraphResult result = Answer(path);
    StartRoutine(Deliver([done, result] { done(result); }));
}

std::string SocialNetworkLocal::AvatarPng(const std::string& seedText, int size) {
    // The same id gives the same colour. Each channel is 80 plus 0 to 127, so at most 207, which
    // keeps the background darker than the discs at 240.
    uint32_t h = 2166136261u;
    for (char c : seedText)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    uint8_t back[3] = {static_cast<uint8_t>(80 + (h & 0x7F)), static_cast<uint8_t>(80 + ((h >> 8) & 0x7F)),
                       static_cast<uint8_t>(80 + ((h >> 16) & 0x7F))};
    // Raw scanlines: a filter byte, then RGB pixels; a light disc for the head and one for the shoulders.
    std::string raw;
    float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        raw += '\0';
        for (int x = 0; x < size; ++x) {
            // Coordinates are fractions of the size, so the drawing scales. At size 100 the head
            // is a disc of radius 20 around pixel (50, 38); the shoulders have a radius of about
            // 37 and are centred on the bottom edge.
            float fx = static_cast<float>(x) / s - 0.5f, fy = static_cast<float>(y) / s;
            bool head = fx * fx + (fy - 0.38f) * (fy - 0.38f) < 0.04f;
            bool body = fx * fx + (fy - 1.0f) * (fy - 1.0f) < 0.14f;
            for (uint8_t c : back)
                raw += static_cast<char>(head || body ? 240 : c);
        }
    }
    // zlib stream of stored (uncompressed) deflate blocks.
    std::string z = "\x78\x01";
    // Adler-32 over the raw bytes, not over the stored blocks; zlib wants it after the last block.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so longer data is split: size 200 gives 200 * 601 =
    // 120200 bytes, in blocks of 65535 and 54665. The `at == 0` test lets empty data still produce
    // its one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t len = std::min<size_t>(65535, raw.size() - at);
        bool last = at + len >= raw.size();
        // The first byte is 1 on the last block and 0 before it. Then come the length, low byte
        // first, and its complement, which decoders compare.
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(len & 0xFF);
        z += static_cast<char>(len >> 8);
        z += static_cast<char>(~len & 0xFF);
        z += static_cast<char>((~len >> 8) & 0xFF);
        z.append(raw, at, len);
        at += len;
        if (last) break;
    }
    PutU32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    PutU32(ihdr, static_cast<uint32_t>(size));
    PutU32(ihdr, static_cast<uint32_t>(size));
    // The length 5 is needed because the text holds zero bytes; without it the string would end at
    // the first one.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace lm
