#pragma once
// Pictures (PNG) as textures of one SDL renderer, loaded on first use and reloaded when the file
// changes (the player's picture is downloaded into the data folder while the game runs).
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace lm::sdl {

struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class PictureCache {
public:
    explicit PictureCache(SDL_Renderer* renderer) : renderer(renderer) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture at `path` (absolute, or relative to the asset folders, else to the data folder); null
    // when it is missing or unreadable, which is logged once per path.
    const Picture* Get(const std::string& path, uint64_t frame);
    // Full path of `path` as the game names it, or empty when no such file exists.
    static std::string Resolve(const std::string& path);
    // Counts (re)loads: a picture drawn from kept pixels is stale once this moves.
    uint64_t Generation() const { return generation; }

private:
    struct Entry {
        Picture picture;
        std::string file;
        int64_t modified = 0;
        uint64_t checkedFrame = 0;
        bool failed = false;
    };
    void Load(const std::string& path, Entry& entry);

    SDL_Renderer* renderer;
    std::unordered_map<std::string, Entry> entries;
    std::unordered_set<std::string> reported;
    uint64_t generation = 0;
};

}  // namespace lm::sdl
