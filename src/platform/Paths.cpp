/*
 * Decides where data files go and where assets are read from. One shared state holds the data
 * folder and the asset roots; each is settled on first use from the environment unless a setter
 * has filled it before, so later changes to the environment have no effect. DataFile and FindAsset
 * build paths on top of these, and ReadAssetText loads what FindAsset finds.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lm {

namespace {
struct PathState {
    std::string dataFolder;
    bool dataSet = false;
    std::vector<std::string> assetRoots;
    bool assetsSet = false;
};

PathState& State() {
    static PathState* state = new PathState();
    return *state;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// HOME wins, then the home folder in the user database, and last the current folder.
std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::vector<std::string> DefaultAssetRoots() {
    std::vector<std::string> roots;
    // Listed first, so its files win over the built-in folder. The value is taken as one folder
    // and is not split.
    if (std::string env = Env("LUMORA_ASSETS"); !env.empty()) roots.push_back(env);
#ifdef LUMORA_SOURCE_ASSETS
    roots.push_back(LUMORA_SOURCE_ASSETS);
#endif
    return roots;
}
}  // namespace

std::string Paths::DefaultDataFolder() {
    if (std::string v = Env("LUMORA_DATA"); !v.empty()) return v;
    if (std::string v = Env("XDG_DATA_HOME"); !v.empty()) return v + "/lumora";
    return HomeFolder() + "/.local/share/lumora";
}

void Paths::SetDataFolder(std::string folder) {
    PathState& st = State();
    // Trailing slashes go because DataFile adds its own, but a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    st.dataFolder = std::move(folder);
    st.dataSet = true;
}

const std::string& Paths::DataFolder() {
    PathState& st = State();
    if (!st.dataSet) {
        st.dataFolder = DefaultDataFolder();
        st.dataSet = true;
    }
    return st.dataFolder;
}

std::string Paths::DataFile(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return DataFolder() + "/" + std::string(name);
}

void Paths::SetAssetRoots(std::vector<std::string> roots) {
    State().assetRoots = std::move(roots);
    State().assetsSet = true;
}

const std::vector<std::string>& Paths::AssetRoots() {
    PathState& st = State();
    if (!st.assetsSet) {
        st.assetRoots = DefaultAssetRoots();
        st.assetsSet = true;
    }
    return st.assetRoots;
}

std::string Paths::FindAsset(std::string_view relative) {
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    std::error_code ec;
    for (auto& root : AssetRoots()) {
        std::string full = root + "/" + std::string(relative);
        // The error_code overload makes a root that cannot be examined count as not holding the
        // file, instead of throwing.
        if (std::filesystem::is_regular_file(full, ec)) return full;
    }
    return {};
}

std::optional<std::string> Paths::ReadAssetText(std::string_view relative) {
    std::string full = FindAsset(relative);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace lm
