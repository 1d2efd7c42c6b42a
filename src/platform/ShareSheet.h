#pragma once
// The device's share sheet: a subject, a text and attached files, handed to whatever app the player
// picks. The local stand-in writes what would be shared beside the data folder and says where.
#include <filesystem>
#include <string>
#include <vector>

namespace lm {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Clear() = 0;
    virtual void SetSubject(const std::string& subject) = 0;
    virtual void SetText(const std::string& text) = 0;
    // A file by name and its bytes (a picture, "Image.png").
    virtual void AddFile(const std::string& name, const std::string& bytes) = 0;
    virtual void Share() = 0;

    // The installed sheet; the local stand-in when none was installed.
    static ShareSheet& Get();
    static void Set(ShareSheet* sheet);  // not owned; null goes back to the stand-in
};

// Puts the text (subject first) on the device's clipboard and writes it to "share.txt", and each file
// under its own name, in the data folder's "share" folder; `LastFolder` says where the last share went
// (empty when its files could not be written).
class ShareSheetLocal : public ShareSheet {
public:
    void Clear() override;
    void SetSubject(const std::string& subject) override { this->subject = subject; }
    void SetText(const std::string& text) override { this->text = text; }
    void AddFile(const std::string& name, const std::string& bytes) override;
    void Share() override;
    const std::string& LastFolder() const { return lastFolder; }
    int Shares() const { return shares; }

private:
    static bool Write(const std::filesystem::path& path, const std::string& bytes);
    std::string subject, text, lastFolder;
    std::vector<std::pair<std::string, std::string>> files;
    int shares = 0;
};

}  // namespace lm
