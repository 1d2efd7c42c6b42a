#pragma once
// The preferences in the browser's local storage: the whole store as one item, in the text a desktop
// preferences file holds. Replacing one item is atomic in the browser, so a closed tab never leaves a
// torn store. Storage that is full or switched off (private browsing) makes Save fail: the game goes
// on with what it holds in memory, and Persistent() says progress is not being kept.
#include <string>

#include "platform/Preferences.h"

namespace lm::web {

class WebPreferenceStore : public PreferenceStore {
public:
    enum class LoadResult { Loaded, Absent, CorruptKeptAside, Unavailable };
    explicit WebPreferenceStore(std::string key = "lumora.preferences");
    LoadResult Load();
    bool Save() override;
    // False once the browser refused to keep the store.
    bool Persistent() const { return persistent; }

private:
    std::string key;
    bool persistent = true;
};

}  // namespace lm::web
