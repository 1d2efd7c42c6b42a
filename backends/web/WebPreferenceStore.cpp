#include "backends/web/WebPreferenceStore.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/Log.h"

// 1 and the item's text (malloc'd) when present; 0 when absent; -1 when storage cannot be used.
// The bodies are JavaScript, kept as written.
// clang-format off
EM_JS(int, lumora_js_storage_get, (const char* key, char** out), {
    const text = LumoraPage.storageGet(UTF8ToString(key));
    if (text === undefined) return -1;
    if (text === null) return 0;
    HEAPU32[out >> 2] = allocateUTF8(text);
    return 1;
});
// True when the browser kept the item.
EM_JS(int, lumora_js_storage_set, (const char* key, const char* text),
      { return LumoraPage.storageSet(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, lumora_js_storage_unkept, (), { LumoraPage.progressNotKept(); });
// clang-format on

namespace lm::web {

WebPreferenceStore::WebPreferenceStore(std::string key) : key(std::move(key)) {}

WebPreferenceStore::LoadResult WebPreferenceStore::Load() {
    char* stored = nullptr;
    const int found = lumora_js_storage_get(key.c_str(), &stored);
    if (found < 0) {
        persistent = false;
        lumora_js_storage_unkept();
        Log::Error("preferences: the browser's storage cannot be used; progress is not kept");
        return LoadResult::Unavailable;
    }
    if (found == 0) return LoadResult::Absent;
    std::string text(stored);
    std::free(stored);
    std::string why;
    if (FromText(text, why)) return LoadResult::Loaded;
    // The damaged text is kept beside the store for inspection, as the desktop keeps a damaged file.
    const std::string aside = key + ".corrupt";
    lumora_js_storage_set(aside.c_str(), text.c_str());
    Log::Error("preferences: the stored preferences are damaged (", why, "); kept as ", aside,
               ", starting empty");
    return LoadResult::CorruptKeptAside;
}

bool WebPreferenceStore::Save() {
    if (!Dirty()) return true;
    if (!lumora_js_storage_set(key.c_str(), ToText().c_str())) {
        if (persistent) {
            Log::Error(
                "preferences: the browser refused to store them (full or switched off); progress is "
                "not kept");
            lumora_js_storage_unkept();
        }
        persistent = false;
        return false;
    }
    if (!persistent) Log::Info("preferences: the browser keeps them again");
    persistent = true;
    return PreferenceStore::Save();
}

}  // namespace lm::web
