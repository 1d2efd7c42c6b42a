/*
 * Renders draw lists into a memory surface and can save the result as a PNG. WritePng goes through
 * Render, which loads the fonts on first use. The surface, its software renderer and the drawer
 * are built and released as one set, replaced when the requested size changes. Keeping the set
 * between pictures of equal size is what lets the drawer repaint only the changed parts.
 */
#include "backends/sdl/SdlOffscreenRenderer.h"

#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace lm::sdl {

SdlOffscreenRenderer::SdlOffscreenRenderer() {
    imageStarted = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
}

SdlOffscreenRenderer::~SdlOffscreenRenderer() {
    Release();
    if (imageStarted) IMG_Quit();
}

bool SdlOffscreenRenderer::Init(std::string& error) {
    if (!fonts.Loaded() && !fonts.Load(error)) return false;
    // An existing metrics object is kept on a repeated call, so pointers handed out by Metrics()
    // stay valid.
    if (!metrics) metrics = std::make_unique<SdlFontMetrics>(fonts);
    return true;
}

void SdlOffscreenRenderer::Release() {
    drawer.reset();  // its textures belong to the software renderer
    // The renderer draws into the surface, so it goes first. Both pointers are then cleared,
    // because Release also runs after a failed setup and from the destructor.
    if (software) SDL_DestroyRenderer(software);
    if (surface) SDL_FreeSurface(surface);
    software = nullptr;
    surface = nullptr;
}

SDL_Surface* SdlOffscreenRenderer::Render(const DrawList& list, int width, int height, std::string& error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return nullptr;
    }
    if (!fonts.Loaded() && !Init(error)) return nullptr;
    if (!surface || surface->w != width || surface->h != height) {
        Release();
        // Without an alpha channel, like a window's surface: SDL blends pictures onto such a target
        // about three times faster than onto one that keeps alpha.
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        software = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!software) {
            error = std::string("off-screen surface could not be made: ") + SDL_GetError();
            // The surface may exist even though its renderer failed, so it is freed here, after
            // the SDL error text has been copied.
            Release();
            return nullptr;
        }
        drawer = std::make_unique<SdlRenderer>(software, fonts);
        drawer->SetSoftwareTarget(surface);
        // Each new drawer needs the stored setting, since SetRetained may have been called before
        // it existed.
        drawer->SetRetained(retained);
    }
    drawer->Render(list, width, height);
    // SDL may still hold queued drawing, which must reach the surface before its pixels are read.
    SDL_RenderFlush(software);
    return surface;
}

void SdlOffscreenRenderer::SetRetained(bool on) {
    retained = on;
    if (drawer) drawer->SetRetained(on);
}

const std::vector<SDL_Rect>& SdlOffscreenRenderer::Redrawn() const {
    // Without a drawer an empty member is returned, so the reference never points at a temporary.
    return drawer ? drawer->Redrawn() : nothingRedrawn;
}

bool SdlOffscreenRenderer::WritePng(const DrawList& list, int width, int height, const std::string& path,
                                    std::string& error) {
    SDL_Surface* picture = Render(list, width, height, error);
    if (!picture) return false;
    // Written beside the target and renamed over it, so a failed write leaves no half picture.
    const std::string partial = path + ".part";
    if (IMG_SavePNG(picture, partial.c_str()) != 0) {
        error = "could not write " + path + ": " + IMG_GetError();
        std::remove(partial.c_str());
        return false;
    }
    std::error_code ec;
    // The error_code form reports a failed rename as a value instead of throwing, so the partial
    // file can be removed.
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = "could not write " + path + ": " + ec.message();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace lm::sdl
