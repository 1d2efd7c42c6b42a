/*
 * Keeps typed settings in memory under string keys and saves them as JSON. The setters go through
 * Put, which marks the store dirty on a real change; the getters return the caller's default when
 * the key is missing or holds an unsuitable type. FilePreferenceStore reads the whole file in
 * Load, moving a damaged one aside, and Save writes a complete temporary file before renaming it
 * over the old one. Prefs hands out one store for the process, in memory until SetStore installs
 * another.
 */
#include "platform/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/Log.h"
#include "platform/Trace.h"

namespace lm {

// ---- PreferenceStore -----------------------------------------------------------------------------

int PreferenceStore::GetInt(std::string_view key, int absent) const {
    auto it = values.find(key);
    if (it == values.end()) return absent;
    // A float stored under the key is not converted; it yields absent.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return absent;
}

float PreferenceStore::GetFloat(std::string_view key, float absent) const {
    auto it = values.find(key);
    if (it == values.end()) return absent;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    // An int widens to float, so a value stored with SetInt can still be read here.
    if (auto* v = std::get_if<int>(&it->second)) return static_cast<float>(*v);
    return absent;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view absent) const {
    auto it = values.find(key);
    if (it == values.end()) return std::string(absent);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(absent);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Put(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return;
    values.erase(it);
    dirty = true;
    if (Trace::Enabled()) Trace::Emit("pref", {{"key", std::string(key)}, {"deleted", true}});
}

void PreferenceStore::DeleteAll() {
    if (values.empty()) return;
    values.clear();
    dirty = true;
    if (Trace::Enabled()) Trace::Emit("pref", {{"deleted", "all"}});
}

// Traces the call even when the value stays the same. Equality covers the type too: int 1 over
// float 1.0 is a change, which replaces the entry and sets dirty.
void PreferenceStore::Put(std::string_view key, Value value) {
    if (Trace::Enabled()) {
        nlohmann::json v;
        std::visit([&v](auto& x) { v = x; }, value);
        Trace::Emit("pref", {{"key", std::string(key)}, {"value", v}});
    }
    auto it = values.find(key);
    if (it != values.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    dirty = true;
}

// ---- FilePreferenceStore -------------------------------------------------------------------------
//
// File: {"ints":{"k":1},"floats":{"k":0.5},"strings":{"k":"v"}}, so a float that happens to be whole
// reads back as a float.

namespace {

bool ParseStore(const std::string& text, std::map<std::string, PreferenceStore::Value, std::less<>>& out,
                std::string& why) {
    // The false turns exceptions off; bad text comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return false;
    }
    // {} passes as an empty store, while {"a":1} is refused.
    if (!doc.empty() && !doc.contains("ints") && !doc.contains("floats") && !doc.contains("strings")) {
        why = "not a preferences file";  // loading it as empty would lose whatever it holds
        return false;
    }
    for (auto& [section, entries] : doc.items()) {
        if (section != "ints" && section != "floats" && section != "strings") continue;  // newer sections
        if (!entries.is_object()) {
            why = "section \"" + section + "\" is not an object";
            return false;
        }
        for (auto& [key, value] : entries.items()) {
            if (section == "ints" && value.is_number_integer()) {
                // Read wide so that the range test comes before narrowing: 3000000000 is refused,
                // and with it the whole file.
                long long v = value.get<long long>();
                if (v < INT32_MIN || v > INT32_MAX) {
                    why = "int \"" + key + "\" is out of range";
                    return false;
                }
                // Sections arrive in alphabetical order, so for a key present in two of them the
                // later one wins: ints over floats, strings over both.
                out[key] = static_cast<int>(v);
            } else if (section == "floats" && value.is_number()) {
                out[key] = value.get<float>();
            } else if (section == "floats" && value.is_null()) {
                continue;  // a float that was not a number (JSON writes it as null): absent
            } else if (section == "strings" && value.is_string()) {
                out[key] = value.get<std::string>();
            } else {
                why = "value of \"" + key + "\" in \"" + section + "\" has the wrong type";
                return false;
            }
        }
    }
    return true;
}

std::string Serialise(const std::map<std::string, PreferenceStore::Value, std::less<>>& values) {
    // Created as objects because a default json is null, and ParseStore would reject an empty
    // section written as null.
    nlohmann::json ints = nlohmann::json::object(), floats = nlohmann::json::object(),
                   strings = nlohmann::json::object();
    for (auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value))
            ints[key] = *i;
        else if (auto* f = std::get_if<float>(&value))
            floats[key] = *f;
        else
            strings[key] = std::get<std::string>(value);
    }
    nlohmann::json doc = {{"ints", ints}, {"floats", floats}, {"strings", strings}};
    // Replace invalid UTF-8 instead of throwing: a stored name must never make saving impossible.
    return doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Local time to the second. Two calls within one second give the same text, which is why Load also
// tries numbered names.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Removes temporary files left by a save that was killed before its rename.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    // Must match the template that Save gives to mkstemp.
    std::string prefix = file.filename().string() + ".tmp-";
    // A missing folder sets ec and skips the loop. A failed removal does not end the scan, because
    // increment sets ec afresh.
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) std::filesystem::remove(it->path(), ec);
    }
}

}  // namespace

std::string PreferenceStore::ToText() const {
    return Serialise(values);
}

bool PreferenceStore::FromText(const std::string& text, std::string& why) {
    // Parsed apart from values, so bad text leaves the store as it was.
    std::map<std::string, Value, std::less<>> parsed;
    if (!ParseStore(text, parsed, why)) return false;
    values = std::move(parsed);
    dirty = false;
    return true;
}

FilePreferenceStore::FilePreferenceStore(std::string path_) : path(std::move(path_)) {}

// Empties the store first, so it holds entries afterwards only when the result is Loaded. Absent
// means there was no file, Unreadable that its contents could not be used and it was left in
// place, and CorruptKeptAside that it was renamed and the path is free.
FilePreferenceStore::LoadResult FilePreferenceStore::Load() {
    values.clear();
    dirty = false;
    keptAside.clear();
    RemoveStaleTemporaries(path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return LoadResult::Absent;
        Log::Error("Preferences file ", path, " cannot be read: ", std::strerror(errno));
        return LoadResult::Unreadable;
    }
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must run before
    // fclose.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        Log::Error("Preferences file ", path, " cannot be read");
        return LoadResult::Unreadable;
    }
    std::map<std::string, Value, std::less<>> parsed;
    std::string why;
    if (ParseStore(text, parsed, why)) {
        values = std::move(parsed);
        return LoadResult::Loaded;
    }
    // Keep the damaged file for inspection instead of overwriting it with an empty store.
    std::string aside = path + ".corrupt-" + Timestamp();
    // rename would silently replace a file kept earlier, so a free name is found first: the plain
    // one, then -1, -2 and so on.
    for (int i = 1; std::filesystem::exists(aside); ++i)
        aside = path + ".corrupt-" + Timestamp() + "-" + std::to_string(i);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        Log::Error("Preferences file ", path, " is damaged (", why,
                   ") and could not be moved aside: ", std::strerror(errno));
        return LoadResult::Unreadable;
    }
    keptAside = aside;
    Log::Error("Preferences file ", path, " is damaged (", why, "); kept as ", aside, ", starting empty");
    return LoadResult::CorruptKeptAside;
}

// The old file stays whole until the rename, so a failure before it leaves the previous
// preferences in place. The temporary sits in the same folder because rename works only within one
// file system. dirty is cleared only on success, so a failed save can be tried again.
bool FilePreferenceStore::Save() {
    namespace fs = std::filesystem;
    fs::path file(path);
    fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Preferences not saved: cannot create folder ", dir.string(), ": ", ec.message());
        return false;
    }
    std::string content = Serialise(values);
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    int fd = mkstemp(tmpName.data());
    if (fd < 0) {
        Log::Error("Preferences not saved: cannot create a file in ", dir.string(), ": ",
                   std::strerror(errno));
        return false;
    }
    fchmod(fd, 0600);
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        // close and unlink may change errno, so it is saved for the message.
        int err = errno;
        close(fd);
        unlink(tmpName.data());
        Log::Error("Preferences not saved: ", std::strerror(err));
        return false;
    }
    // Each step runs only if the one before succeeded: fwrite fills the stream's buffer, fflush
    // hands it to the kernel, fsync forces it to disk. Without the fsync, a power cut after the
    // rename could leave an empty or partial file.
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = ok && std::fflush(f) == 0;
    ok = ok && fsync(fileno(f)) == 0;
    int err = errno;
    // fclose stands on the left so that it runs even after a failure; it also closes fd.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        unlink(tmpName.data());
        Log::Error("Preferences not saved: writing ", tmpName.data(), " failed: ", std::strerror(err));
        return false;
    }
    if (std::rename(tmpName.data(), path.c_str()) != 0) {
        err = errno;
        unlink(tmpName.data());
        Log::Error("Preferences not saved: cannot replace ", path, ": ", std::strerror(err));
        return false;
    }
    // Make the rename itself durable.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    dirty = false;
    return true;
}

// ---- Prefs ---------------------------------------------------------------------------------------

namespace {
MemoryPreferenceStore& DefaultStore() {
    static MemoryPreferenceStore* store = new MemoryPreferenceStore();
    return *store;
}
PreferenceStore*& Installed() {
    static PreferenceStore* installed = nullptr;
    return installed;
}
}  // namespace

PreferenceStore& Prefs::Store() {
    PreferenceStore* s = Installed();
    return s ? *s : DefaultStore();
}

// The store is not owned: it must stay alive until another call replaces it. Null goes back to the
// in-memory store and empties it, so that no values from earlier use show through.
void Prefs::SetStore(PreferenceStore* store) {
    Installed() = store;
    if (!store) {
        DefaultStore().DeleteAll();
        DefaultStore().Save();
    }
}

}  // namespace lm
