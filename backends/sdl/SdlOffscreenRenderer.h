#pragma once
// The desktop renderer drawing into a memory surface through SDL's software renderer, for headless
// screenshots and benchmarks: no window and no display needed.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/OffscreenRenderer.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlRenderer.h"

namespace lm::sdl {

class SdlOffscreenRenderer : public OffscreenRenderer {
public:
    SdlOffscreenRenderer();
    ~SdlOffscreenRenderer() override;
    SdlOffscreenRenderer(const SdlOffscreenRenderer&) = delete;
    SdlOffscreenRenderer& operator=(const SdlOffscreenRenderer&) = delete;

    // Loads the fonts. False with `error` naming the missing or broken font file.
    bool Init(std::string& error);

    bool WritePng(const DrawList& list, int width, int height, const std::string& path,
                  std::string& error) override;
    FontMetrics* Metrics() override { return metrics.get(); }

    // Draws `list` into the surface and returns it (owned here, valid until the next call); null with
    // `error` set when the surface could not be made.
    SDL_Surface* Render(const DrawList& list, int width, int height, std::string& error);

    // On (the default), each picture is drawn over the last one where the frame changed; off, whole.
    void SetRetained(bool on);
    // Pixel rectangles the last Render redrew: the whole picture, parts of it, or none.
    const std::vector<SDL_Rect>& Redrawn() const;

    static constexpr int kMaxSide = 8192;

private:
    void Release();
    SdlFonts fonts;
    std::unique_ptr<SdlFontMetrics> metrics;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* software = nullptr;
    std::unique_ptr<SdlRenderer> drawer;
    bool imageStarted = false;
    bool retained = true;
    std::vector<SDL_Rect> nothingRedrawn;
};

}  // namespace lm::sdl
