#pragma once
// A scratch folder added to the asset folders for one test, so pictures written there are found by
// name; the folder and the previous asset folders are put back when it goes.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"

namespace lm::sdl {

class PictureFolder {
public:
    explicit PictureFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
          savedRoots(Paths::AssetRoots()) {
        std::filesystem::create_directories(path);
        std::vector<std::string> roots = savedRoots;
        roots.push_back(path.string());
        Paths::SetAssetRoots(roots);
    }
    ~PictureFolder() {
        Paths::SetAssetRoots(savedRoots);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    std::string File(const std::string& name) const { return (path / name).string(); }

    const std::filesystem::path path;

private:
    const std::vector<std::string> savedRoots;
};

}  // namespace lm::sdl
