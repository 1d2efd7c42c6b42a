#pragma once
// Where files live: the read-only asset folders (fonts, translations, sounds) and the data folder
// (preferences, pictures, the embedded server's database, logs).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

class Paths {
public:
    // The data folder: $LUMORA_DATA, else $XDG_DATA_HOME/lumora, else ~/.local/share/lumora.
    static std::string DefaultDataFolder();
    static void SetDataFolder(std::string folder);
    static const std::string& DataFolder();
    static std::string DataFile(std::string_view name);  // DataFolder() + "/" + name

    // Asset folders are searched in order; the first holding the file wins.
    static void SetAssetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& AssetRoots();
    static std::string FindAsset(std::string_view relative);  // full path, or empty when absent
    static std::optional<std::string> ReadAssetText(std::string_view relative);
};

}  // namespace lm
