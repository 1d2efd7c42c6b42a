#pragma once
// The per-device key-value store: int, float and string values under text keys.
// `Prefs` is the game-facing facade over the store the front end installs.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace lm {

class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;
    virtual ~PreferenceStore() = default;

    int GetInt(std::string_view key, int absent = 0) const;
    float GetFloat(std::string_view key, float absent = 0) const;
    std::string GetString(std::string_view key, std::string_view absent = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes pending changes to lasting storage; false when that failed (reported in the log).
    virtual bool Save() {
        dirty = false;
        return true;
    }
    bool Dirty() const { return dirty; }
    const std::map<std::string, Value, std::less<>>& All() const { return values; }
    // The values as a preferences file holds them, and back: a store that is not a file (the browser's
    // storage) keeps the same text. FromText leaves the store unchanged and says why when the text is bad.
    std::string ToText() const;
    bool FromText(const std::string& text, std::string& why);

protected:
    void Put(std::string_view key, Value value);
    std::map<std::string, Value, std::less<>> values;
    bool dirty = false;
};

// Kept in memory only: tests and tools.
class MemoryPreferenceStore : public PreferenceStore {};

// One JSON file in the data folder, replaced atomically on save (temporary file, flush, rename), so a
// crash never leaves a torn or empty file. An unreadable file is moved aside and reported.
class FilePreferenceStore : public PreferenceStore {
public:
    enum class LoadResult { Loaded, Absent, CorruptKeptAside, Unreadable };
    explicit FilePreferenceStore(std::string path);
    LoadResult Load();
    bool Save() override;
    const std::string& Path() const { return path; }
    const std::string& KeptAsidePath() const { return keptAside; }

private:
    std::string path, keptAside;
};

class Prefs {
public:
    static PreferenceStore& Store();
    static void SetStore(PreferenceStore* store);  // not owned; null installs a fresh, empty memory store

    static int GetInt(std::string_view key, int absent = 0) { return Store().GetInt(key, absent); }
    static float GetFloat(std::string_view key, float absent = 0) { return Store().GetFloat(key, absent); }
    static std::string GetString(std::string_view key, std::string_view absent = "") {
        return Store().GetString(key, absent);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

}  // namespace lm
