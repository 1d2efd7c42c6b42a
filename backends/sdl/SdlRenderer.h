#pragma once
// Turns a frame's draw list into pixels with one SDL renderer: shapes as feathered triangles
// (SDL_RenderGeometry), pictures as textured geometry, text as cached SDL_ttf runs. Everything is drawn
// at the target's own pixel size, so text and edges stay sharp however large the window is.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "backends/sdl/CanvasView.h"
#include "backends/sdl/DamageTracker.h"
#include "backends/sdl/PictureCache.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/TextCache.h"
#include "backends/sdl/TextureCache.h"
#include "backends/sdl/TriangleBatch.h"
#include "platform/DrawList.h"

namespace lm::sdl {

class SdlRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts);

    // Clears the target (bars in the letter-box colour) and draws `list` scaled into the canvas area
    // of a `pixelWidth` x `pixelHeight` target. Does not present.
    void Render(const DrawList& list, int pixelWidth, int pixelHeight);
    // With a target that keeps its pixels between frames (a software surface), only what changed since
    // the last frame is redrawn. Off by default: a GPU's back buffer is undefined after presenting.
    void SetRetained(bool on);
    // The target's pixels were lost or overwritten: the next frame is drawn whole.
    void Invalidate() { damage.Invalidate(); }
    // The surface SDL's software renderer draws into, when it is one: pictures are then kept as pixels
    // and blended onto it by our own code, several times faster than SDL's blitter. Set before the
    // first frame; the surface may be replaced later (a resized window) by calling again.
    void SetSoftwareTarget(SDL_Surface* surface);
    // Pixel rectangles the last frame redrew: the whole picture, parts of it, or none when nothing changed.
    const std::vector<SDL_Rect>& Redrawn() const { return redrawn; }
    const CanvasView& View() const { return view; }
    size_t CachedTexts() const { return texts.Size(); }

private:
    // The bars and the whole canvas.
    void RenderWhole(const DrawList& list);
    // The canvas inside `area` only, from its background up.
    void RenderArea(const DrawList& list, const SDL_Rect& area, const std::vector<SDL_Rect>& bounds);
    void FillBackground(const DrawList& list, const SDL_Rect& area);
    void DrawCommand(const DrawCmd& cmd);
    // Looks every picture up so a file changed on disk is noticed though its pixels are kept.
    void PollPictures(const DrawList& list);
    void DrawShape(const DrawCmd& cmd);
    void DrawRing(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Color color, Color color2);
    void DrawShadow(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Vec2 size, bool hiddenCore);
    // The shadow of a rectangle or ellipse as geometry, `shifted` mapping local space to pixels.
    void EmitShadow(const DrawCmd& cmd, const Affine& shifted, float pixelScale, Vec2 size, bool hiddenCore,
                    SDL_Color solid, SDL_Color clear);
    // A small plain shape drawn once into a texture and copied from there; false when it does not
    // qualify or no texture could be made.
    bool DrawCachedShape(const DrawCmd& cmd, const Affine& toPixels, float pixelScale);
    // The shape alone (no shadow, full strength) at pixel scale `sx` x `sy`, centred in a cached picture
    // of `width` x `height`; null when no texture could be made.
    const CachedPicture* ShapePicture(const DrawCmd& cmd, float sx, float sy, int width, int height);
    // A cache picture just drawn into `texture` (still the render target), as the cache keeps it: its
    // pixels for a software target (the caller then destroys the texture), else the texture itself.
    CachedPicture KeepPicture(SDL_Texture* texture, int width, int height);
    // A large upright rectangle of one colour or a vertical gradient, rounded or not: its ends and
    // edges copied from a small cached copy of the shape, its inside filled. False when it does not
    // qualify.
    bool DrawSlicedShape(const DrawCmd& cmd, const Affine& toPixels);
    // Fills `insideFills` in the shape's colour, by rows where it has a vertical gradient.
    void FillInside(const DrawCmd& cmd, const Affine& toPixels);
    // Fills `insideFills` with the see-through colour `c`; false when no tile could be made.
    bool FillSeeThrough(Color c);
    // The same drawn once into a texture and copied; false when no texture could be made.
    bool DrawCachedShadow(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Vec2 size,
                          bool hiddenCore, bool upright);
    // A new cache picture made the render target and cleared to `clear`'s colour at no alpha, drawn
    // into without blending and clipped to itself; the target it replaced goes to `previous`. Null
    // when none could be made.
    SDL_Texture* BeginCachePicture(int width, int height, SDL_Color clear, SDL_Texture*& previous);
    // Back to the `previous` target and the clip before, blending again.
    void EndCachePicture(SDL_Texture* previous);
    // The inside of the opaque convex outline `points` (pixels) by rectangle fills, then its feathered
    // edge; false when the shape is too small for that. Colours vary by row at most.
    bool FillOpaque(GradientDir gradient, Color color, Color color2, const Affine& toPixels, Vec2 size,
                    const std::vector<Vec2>& points, const std::vector<SDL_Color>& pointColors);
    void DrawOutline(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Vec2 size);
    void DrawText(const DrawCmd& cmd);
    void PushClip(const Rect& canvasRect);
    void PopClip();
    void ApplyClip();

    // Outline of the command's shape (rectangle or ellipse) in local space at `grow` units larger on
    // every side, with `segments` points per corner or in all.
    std::vector<Vec2> Outline(const DrawCmd& cmd, Vec2 size, float grow, int segments) const;
    int SegmentsFor(const DrawCmd& cmd, Vec2 size, float pixelScale, float grow) const;

    // Pixels `from` of a texture onto the pixels `to` (same size), faded by `alpha`. Exact whatever the
    // clip: a clipped copy keeps its pixels where a clipped stretched copy would be resampled.
    void CopyPixels(const CachedPicture& picture, const SDL_Rect& from, const SDL_Rect& to, float alpha);
    void CopyPixels(const PixelPicture* pixels, SDL_Texture* texture, const SDL_Rect& from,
                    const SDL_Rect& to, float alpha);
    // A textured quad, drawn so that an upright one is copied as a rectangle.
    void CopyQuad(SDL_Texture* texture, const Vec2 corners[4], SDL_Color color, Vec2 uvFrom = {0, 0},
                  Vec2 uvTo = {1, 1});
    // Draws what is batched when the next geometry needs a different texture.
    void UseTexture(SDL_Texture* texture);
    void Flush();

    SDL_Renderer* renderer;
    SdlFonts& fonts;
    SdlFontMetrics metrics;
    PictureCache pictures;
    TextCache texts;
    // Bounds that hold one screen's shadows (a full-screen one alone is 8 MB) and small shapes: larger
    // ones mostly keep pictures of screens already left, at the cost of the memory budget.
    TextureCache shadows{size_t{8} << 20};
    TextureCache shapes{size_t{4} << 20};
    bool drawingIntoCache = false;
    TriangleBatch batch;
    SDL_Texture* batchTexture = nullptr;
    CanvasView view;
    std::vector<SDL_Rect> clips;  // pixel rectangles; the first is the canvas area (or the area redrawn)
    uint64_t frame = 0;
    bool retained = false;
    SDL_Surface* softwareTarget = nullptr;
    DamageTracker damage;
    uint64_t pictureGeneration = 0;
    std::vector<SDL_Rect> redrawn;

    // Reused between commands.
    std::vector<Vec2> localPoints, pixelPoints, uvs, rowA, rowB;
    std::vector<SDL_Color> colors, colorsA, colorsB;
    std::vector<SDL_Rect> spans, merged, insideFills;
};

}  // namespace lm::sdl
