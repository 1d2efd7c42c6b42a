/*
 * Fills an AppConfig from a JSON file and then from environment variables, driven by one table,
 * kSettings, that ties a setting's place in the file and its variable to a field. Load picks the
 * path, then runs ApplyFile and ApplyEnvironment, so a variable overrides the file. Both walk the
 * table and convert each value by the setting's Form; a value of the wrong form stops loading with
 * an error, while an unknown setting or variable only adds a warning. Secrets and Describe walk
 * the same table, so the Form also decides what the log summary hides.
 */
#include "app/AppConfig.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "services/ZebAnalytics.h"

// POSIX leaves this declaration to the program. ProcessLumoraVariables needs the whole list, since
// getenv only looks up a name already known.
extern char** environ;

namespace lm::app {

namespace {

using nlohmann::json;

// The form picks the parser, the wording of errors and how Describe prints the value. A setting
// that must stay out of the log has to be Secret: Text and Url values are printed in full, and
// Secrets skips them.
enum class Form { Text, Url, Secret, Bool, Seconds, Seed, SeedList };

// One setting: where it sits in config.json ("" for the top level), its environment variable and field.
struct Setting {
    const char* section;
    const char* key;
    const char* env;
    Form form;
    // Each accessor returns the address of a field inside the config it is given. Only the one
    // that fits `form` is set and the others are null, so go by `form`, or test the pointer,
    // before calling one.
    std::string* (*text)(AppConfig&);
    bool* (*flag)(AppConfig&);
    double* (*seconds)(AppConfig&);
    int* (*seed)(AppConfig&) = nullptr;
    std::vector<int>* (*seeds)(AppConfig&) = nullptr;
};

// The row macros wrap a field expression in a lambda without captures, which converts to a plain
// function pointer. The expression has to use the name `c`, the lambda's parameter.
#define LM_TEXT(section, key, env, form, expr)                                          \
    {                                                                                   \
        section, key, env, form, [](AppConfig& c) { return &(expr); }, nullptr, nullptr \
    }
#define LM_FLAG(section, key, env, expr)                                                      \
    {                                                                                         \
        section, key, env, Form::Bool, nullptr, [](AppConfig& c) { return &(expr); }, nullptr \
    }
#define LM_SECONDS(section, key, env, expr)                                                      \
    {                                                                                            \
        section, key, env, Form::Seconds, nullptr, nullptr, [](AppConfig& c) { return &(expr); } \
    }
#define LM_SEED(section, key, env, expr)                                                               \
    {                                                                                                  \
        section, key, env, Form::Seed, nullptr, nullptr, nullptr, [](AppConfig& c) { return &(expr); } \
    }
#define LM_SEEDS(section, key, env, expr)                                      \
    {                                                                          \
        section, key, env, Form::SeedList, nullptr, nullptr, nullptr, nullptr, \
            [](AppConfig& c) { return &(expr); }                               \
    }

// One row here is enough for a setting to be read from both sources, checked, described and
// recognised as known. When several rows have wrong values in one source, the first in this order
// is reported.
const Setting kSettings[] = {
    LM_TEXT("", "urlDEV", "LUMORA_URL_DEV", Form::Url, c.backend.urlDEV),
    LM_TEXT("", "urlRELEASE", "LUMORA_URL_RELEASE", Form::Url, c.backend.urlRELEASE),
    LM_FLAG("", "release", "LUMORA_RELEASE", c.backend.release),
    LM_TEXT("", "secretDEV", "LUMORA_SECRET_DEV", Form::Secret, c.backend.secretDEV),
    LM_TEXT("", "secretRELEASE", "LUMORA_SECRET_RELEASE", Form::Secret, c.backend.secretRELEASE),
    LM_SECONDS("", "httpTimeoutSeconds", "LUMORA_HTTP_TIMEOUT", c.backend.httpTimeoutSeconds),
    LM_SEED("", "firstSeed", "LUMORA_FIRST_SEED", c.backend.firstSeed),
    LM_SEEDS("", "modifiedSeeds", "LUMORA_MODIFIED_SEEDS", c.backend.modifiedSeeds),
    LM_TEXT("social", "appId", "LUMORA_SOCIAL_APP_ID", Form::Text, c.backend.social.appId),
    LM_TEXT("social", "clientToken", "LUMORA_SOCIAL_CLIENT_TOKEN", Form::Secret,
            c.backend.social.clientToken),
    LM_TEXT("social", "graphVersion", "LUMORA_SOCIAL_GRAPH_VERSION", Form::Text,
            c.backend.social.graphVersion),
    LM_TEXT("social", "invitationHost", "LUMORA_INVITATION_HOST", Form::Url, c.backend.social.invitationHost),
    LM_TEXT("social", "invitationTracker", "LUMORA_INVITATION_TRACKER", Form::Text,
            c.backend.social.invitationTracker),
    LM_TEXT("social", "leaderboard1", "LUMORA_LEADERBOARD_1", Form::Text, c.backend.social.leaderboards[0]),
    LM_TEXT("social", "leaderboard2", "LUMORA_LEADERBOARD_2", Form::Text, c.backend.social.leaderboards[1]),
    LM_TEXT("social", "leaderboard3", "LUMORA_LEADERBOARD_3", Form::Text, c.backend.social.leaderboards[2]),
    LM_TEXT("analytics", "logFile", "LUMORA_ANALYTICS_LOG_FILE", Form::Text, c.analytics.logFile),
    LM_TEXT("analytics", "rudderWriteKey", "LUMORA_RUDDER_WRITE_KEY", Form::Secret,
            c.analytics.rudderWriteKey),
    LM_TEXT("analytics", "rudderDataPlaneUrl", "LUMORA_RUDDER_DATA_PLANE_URL", Form::Url,
            c.analytics.rudderDataPlaneUrl),
    LM_TEXT("analytics", "gameAnalyticsGameKey", "LUMORA_GAMEANALYTICS_GAME_KEY", Form::Secret,
            c.analytics.gameAnalyticsGameKey),
    LM_TEXT("analytics", "gameAnalyticsSecretKey", "LUMORA_GAMEANALYTICS_SECRET_KEY", Form::Secret,
            c.analytics.gameAnalyticsSecretKey),
    LM_TEXT("analytics", "adjustAppToken", "LUMORA_ADJUST_APP_TOKEN", Form::Secret,
            c.analytics.adjustAppToken),
    LM_SECONDS("analytics", "httpTimeoutSeconds", "LUMORA_ANALYTICS_HTTP_TIMEOUT",
               c.analytics.httpTimeoutSeconds),
    LM_TEXT("ads", "mediationAppKey", "LUMORA_ADS_MEDIATION_APP_KEY", Form::Secret, c.ads.mediationAppKey),
    LM_TEXT("ads", "rewardedAdUnit", "LUMORA_ADS_REWARDED_AD_UNIT", Form::Text, c.ads.rewardedAdUnit),
    LM_FLAG("ads", "useDirectNetwork", "LUMORA_ADS_USE_DIRECT_NETWORK", c.ads.useDirectNetwork),
    LM_TEXT("ads", "directNetworkAppKey", "LUMORA_ADS_DIRECT_NETWORK_APP_KEY", Form::Secret,
            c.ads.directNetworkAppKey),
    LM_TEXT("ads", "adQualityAppKey", "LUMORA_ADS_QUALITY_APP_KEY", Form::Secret, c.ads.adQualityAppKey),
};

#undef LM_TEXT
#undef LM_FLAG
#undef LM_SECONDS
#undef LM_SEED
#undef LM_SEEDS

// Variables read outside the table.
const char* const kOtherVariables[] = {"LUMORA_CONFIG",     "LUMORA_DATA",       "LUMORA_ASSETS",
                                       "LUMORA_LOG_LEVEL",  "LUMORA_SERVER",     "LUMORA_SIGNING_SECRET",
                                       "LUMORA_MAX_FRAMES", "LUMORA_SEASON_DATE"};
const char* const kKeyPrefix = "LUMORA_KEY_";

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Letter case is ignored, but spaces are not trimmed. `out` keeps its former value when the text
// is none of these words, which lets callers pass the config's own field.
bool ParseBool(const std::string& text, bool& out) {
    std::string t = Lower(text);
    if (t == "1" || t == "true" || t == "yes" || t == "on")
        out = true;
    else if (t == "0" || t == "false" || t == "no" || t == "off")
        out = false;
    else
        return false;
    return true;
}

// NaN fails the first comparison and infinity the second, so what passes is a finite number of at
// most one hour.
bool InSecondsRange(double v) {
    return v > 0 && v <= 3600;
}

// A match seed is any 32-bit signed integer; the schedule holds a few of them.
constexpr size_t kMaxScheduledSeeds = 64;

// Spaces at both ends are dropped, so the list "40127, 88301" works; from_chars itself skips no
// blanks.
bool ParseSeed(const std::string& text, int& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Parsing must stop exactly at the end: "12a" leaves "a" over and is refused, as is
    // 2147483648, which does not fit in 32 bits.
    if (begin == end || ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

bool SeedFromJson(const json& v, int& out) {
    if (!v.is_number_integer()) return false;
    // Parsed non-negative integers are stored as unsigned, and a huge one could wrap in the signed
    // read below: 18446744073709551615 would become -1 and pass as a seed.
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT32_MAX}) return false;
    const int64_t value = v.get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// "40127,88301,12953": a comma-separated list; an empty text is an empty schedule.
bool ParseSeedList(const std::string& text, std::vector<int>& out) {
    std::vector<int> seeds;
    if (!text.empty()) {
        std::stringstream list(text);
        for (std::string item; std::getline(list, item, ',');) {
            int seed = 0;
            if (!ParseSeed(item, seed)) return false;
            seeds.push_back(seed);
        }
        // getline gives no empty last item for "1,2,", so the trailing comma needs its own test.
        // An empty item in the middle, as in "1,,2", already failed in ParseSeed.
        if (text.back() == ',') return false;
    }
    if (seeds.size() > kMaxScheduledSeeds) return false;
    // The list is replaced only once every item has passed, so a bad value leaves the former
    // schedule whole.
    out = std::move(seeds);
    return true;
}

bool SeedListFromJson(const json& v, std::vector<int>& out) {
    if (!v.is_array() || v.size() > kMaxScheduledSeeds) return false;
    std::vector<int> seeds;
    for (const json& item : v) {
        int seed = 0;
        if (!SeedFromJson(item, seed)) return false;
        seeds.push_back(seed);
    }
    out = std::move(seeds);
    return true;
}

std::string SeedListText(const std::vector<int>& seeds) {
    std::string text;
    for (int seed : seeds)
        text += (text.empty() ? "" : ",") + std::to_string(seed);
    return text;
}

const char* Expected(Form form) {
    switch (form) {
        case Form::Url:
            return "an http:// or https:// address";
        case Form::Bool:
            return "true or false";
        case Form::Seconds:
            return "a number of seconds above 0";
        case Form::Seed:
            return "a 32-bit integer";
        // The 64 in this text repeats kMaxScheduledSeeds; the two have to change together.
        case Form::SeedList:
            return "a list of at most 64 32-bit integers";
        default:
            return "a string";
    }
}

// Applies one value from the file; false when it has the wrong form.
bool ApplyJson(AppConfig& c, const Setting& s, const json& v) {
    switch (s.form) {
        // A flag may be a JSON boolean or one of ParseBool's words as a string; the number 1 is
        // refused.
        case Form::Bool:
            if (v.is_boolean())
                *s.flag(c) = v.get<bool>();
            else if (!(v.is_string() && ParseBool(v.get<std::string>(), *s.flag(c))))
                return false;
            return true;
        case Form::Seconds:
            if (!v.is_number() || !InSecondsRange(v.get<double>())) return false;
            *s.seconds(c) = v.get<double>();
            return true;
        case Form::Seed:
            return SeedFromJson(v, *s.seed(c));
        case Form::SeedList:
            return SeedListFromJson(v, *s.seeds(c));
        // Text, Url and Secret share the `text` accessor. An empty address is allowed and clears
        // the field; other addresses have to pass IsServerUrl.
        default:
            if (!v.is_string()) return false;
            if (s.form == Form::Url && !v.get<std::string>().empty() && !IsServerUrl(v.get<std::string>()))
                return false;
            *s.text(c) = v.get<std::string>();
            return true;
    }
}

// Applies one value from the environment; false when it has the wrong form.
bool ApplyText(AppConfig& c, const Setting& s, const std::string& v) {
    switch (s.form) {
        case Form::Bool:
            return ParseBool(v, *s.flag(c));
        case Form::Seconds: {
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            // strtod stops at the first character it cannot use, so "5s" leaves "s" and is
            // refused. Empty text needs its own test, because there `end` also points at the
            // terminator.
            if (v.empty() || *end != '\0' || !InSecondsRange(d)) return false;
            *s.seconds(c) = d;
            return true;
        }
        case Form::Seed:
            return ParseSeed(v, *s.seed(c));
        case Form::SeedList:
            return ParseSeedList(v, *s.seeds(c));
        default:
            if (s.form == Form::Url && !v.empty() && !IsServerUrl(v)) return false;
            *s.text(c) = v;
            return true;
    }
}

// Recognises the two address settings by comparing field addresses, not names. ServerChosen reads
// these flags and not the address text, so this has to follow each value applied. `text` is null
// for flags, seconds and seeds.
void MarkAddress(AppConfig& c, const Setting& s) {
    if (s.text && s.text(c) == &c.backend.urlDEV) c.urlDEVSet = true;
    if (s.text && s.text(c) == &c.backend.urlRELEASE) c.urlRELEASESet = true;
}

// The rewarded-video events' token keys are named from the shared placement table; a key it does not
// give (an old placement name, a typo) would never be used, and the events would go without a token.
void WarnUnusedVideoTokens(AppConfig& c, const std::string& where) {
    const std::vector<std::string> known = ZebAnalytics::VideoTokenKeys();
    for (const auto& [key, token] : c.analytics.adjustTokens) {
        if (key.rfind("Video_Reward_", 0) != 0 || std::find(known.begin(), known.end(), key) != known.end())
            continue;
        std::string names;
        for (const std::string& k : known)
            names += (names.empty() ? "" : ", ") + k;
        c.warnings.push_back(
            where + ": \"analytics.adjustTokens." + key +
            "\" is not the token key of a rewarded-video event and is never used (the keys are " + names +
            ")");
    }
}

bool ApplyAdjustTokens(AppConfig& c, const json& section, const std::string& where, std::string& error) {
    // Reading a missing key from a const json with [] is undefined, so this test must come first.
    if (!section.contains("adjustTokens")) return true;
    const json& tokens = section["adjustTokens"];
    if (!tokens.is_object()) {
        error = where + ": \"analytics.adjustTokens\" must be an object";
        return false;
    }
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        if (!it.value().is_string()) {
            // The message names the key but leaves out the value, which may be a secret.
            error = where + ": \"analytics.adjustTokens." + it.key() + "\" must be a string";
            return false;
        }
        c.analytics.adjustTokens[it.key()] = it.value().get<std::string>();
    }
    WarnUnusedVideoTokens(c, where);
    return true;
}

// Names here are free, unlike those in the table: a mistyped one is stored without a warning.
// Entries already in the map stay unless the file names them again.
bool ApplyKeys(AppConfig& c, const json& doc, const std::string& where, std::string& error) {
    if (!doc.contains("keys")) return true;
    const json& keys = doc["keys"];
    if (!keys.is_object()) {
        error = where + ": \"keys\" must be an object";
        return false;
    }
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!it.value().is_string()) {
            error = where + ": \"keys." + it.key() + "\" must be a string";
            return false;
        }
        c.keys[it.key()] = it.value().get<std::string>();
    }
    return true;
}

// adjustTokens is a map of free names and has no row in the table; without the last line ApplyFile
// would warn that it is unknown.
bool KnownInSection(const std::string& section, const std::string& key) {
    for (const auto& s : kSettings)
        if (section == s.section && key == s.key) return true;
    return section == "analytics" && key == "adjustTokens";
}

std::string SetOrUnset(const std::string& secret) {
    return secret.empty() ? "unset" : "set";
}

}  // namespace

// Acts on the mode `release` selects at this moment, so `release` has to be final before the call;
// a later switch would leave the address with the other mode. The address is not checked here:
// ApplyEnvironment runs IsServerUrl first.
void AppConfig::SetServer(const std::string& url) {
    ServerUrl() = url;
    (backend.release ? urlRELEASESet : urlDEVSet) = true;
}

// Takes the secrets of both modes, whichever is selected, plus the event tokens and service keys.
// Empty values are left out; a value used twice is listed twice.
std::vector<std::string> AppConfig::Secrets() const {
    AppConfig self = *this;  // the table's accessors take a mutable config
    std::vector<std::string> out;
    for (const auto& s : kSettings)
        if (s.form == Form::Secret && !s.text(self)->empty()) out.push_back(*s.text(self));
    for (const auto& [event, token] : analytics.adjustTokens)
        if (!token.empty()) out.push_back(token);
    for (const auto& [name, value] : keys)
        if (!value.empty()) out.push_back(value);
    return out;
}

std::string AppConfig::Describe() const {
    AppConfig self = *this;
    std::ostringstream out;
    out << "mode " << (backend.release ? "release" : "development");
    for (const auto& s : kSettings) {
        std::string name = std::string(s.section) + (*s.section ? "." : "") + s.key;
        out << ", " << name << " ";
        if (s.form == Form::Secret)
            out << SetOrUnset(*s.text(self));
        else if (s.form == Form::Bool)
            out << (*s.flag(self) ? "true" : "false");
        else if (s.form == Form::Seconds)
            out << *s.seconds(self);
        else if (s.form == Form::Seed)
            out << *s.seed(self);
        else if (s.form == Form::SeedList)
            out << '[' << SeedListText(*s.seeds(self)) << ']';
        else
            out << '"' << *s.text(self) << '"';
    }
    out << ", " << keys.size() << " other service key(s)";
    if (!configFile.empty()) out << ", read from " << configFile;
    return out.str();
}

EnvLookup ProcessEnvironment() {
    // An unset variable gives nullopt and one set to nothing gives an empty string, a difference
    // ApplyEnvironment relies on. The text is copied, because a later change to the environment
    // may invalidate getenv's pointer.
    return [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::vector<std::string> ProcessLumoraVariables() {
    std::vector<std::string> names;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        // "LUMORA_DATA=/x" is cut at the first '=' to "LUMORA_DATA"; the values are looked up
        // later through EnvLookup.
        if (entry.rfind("LUMORA_", 0) == 0) names.push_back(entry.substr(0, entry.find('=')));
    }
    return names;
}

bool IsServerUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and be
    // refused by `c <= ' '`.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    return true;
}

// Empty variables count as unset, and a relative XDG_CONFIG_HOME is passed over. The result is
// empty when no rule applies, which Load takes as having no file.
std::string AppConfigLoader::ConfigFilePath(const EnvLookup& env) {
    if (auto explicitPath = env("LUMORA_CONFIG"); explicitPath && !explicitPath->empty())
        return *explicitPath;
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
        return *xdg + "/lumora/config.json";
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/lumora/config.json";
    return {};
}

// Values applied before a failure stay in `config`, so do not go on using it after false. An
// absent key keeps the value already there.
bool AppConfigLoader::ApplyFile(AppConfig& config, const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }

    for (const auto& s : kSettings) {
        const json* holder = &doc;
        if (*s.section) {
            if (!doc.contains(s.section)) continue;
            holder = &doc[s.section];
            if (!holder->is_object()) {
                error = path + ": \"" + s.section + "\" must be an object";
                return false;
            }
        }
        // A key set to null counts as present and is then refused by ApplyJson, as null fits none
        // of the forms.
        if (!holder->contains(s.key)) continue;
        if (!ApplyJson(config, s, (*holder)[s.key])) {
            error = path + ": \"" + (*s.section ? std::string(s.section) + "." : "") + s.key + "\" must be " +
                    Expected(s.form);
            return false;
        }
        MarkAddress(config, s);
    }
    // The loop above has already refused an "analytics" that is not an object, so its members can
    // be looked up here.
    if (doc.contains("analytics") && !ApplyAdjustTokens(config, doc["analytics"], path, error)) return false;
    if (!ApplyKeys(config, doc, path, error)) return false;

    // This second pass goes by the file's own names to find those no table row claimed. Names
    // inside "keys" are not checked.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.value().is_object() &&
            (it.key() == "social" || it.key() == "analytics" || it.key() == "ads")) {
            for (auto inner = it.value().begin(); inner != it.value().end(); ++inner)
                if (!KnownInSection(it.key(), inner.key()))
                    config.warnings.push_back(path + ": unknown setting \"" + it.key() + "." + inner.key() +
                                              "\" ignored");
        } else if (it.key() != "keys" && !KnownInSection("", it.key())) {
            config.warnings.push_back(path + ": unknown setting \"" + it.key() + "\" ignored");
        }
    }

    // Mode 0644 & 077 is 044, so others may read the file and a warning is added; 0600 gives 0.
    // Load runs this before the environment is applied, so a secret that comes only from a
    // variable does not cause the warning.
    struct stat st {};
    if (!config.Secrets().empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        config.warnings.push_back(path + " holds secrets but others may read it (chmod 600 " + path + ")");
    config.configFile = path;
    return true;
}

bool AppConfigLoader::ApplyEnvironment(AppConfig& config, const EnvLookup& env,
                                       const std::vector<std::string>& lumoraVariables, std::string& error) {
    // `release` first: LUMORA_SERVER and LUMORA_SIGNING_SECRET act on the mode it selects.
    for (const auto& s : kSettings) {
        // A variable that is set but empty still counts: it clears a text, address or seed list
        // from the file, while a flag, seconds or a single seed refuses it.
        auto v = env(s.env);
        if (!v) continue;
        if (!ApplyText(config, s, *v)) {
            error = std::string(s.env) + " must be " + Expected(s.form);
            return false;
        }
        MarkAddress(config, s);
    }
    // Overrides the selected mode's address from the table's variables. Unlike those, it may not
    // be empty.
    if (auto v = env("LUMORA_SERVER")) {
        if (!IsServerUrl(*v)) {
            error = "LUMORA_SERVER must be an http:// or https:// address";
            return false;
        }
        config.SetServer(*v);
    }
    if (auto v = env("LUMORA_SIGNING_SECRET")) config.SigningSecret() = *v;

    const std::string prefix = kKeyPrefix;
    for (const auto& name : lumoraVariables) {
        // LUMORA_KEY_IMAGESEARCH sets keys["imagesearch"]. The bare prefix has no name to store
        // and falls through to the unknown warning.
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) {
            if (auto v = env(name)) config.keys[Lower(name.substr(prefix.size()))] = *v;
            continue;
        }
        bool known = false;
        for (const auto& s : kSettings)
            known = known || name == s.env;
        for (const char* k : kOtherVariables)
            known = known || name == k;
        if (!known) config.warnings.push_back("unknown environment variable " + name + " ignored");
    }
    return true;
}

bool AppConfigLoader::Load(AppConfig& config, const EnvLookup& env,
                           const std::vector<std::string>& lumoraVariables, std::string& error) {
    std::string path = ConfigFilePath(env);
    // A file named by LUMORA_CONFIG is opened without looking first, so a missing one is an error;
    // a default path that does not exist is skipped and the values already in `config` stand.
    bool named = env("LUMORA_CONFIG").has_value();
    struct stat st {};
    if (!path.empty() && (named || ::stat(path.c_str(), &st) == 0))
        if (!ApplyFile(config, path, error)) return false;
    return ApplyEnvironment(config, env, lumoraVariables, error);
}

}  // namespace lm::app
