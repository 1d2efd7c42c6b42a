#include "platform/ShareSheet.h"

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace lm {

namespace {
ShareSheet* installed = nullptr;

// Only a plain file name is written: a name with folders in it cannot leave the share folder.
std::string NombreSeguro(const std::string& name) {
    const std::string base = std::filesystem::path(name).filename().string();
    return base.empty() || base == "." || base == ".." ? "file" : base;
}
}  // namespace

ShareSheet& ShareSheet::Get() {
    if (installed) return *installed;
    static ShareSheetLocal standIn;
    return standIn;
}

void ShareSheet::Set(ShareSheet* sheet) {
    installed = sheet;
}

void ShareSheetLocal::Clear() {
    subject.clear();
    text.clear();
    files.clear();
}

void ShareSheetLocal::AddFile(const std::string& name, const std::string& bytes) {
    files.emplace_back(NombreSeguro(name), bytes);
}

void ShareSheetLocal::Share() {
    const std::filesystem::path folder = Paths::DataFile("share");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "share.txt", std::ios::binary) << subject << "\n\n" << text;
    for (const auto& [name, bytes] : files)
        std::ofstream(folder / name, std::ios::binary) << bytes;
    lastFolder = folder.string();
    ++shares;
    Log::Info("Share: the text and its files were written to ", lastFolder);
}

}  // namespace lm
