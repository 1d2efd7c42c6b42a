/*
 * Keeps one entry per requested path, holding either a texture or the fact that loading failed.
 * Get resolves the path on first use and again once 30 frames have passed since the last check,
 * and calls Load only if the file or its modification time differs. Load steps the generation even
 * when it fails, because the old texture is gone by then. The cache owns its textures, so it has
 * to be destroyed before the renderer.
 */
#include "backends/sdl/PictureCache.h"

#include <SDL_image.h>

#include <filesystem>
#include <system_error>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace lm::sdl {

namespace {

int64_t ModifiedTime(const std::string& file) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(file, ec);
    return ec ? -1 : int64_t(t.time_since_epoch().count());
}

// How often (in frames) a cached picture's file is looked at again for changes.
constexpr uint64_t kRecheckFrames = 30;

}  // namespace

PictureCache::~PictureCache() {
    for (auto& [path, entry] : entries) {
        if (entry.picture.texture) SDL_DestroyTexture(entry.picture.texture);
    }
}

std::string PictureCache::Resolve(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    const std::filesystem::path p(path);
    if (p.is_absolute()) return std::filesystem::is_regular_file(p, ec) ? path : std::string();
    // Relative names never climb out of the folders they are looked up in.
    for (const auto& part : p) {
        if (part == "..") return {};
    }
    std::string found = Paths::FindAsset(path);
    if (!found.empty()) return found;
    const std::string data = Paths::DataFile(path);
    return std::filesystem::is_regular_file(data, ec) ? data : std::string();
}

const Picture* PictureCache::Get(const std::string& path, uint64_t frame) {
    auto [it, inserted] = entries.try_emplace(path);
    Entry& entry = it->second;
    // A picture checked at frame 100 is looked at again from frame 130 on.
    if (inserted || frame >= entry.checkedFrame + kRecheckFrames) {
        entry.checkedFrame = frame;
        const std::string file = Resolve(path);
        const int64_t modified = file.empty() ? -1 : ModifiedTime(file);
        // A missing file keeps an empty name and -1, so it is not retried until it appears and
        // changes them.
        if (inserted || file != entry.file || modified != entry.modified) {
            entry.file = file;
            entry.modified = modified;
            Load(path, entry);
        }
    }
    return entry.failed ? nullptr : &entry.picture;
}

void PictureCache::Load(const std::string& path, Entry& entry) {
    ++generation;
    if (entry.picture.texture) SDL_DestroyTexture(entry.picture.texture);
    entry.picture = {};
    // Stays set until a texture exists, so the early returns below leave the entry failed.
    entry.failed = true;
    if (entry.file.empty()) {
        if (reported.insert(path).second) Log::Warning("picture not found: ", path);
        return;
    }
    SDL_Surface* surface = IMG_Load(entry.file.c_str());
    if (!surface) {
        if (reported.insert(path).second)
            Log::Warning("picture unreadable: ", entry.file, " (", IMG_GetError(), ")");
        return;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        entry.picture = {texture, surface->w, surface->h};
        entry.failed = false;
        // A success clears the path, so a later failure is logged again.
        reported.erase(path);
    } else if (reported.insert(path).second) {
        Log::Warning("picture could not become a texture: ", entry.file, " (", SDL_GetError(), ")");
    }
    SDL_FreeSurface(surface);
}

}  // namespace lm::sdl
