#include "platform/ShareSheet.h"

#include <filesystem>
#include <fstream>

#include "platform/Device.h"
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

bool ShareSheetLocal::Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.flush();
    if (out) return true;
    Log::Warning("Share: cannot write ", path.string());
    return false;
}

void ShareSheetLocal::Share() {
    // The text goes where the player can paste it into any app; the files stay in the data folder.
    Device::SetClipboard(subject.empty() ? text : subject + "\n\n" + text);
    const std::filesystem::path folder = Paths::DataFile("share");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = Write(folder / "share.txt", subject + "\n\n" + text);
    for (const auto& [name, bytes] : files)
        ok = Write(folder / name, bytes) && ok;
    ++shares;
    if (!ok) {
        lastFolder.clear();
        Log::Warning("Share: the text is on the clipboard; its files could not all be written to ",
                     folder.string());
        return;
    }
    lastFolder = folder.string();
    Log::Info("Share: the text is on the clipboard and in share.txt; the text and its files are in ",
              lastFolder);
}

}  // namespace lm
