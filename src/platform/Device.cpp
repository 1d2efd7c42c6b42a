#include "platform/Device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

namespace lm {

// Opens nothing: the link is recorded, logged and traced, oldest first in the list.
void HeadlessDevice::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    Log::Info("Open in browser: ", url);
    Trace::Emit("device", {{"action", "open-url"}, {"url", url}});
}

void HeadlessDevice::SetClipboard(const std::string& text) {
    clipboard = text;
}

void HeadlessDevice::Vibrate() {
    ++vibrations;
    Trace::Emit("device", {{"action", "vibrate"}});
}

namespace {
struct DeviceState {
    DeviceBackend* backend = nullptr;
    HeadlessDevice headless;
    std::string uniqueId, model;
};

// The state is allocated once and never deleted, so code running during static destruction can
// still use it.
DeviceState& State() {
    static DeviceState* state = new DeviceState();
    return *state;
}

DeviceBackend& Backend() {
    DeviceState& st = State();
    return st.backend ? *st.backend : st.headless;
}

// Accepts exactly 32 hexadecimal digits in either case. The cast matters because isxdigit is
// undefined for negative char values.
bool IsDeviceId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Four 32-bit words of eight digits each give the 32 characters IsDeviceId expects. Each word is
// written lowest digit first, so 0x1234ABCD becomes "dcba4321".
std::string NewDeviceId() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t word = rd();
        for (int b = 0; b < 8; ++b)
            id += hex[(word >> (b * 4)) & 0xF];
    }
    return id;
}

// Written through a temporary file so a kill never leaves a half identifier behind.
bool StoreDeviceId(const std::string& file, const std::string& id) {
    std::error_code ec;
    // An error here is ignored on purpose of flow: if the folder is still missing, opening the
    // temporary file fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one folder, and the
    // process id keeps two running copies from sharing it.
    std::string tmp = file + ".tmp-" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << id << "\n";
        // Flushing pushes the buffered text out now, so a full disk shows up in the check below
        // instead of going unnoticed when the stream closes.
        out.flush();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // The stream was closed by the end of its block, so the complete file is what replaces the old
    // one.
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
}  // namespace

// Looks in memory, then in the file, then generates. A missing or empty file leads quietly to a
// new identifier, while other malformed content is logged first.
std::string Device::UniqueIdentifier() {
    DeviceState& st = State();
    if (!st.uniqueId.empty()) return st.uniqueId;
    std::string file = Paths::DataFile("device-id");
    std::ifstream in(file);
    std::string stored;
    if (in) std::getline(in, stored);
    // getline drops the newline but not a carriage return or trailing spaces, which would fail the
    // length check.
    while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back())))
        stored.pop_back();
    if (IsDeviceId(stored)) {
        st.uniqueId = stored;
        return st.uniqueId;
    }
    if (!stored.empty()) Log::Warning("Device identifier in ", file, " is malformed; making a new one");
    st.uniqueId = NewDeviceId();
    // A failed write does not fail the call: the identifier stays cached, so it is the same for
    // the rest of the run.
    if (!StoreDeviceId(file, st.uniqueId))
        Log::Error("Device identifier could not be stored in ", file, "; it lasts for this run only");
    return st.uniqueId;
}

// A model set through SetModel wins; otherwise the name is built from uname on each call and not
// cached.
std::string Device::Model() {
    DeviceState& st = State();
    if (!st.model.empty()) return st.model;
    utsname u{};
    if (uname(&u) == 0) return std::string("Desktop ") + u.sysname + " " + u.machine;
    return "Desktop";
}

std::string Device::OperatingSystem() {
    utsname u{};
    if (uname(&u) == 0) return u.sysname;
    return "Linux";
}

std::string Device::SystemLanguage() {
    // POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG.
    std::string locale;
    // A variable that is set but empty counts as unset, and the search moves on to the next.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // Keeps the leading letters in lower case: "pt_BR.UTF-8" gives "pt", hence Portuguese. "C"
    // gives "c", which matches nothing and falls through to English.
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::pair<const char*, const char*> names[] = {
        {"es", "Spanish"},    {"en", "English"},    {"fr", "French"},     {"de", "German"},
        {"it", "Italian"},    {"pt", "Portuguese"}, {"ja", "Japanese"},   {"af", "Afrikaans"},
        {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},      {"da", "Danish"},
        {"nl", "Dutch"},      {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},
        {"el", "Greek"},      {"he", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
        {"id", "Indonesian"}, {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},
        {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},
        {"ro", "Romanian"},   {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
        {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
        {"vi", "Vietnamese"}};
    for (auto& [c, name] : names)
        if (code == c) return name;
    return "English";
}

std::string Device::AppVersion() {
#ifdef LUMORA_VERSION
    return LUMORA_VERSION;
#else
    return "0.0.0";
#endif
}

Vec2 Device::ScreenSize() {
    return Backend().ScreenSize();
}
float Device::Dpi() {
    return Backend().Dpi();
}
void Device::OpenURL(const std::string& url) {
    Backend().OpenURL(url);
}
void Device::SetClipboard(const std::string& text) {
    Backend().SetClipboard(text);
}
void Device::Vibrate() {
    Backend().Vibrate();
}
void Device::KeepScreenOn(bool on) {
    Backend().KeepScreenOn(on);
}

// The backend must outlive its installation; pass null before destroying it.
void Device::SetBackend(DeviceBackend* backend) {
    State().backend = backend;
}
// The value is neither checked for format nor written to disk. An empty one clears the cache, so
// the next request reads the file again.
void Device::SetUniqueIdentifier(std::string id) {
    State().uniqueId = std::move(id);
}
void Device::SetModel(std::string model) {
    State().model = std::move(model);
}
HeadlessDevice& Device::Headless() {
    return State().headless;
}

}  // namespace lm
