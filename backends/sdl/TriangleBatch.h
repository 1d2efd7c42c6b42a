#pragma once
// Triangles in pixel space waiting for one SDL_RenderGeometry call. Filled polygons get a one-pixel
// feathered rim, so edges look smooth without multisampling.
#include <SDL.h>

#include <vector>

#include "platform/Math.h"

namespace lm::sdl {

SDL_Color ToSdlColor(Color c);

class TriangleBatch {
public:
    // A convex polygon with a colour and a texture coordinate per point (`uvs` may be null). `feather`
    // adds the soft rim; `star`: the polygon may be concave but is star-shaped around its first point.
    void FillPolygon(const std::vector<Vec2>& points, const std::vector<SDL_Color>& colors,
                     const std::vector<Vec2>* uvs, bool feather, bool star = false);
    // The band between two rows of matching points (`a` outer, `b` inner, or the other way round);
    // `closed` joins the last pair to the first. `featherA` / `featherB` soften the row's free edge.
    void FillBand(const std::vector<Vec2>& a, const std::vector<Vec2>& b,
                  const std::vector<SDL_Color>& colorsA, const std::vector<SDL_Color>& colorsB, bool closed,
                  bool featherA, bool featherB);
    // Only the edge of a convex polygon: a band from two pixels inside the outline to its feathered rim,
    // for shapes whose inside is filled another way (InteriorSpans).
    void FillRim(const std::vector<Vec2>& points, const std::vector<SDL_Color>& colors);
    // An axis-free quad (four corners in order) with texture coordinates 0..1.
    void TexturedQuad(const Vec2 corners[4], SDL_Color color, Vec2 uvFrom = {0, 0}, Vec2 uvTo = {1, 1});
    // SDL's software renderer copies an upright quad as a rectangle when its two triangles start at an
    // even triangle of the draw call; after an odd count the batch must be drawn first.
    bool OddTriangleCount() const { return (indices.size() / 3) % 2 == 1; }

    bool Empty() const { return indices.empty(); }
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Draws the triangles that reach into `clip` and empties the batch.
    void Flush(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& clip);

    size_t VertexCount() const { return vertices.size(); }

    // SDL's software rasteriser misbehaves on big textured triangles; larger ones are split.
    static constexpr float kMaxTexturedExtent = 256;

private:
    int Add(Vec2 p, SDL_Color c, Vec2 uv = {});
    // Whether the triangle at index `firstIndex` can touch a pixel of `area`.
    bool Touches(size_t firstIndex, const SDL_Rect& area) const;
    // Splits the textured triangles from index `first` on until none is wider or taller than the limit.
    void SplitLargeTriangles(size_t first);
    void AddSplit(int i0, int i1, int i2, int depth);
    // Gives every triangle from index `first` on its own copies of its points. SDL's software renderer
    // turns two triangles that share points and make up an upright rectangle into a rectangle fill, and
    // after an unrelated triangle it pairs the wrong two, filling the rectangle twice.
    void Unshare(size_t first);
    // Copies the outline into the scratch arrays without repeated points; false when nothing is left.
    // `maxEdge` > 0 also cuts slanted edges into pieces no longer than that.
    bool PrepareOutline(const std::vector<Vec2>& points, const std::vector<SDL_Color>& colors,
                        const std::vector<Vec2>* uvs, float maxEdge);
    // Outward normals of the scratch outline, lengthened at corners; returns the signed area.
    float ComputeNormals();
    // Triangles of the convex scratch outline whose points sit at base + stride * i: zigzag from the
    // top down, so every triangle spans few rows (the software rasteriser scans bounding boxes).
    void AddConvexIndices(int base, int stride);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<int> kept;
    std::vector<Vec2> scratchPoints, scratchNormals;
    std::vector<SDL_Color> scratchColors;
    std::vector<Vec2> scratchUvs;
};

}  // namespace lm::sdl
