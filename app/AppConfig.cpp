#include "app/AppConfig.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

extern char** environ;

namespace lm::app {

namespace {

using nlohmann::json;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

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

bool ParseTimeout(const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v > 0) || v > 3600) return false;
    out = v;
    return true;
}

// Reads one typed field of the file; false with `error` naming the file and the field.
class FileReader {
public:
    FileReader(const json& object, std::string where, std::string& error)
        : object(object), where(std::move(where)), error(error) {}

    bool String(const char* key, std::string& out, bool* set = nullptr) {
        if (!object.contains(key)) return true;
        const json& v = object[key];
        if (!v.is_string()) return Wrong(key, "a string");
        out = v.get<std::string>();
        if (set) *set = true;
        return true;
    }
    bool Bool(const char* key, bool& out) {
        if (!object.contains(key)) return true;
        const json& v = object[key];
        if (v.is_boolean())
            out = v.get<bool>();
        else if (!(v.is_string() && ParseBool(v.get<std::string>(), out)))
            return Wrong(key, "true or false");
        return true;
    }
    bool Seconds(const char* key, double& out) {
        if (!object.contains(key)) return true;
        const json& v = object[key];
        if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > 3600)
            return Wrong(key, "a number of seconds above 0");
        out = v.get<double>();
        return true;
    }
    bool Object(const char* key, const json*& out) {
        out = nullptr;
        if (!object.contains(key)) return true;
        if (!object[key].is_object()) return Wrong(key, "an object");
        out = &object[key];
        return true;
    }
    void WarnUnknown(std::initializer_list<const char*> known, std::vector<std::string>& warnings) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == k;
            if (!found) warnings.push_back(where + ": unknown setting \"" + it.key() + "\" ignored");
        }
    }

private:
    bool Wrong(const char* key, const char* expected) {
        error = where + ": \"" + key + "\" must be " + expected;
        return false;
    }
    const json& object;
    std::string where;
    std::string& error;
};

bool HoldsSecrets(const AppConfig& c) {
    return !c.backend.secretDEV.empty() || !c.backend.secretRELEASE.empty() ||
           !c.backend.social.clientToken.empty() || !c.keys.empty();
}

std::string SetOrUnset(const std::string& secret) {
    return secret.empty() ? "unset" : "set";
}

}  // namespace

void AppConfig::SetServer(const std::string& url) {
    ServerUrl() = url;
    (backend.release ? urlRELEASESet : urlDEVSet) = true;
}

std::vector<std::string> AppConfig::Secrets() const {
    std::vector<std::string> out;
    for (const std::string* s : {&backend.secretDEV, &backend.secretRELEASE, &backend.social.clientToken})
        if (!s->empty()) out.push_back(*s);
    for (const auto& [name, value] : keys)
        if (!value.empty()) out.push_back(value);
    return out;
}

std::string AppConfig::Describe() const {
    std::ostringstream out;
    out << "mode " << (backend.release ? "release" : "development") << ", urlDEV "
        << (backend.urlDEV.empty() ? "(none)" : backend.urlDEV) << ", urlRELEASE "
        << (backend.urlRELEASE.empty() ? "(none)" : backend.urlRELEASE) << ", secretDEV "
        << SetOrUnset(backend.secretDEV) << ", secretRELEASE " << SetOrUnset(backend.secretRELEASE)
        << ", HTTP timeout " << backend.httpTimeoutSeconds << " s, analytics " << analytics.sink;
    if (analytics.sink == "file") out << " (" << analytics.file << ")";
    out << ", " << keys.size() << " service key(s)";
    if (!configFile.empty()) out << ", from " << configFile;
    return out.str();
}

EnvLookup ProcessEnvironment() {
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
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    return true;
}

std::string AppConfigLoader::ConfigFilePath(const EnvLookup& env) {
    if (auto explicitPath = env("LUMORA_CONFIG"); explicitPath && !explicitPath->empty())
        return *explicitPath;
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
        return *xdg + "/lumora/config.json";
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/lumora/config.json";
    return {};
}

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

    BackendConfig& b = config.backend;
    FileReader root(doc, path, error);
    const json* social = nullptr;
    const json* analytics = nullptr;
    const json* keys = nullptr;
    if (!root.String("urlDEV", b.urlDEV, &config.urlDEVSet) ||
        !root.String("urlRELEASE", b.urlRELEASE, &config.urlRELEASESet) || !root.Bool("release", b.release) ||
        !root.String("secretDEV", b.secretDEV) || !root.String("secretRELEASE", b.secretRELEASE) ||
        !root.Seconds("httpTimeoutSeconds", b.httpTimeoutSeconds) || !root.Object("social", social) ||
        !root.Object("analytics", analytics) || !root.Object("keys", keys))
        return false;
    root.WarnUnknown({"urlDEV", "urlRELEASE", "release", "secretDEV", "secretRELEASE", "httpTimeoutSeconds",
                      "social", "analytics", "keys"},
                     config.warnings);
    if (social) {
        FileReader r(*social, path + ": social", error);
        if (!r.String("appId", b.social.appId) || !r.String("clientToken", b.social.clientToken) ||
            !r.String("graphVersion", b.social.graphVersion))
            return false;
        r.WarnUnknown({"appId", "clientToken", "graphVersion"}, config.warnings);
    }
    if (analytics) {
        FileReader r(*analytics, path + ": analytics", error);
        if (!r.String("sink", config.analytics.sink) || !r.String("file", config.analytics.file))
            return false;
        r.WarnUnknown({"sink", "file"}, config.warnings);
    }
    if (keys) {
        for (auto it = keys->begin(); it != keys->end(); ++it) {
            if (!it.value().is_string()) {
                error = path + ": keys: \"" + it.key() + "\" must be a string";
                return false;
            }
            config.keys[it.key()] = it.value().get<std::string>();
        }
    }
    for (const std::string* url : {&b.urlDEV, &b.urlRELEASE})
        if (!url->empty() && !IsServerUrl(*url)) {
            error = path + ": \"" + *url + "\" is not an http:// or https:// address";
            return false;
        }

    struct stat st {};
    if (HoldsSecrets(config) && ::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        config.warnings.push_back(path + " holds secrets but others may read it (chmod 600 " + path + ")");
    config.configFile = path;
    return true;
}

bool AppConfigLoader::ApplyEnvironment(AppConfig& config, const EnvLookup& env,
                                       const std::vector<std::string>& lumoraVariables, std::string& error) {
    BackendConfig& b = config.backend;
    auto bad = [&](const char* name, const char* expected) {
        error = std::string(name) + " must be " + expected;
        return false;
    };
    auto url = [&](const char* name, std::string& out, bool& set) {
        auto v = env(name);
        if (!v) return true;
        if (!IsServerUrl(*v)) return bad(name, "an http:// or https:// address");
        out = *v;
        set = true;
        return true;
    };
    auto text = [&](const char* name, std::string& out) {
        if (auto v = env(name)) out = *v;
    };

    if (auto v = env("LUMORA_RELEASE"); v && !ParseBool(*v, b.release))
        return bad("LUMORA_RELEASE", "true or false");
    if (!url("LUMORA_URL_DEV", b.urlDEV, config.urlDEVSet) ||
        !url("LUMORA_URL_RELEASE", b.urlRELEASE, config.urlRELEASESet))
        return false;
    if (auto v = env("LUMORA_SERVER")) {
        if (!IsServerUrl(*v)) return bad("LUMORA_SERVER", "an http:// or https:// address");
        config.SetServer(*v);
    }
    text("LUMORA_SECRET_DEV", b.secretDEV);
    text("LUMORA_SECRET_RELEASE", b.secretRELEASE);
    if (auto v = env("LUMORA_SIGNING_SECRET")) config.SigningSecret() = *v;
    if (auto v = env("LUMORA_HTTP_TIMEOUT"); v && !ParseTimeout(*v, b.httpTimeoutSeconds))
        return bad("LUMORA_HTTP_TIMEOUT", "a number of seconds above 0");
    text("LUMORA_SOCIAL_APP_ID", b.social.appId);
    text("LUMORA_SOCIAL_CLIENT_TOKEN", b.social.clientToken);
    text("LUMORA_SOCIAL_GRAPH_VERSION", b.social.graphVersion);
    text("LUMORA_ANALYTICS_SINK", config.analytics.sink);
    text("LUMORA_ANALYTICS_FILE", config.analytics.file);

    static const char* const kKnown[] = {"LUMORA_CONFIG",
                                         "LUMORA_DATA",
                                         "LUMORA_ASSETS",
                                         "LUMORA_LOG_LEVEL",
                                         "LUMORA_RELEASE",
                                         "LUMORA_URL_DEV",
                                         "LUMORA_URL_RELEASE",
                                         "LUMORA_SERVER",
                                         "LUMORA_SECRET_DEV",
                                         "LUMORA_SECRET_RELEASE",
                                         "LUMORA_SIGNING_SECRET",
                                         "LUMORA_HTTP_TIMEOUT",
                                         "LUMORA_SOCIAL_APP_ID",
                                         "LUMORA_SOCIAL_CLIENT_TOKEN",
                                         "LUMORA_SOCIAL_GRAPH_VERSION",
                                         "LUMORA_ANALYTICS_SINK",
                                         "LUMORA_ANALYTICS_FILE"};
    const std::string keyPrefix = "LUMORA_KEY_";
    for (const auto& name : lumoraVariables) {
        if (name.rfind(keyPrefix, 0) == 0 && name.size() > keyPrefix.size()) {
            if (auto v = env(name)) config.keys[Lower(name.substr(keyPrefix.size()))] = *v;
            continue;
        }
        bool known = false;
        for (const char* k : kKnown)
            known = known || name == k;
        if (!known) config.warnings.push_back("unknown environment variable " + name + " ignored");
    }
    return true;
}

bool AppConfigLoader::Load(AppConfig& config, const EnvLookup& env,
                           const std::vector<std::string>& lumoraVariables, std::string& error) {
    std::string path = ConfigFilePath(env);
    bool explicitPath = env("LUMORA_CONFIG").has_value();
    struct stat st {};
    if (!path.empty() && (explicitPath || ::stat(path.c_str(), &st) == 0))
        if (!ApplyFile(config, path, error)) return false;
    if (!ApplyEnvironment(config, env, lumoraVariables, error)) return false;
    if (config.analytics.sink != "file" && config.analytics.sink != "none") {
        error = "the analytics sink must be \"file\" or \"none\", not \"" + config.analytics.sink + "\"";
        return false;
    }
    return true;
}

}  // namespace lm::app
