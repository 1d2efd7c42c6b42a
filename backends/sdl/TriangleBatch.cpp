#include "backends/sdl/TriangleBatch.h"

#include <algorithm>
#include <cmath>

namespace lm::sdl {

namespace {

constexpr float kFeather = 0.5f;  // half the rim width, in pixels

Uint8 ToByte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255));
}

SDL_Color Transparent(SDL_Color c) {
    return {c.r, c.g, c.b, 0};
}

Vec2 Normalised(Vec2 v) {
    const float len = v.Length();
    return len > 1e-6f ? v * (1 / len) : Vec2{};
}

}  // namespace

SDL_Color ToSdlColor(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

int TriangleBatch::Add(Vec2 p, SDL_Color c, Vec2 uv) {
    vertices.push_back({{p.x, p.y}, c, {uv.x, uv.y}});
    return int(vertices.size()) - 1;
}

bool TriangleBatch::PrepareOutline(const std::vector<Vec2>& points, const std::vector<SDL_Color>& colors,
                                   const std::vector<Vec2>* uvs, float maxEdge) {
    scratchPoints.clear();
    scratchColors.clear();
    scratchUvs.clear();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        if (!scratchPoints.empty() && (points[i] - scratchPoints.back()).Length() < 0.01f) continue;
        scratchPoints.push_back(points[i]);
        scratchColors.push_back(colors[i]);
        scratchUvs.push_back(uvs ? (*uvs)[i] : Vec2{});
        // A long slanted edge makes triangles with huge bounding boxes, which the software
        // rasteriser scans pixel by pixel: cut it into short pieces.
        const Vec2 next = points[(i + 1) % n];
        const Vec2 d = next - points[i];
        const float len = d.Length();
        if (maxEdge > 0 && len > maxEdge && std::fabs(d.x) > 2 && std::fabs(d.y) > 2) {
            const int pieces = int(std::ceil(len / maxEdge));
            for (int k = 1; k < pieces; ++k) {
                scratchPoints.push_back(points[i] + d * (float(k) / pieces));
                scratchColors.push_back(colors[i]);
                scratchUvs.push_back(uvs ? (*uvs)[i] : Vec2{});
            }
        }
    }
    while (scratchPoints.size() > 1 && (scratchPoints.front() - scratchPoints.back()).Length() < 0.01f) {
        scratchPoints.pop_back();
        scratchColors.pop_back();
        scratchUvs.pop_back();
    }
    return scratchPoints.size() >= 3;
}

float TriangleBatch::ComputeNormals() {
    const size_t n = scratchPoints.size();
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = scratchPoints[i], b = scratchPoints[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // Outward normal of each point: the mean of its two edges' normals, lengthened at sharp corners.
    const float side = area > 0 ? 1.f : -1.f;
    scratchNormals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 prev = scratchPoints[(i + n - 1) % n], cur = scratchPoints[i],
                   next = scratchPoints[(i + 1) % n];
        const Vec2 e0 = Normalised(cur - prev), e1 = Normalised(next - cur);
        const Vec2 n0{e0.y * side, -e0.x * side}, n1{e1.y * side, -e1.x * side};
        Vec2 m = (n0 + n1) * 0.5f;
        const float len2 = m.x * m.x + m.y * m.y;
        if (len2 > 1e-6f) m = m * std::min(1.f / len2, 4.f);
        scratchNormals[i] = m;
    }
    return area;
}

void TriangleBatch::AddConvexIndices(int base, int stride) {
    const int n = int(scratchPoints.size());
    int top = 0;
    for (int i = 1; i < n; ++i) {
        if (scratchPoints[i].y < scratchPoints[top].y) top = i;
    }
    int forward = top, backward = top;  // the two chains walking down either side
    for (int step = 0; step < n - 1; ++step) {
        const int nextF = (forward + 1) % n, nextB = (backward + n - 1) % n;
        const bool takeForward = scratchPoints[nextF].y <= scratchPoints[nextB].y;
        const int v = takeForward ? nextF : nextB;
        if (step > 0) {
            // One winding for every triangle: SDL's software rasteriser fills some triangles of the
            // other winding outside their edges.
            const Vec2 a = scratchPoints[forward], b = scratchPoints[backward], c = scratchPoints[v];
            const bool clockwise = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) > 0;
            const int i0 = base + stride * forward, i1 = base + stride * backward, i2 = base + stride * v;
            indices.insert(indices.end(), clockwise ? std::initializer_list<int>{i0, i1, i2}
                                                    : std::initializer_list<int>{i0, i2, i1});
        }
        (takeForward ? forward : backward) = v;
    }
}

void TriangleBatch::FillPolygon(const std::vector<Vec2>& points, const std::vector<SDL_Color>& colors,
                                const std::vector<Vec2>* uvs, bool feather, bool star) {
    if (!PrepareOutline(points, colors, uvs, 0)) return;
    const size_t n = scratchPoints.size();
    const int base = int(vertices.size());
    const size_t firstIndex = indices.size();
    if (!feather) {
        for (size_t i = 0; i < n; ++i)
            Add(scratchPoints[i], scratchColors[i], scratchUvs[i]);
        if (star) {
            for (size_t i = 1; i + 1 < n; ++i)
                indices.insert(indices.end(), {base, base + int(i), base + int(i) + 1});
        } else {
            AddConvexIndices(base, 1);
        }
        if (uvs) SplitLargeTriangles(firstIndex);
        Unshare(firstIndex);
        return;
    }
    if (std::fabs(ComputeNormals()) < 1e-4f) return;
    // Inner points (full colour) then outer points (transparent), interleaved.
    for (size_t i = 0; i < n; ++i) {
        Add(scratchPoints[i] - scratchNormals[i] * kFeather, scratchColors[i], scratchUvs[i]);
        Add(scratchPoints[i] + scratchNormals[i] * kFeather, Transparent(scratchColors[i]), scratchUvs[i]);
    }
    if (star) {
        for (size_t i = 1; i + 1 < n; ++i) {
            indices.insert(indices.end(), {base, base + 2 * int(i), base + 2 * int(i) + 2});
        }
    } else {
        AddConvexIndices(base, 2);
    }
    for (size_t i = 0; i < n; ++i) {
        const int in0 = base + 2 * int(i), out0 = in0 + 1;
        const int in1 = base + 2 * int((i + 1) % n), out1 = in1 + 1;
        indices.insert(indices.end(), {in0, out0, out1, in0, out1, in1});
    }
    if (uvs) SplitLargeTriangles(firstIndex);
    Unshare(firstIndex);
}

void TriangleBatch::FillRim(const std::vector<Vec2>& points, const std::vector<SDL_Color>& colors) {
    if (!PrepareOutline(points, colors, nullptr, 24) || std::fabs(ComputeNormals()) < 1e-4f) return;
    const size_t n = scratchPoints.size();
    const int base = int(vertices.size());
    const size_t firstIndex = indices.size();
    // Full colour from two pixels inside the outline (well over where the rows of the inside end, as
    // SDL's software rasteriser snaps thin triangles to whole pixels) out to half a pixel inside, then
    // fading to nothing half a pixel outside.
    for (size_t i = 0; i < n; ++i) {
        Add(scratchPoints[i] - scratchNormals[i] * 2.f, scratchColors[i]);
        Add(scratchPoints[i] - scratchNormals[i] * kFeather, scratchColors[i]);
        Add(scratchPoints[i] + scratchNormals[i] * kFeather, Transparent(scratchColors[i]));
    }
    for (size_t i = 0; i < n; ++i) {
        const int p = base + 3 * int(i), q = base + 3 * int((i + 1) % n);
        indices.insert(indices.end(),
                       {p, p + 1, q + 1, p, q + 1, q, p + 1, p + 2, q + 2, p + 1, q + 2, q + 1});
    }
    Unshare(firstIndex);
}

void TriangleBatch::Unshare(size_t first) {
    for (size_t k = first; k < indices.size(); ++k) {
        const SDL_Vertex copy = vertices[indices[k]];
        vertices.push_back(copy);
        indices[k] = int(vertices.size()) - 1;
    }
}

void TriangleBatch::SplitLargeTriangles(size_t first) {
    std::vector<int> added(indices.begin() + long(first), indices.end());
    indices.resize(first);
    for (size_t t = 0; t + 2 < added.size(); t += 3)
        AddSplit(added[t], added[t + 1], added[t + 2], 0);
}

void TriangleBatch::AddSplit(int i0, int i1, int i2, int depth) {
    const SDL_FPoint a = vertices[i0].position, b = vertices[i1].position, c = vertices[i2].position;
    const float w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    const float h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    if ((w <= kMaxTexturedExtent && h <= kMaxTexturedExtent) || depth > 12) {
        indices.insert(indices.end(), {i0, i1, i2});
        return;
    }
    // Halve the longest edge; the new point takes the mean of its ends' colour and texture place.
    auto len2 = [&](int p, int q) {
        const float dx = vertices[p].position.x - vertices[q].position.x;
        const float dy = vertices[p].position.y - vertices[q].position.y;
        return dx * dx + dy * dy;
    };
    int p = i0, q = i1, r = i2;
    if (len2(i1, i2) >= len2(p, q) && len2(i1, i2) >= len2(i2, i0)) {
        p = i1, q = i2, r = i0;
    } else if (len2(i2, i0) >= len2(p, q)) {
        p = i2, q = i0, r = i1;
    }
    const SDL_Vertex vp = vertices[p], vq = vertices[q];
    SDL_Vertex mid;
    mid.position = {(vp.position.x + vq.position.x) / 2, (vp.position.y + vq.position.y) / 2};
    mid.tex_coord = {(vp.tex_coord.x + vq.tex_coord.x) / 2, (vp.tex_coord.y + vq.tex_coord.y) / 2};
    mid.color = {Uint8((vp.color.r + vq.color.r) / 2), Uint8((vp.color.g + vq.color.g) / 2),
                 Uint8((vp.color.b + vq.color.b) / 2), Uint8((vp.color.a + vq.color.a) / 2)};
    vertices.push_back(mid);
    const int m = int(vertices.size()) - 1;
    AddSplit(p, m, r, depth + 1);
    AddSplit(m, q, r, depth + 1);
}

void TriangleBatch::FillBand(const std::vector<Vec2>& a, const std::vector<Vec2>& b,
                             const std::vector<SDL_Color>& colorsA, const std::vector<SDL_Color>& colorsB,
                             bool closed, bool featherA, bool featherB) {
    const size_t n = std::min(a.size(), b.size());
    if (n < 2) return;
    const int base = int(vertices.size());
    const size_t firstIndex = indices.size();
    // Per pair: the two band edges (pulled in by the feather) and, when feathered, their transparent rims.
    for (size_t i = 0; i < n; ++i) {
        const Vec2 across = b[i] - a[i];
        const float width = across.Length();
        const Vec2 d = Normalised(across);  // from a towards b
        const float inset = std::min(kFeather, width / 2);
        const Vec2 aIn = featherA ? a[i] + d * inset : a[i];
        const Vec2 bIn = featherB ? b[i] - d * inset : b[i];
        Add(aIn, colorsA[i]);
        Add(bIn, colorsB[i]);
        Add(a[i] - d * kFeather, Transparent(colorsA[i]));
        Add(b[i] + d * kFeather, Transparent(colorsB[i]));
    }
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const int p = base + 4 * int(i), q = base + 4 * int((i + 1) % n);
        indices.insert(indices.end(), {p, p + 1, q + 1, p, q + 1, q});
        if (featherA) indices.insert(indices.end(), {p + 2, p, q, p + 2, q, q + 2});
        if (featherB) indices.insert(indices.end(), {p + 1, p + 3, q + 3, p + 1, q + 3, q + 1});
    }
    Unshare(firstIndex);
}

void TriangleBatch::TexturedQuad(const Vec2 corners[4], SDL_Color color, Vec2 uvFrom, Vec2 uvTo) {
    const int base = int(vertices.size());
    const size_t firstIndex = indices.size();
    Add(corners[0], color, uvFrom);
    Add(corners[1], color, {uvTo.x, uvFrom.y});
    Add(corners[2], color, uvTo);
    Add(corners[3], color, {uvFrom.x, uvTo.y});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // An upright quad in this order is copied as a rectangle by SDL's software renderer; a turned one
    // goes through the triangle path and must stay small.
    const bool upright = corners[0].y == corners[1].y && corners[1].x == corners[2].x;
    if (!upright) {
        SplitLargeTriangles(firstIndex);
        Unshare(firstIndex);
    }
}

bool TriangleBatch::Touches(size_t firstIndex, const SDL_Rect& area) const {
    float x0 = vertices[indices[firstIndex]].position.x, x1 = x0;
    float y0 = vertices[indices[firstIndex]].position.y, y1 = y0;
    for (size_t k = firstIndex + 1; k < firstIndex + 3; ++k) {
        const SDL_FPoint p = vertices[indices[k]].position;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // A pixel of slack: the rasteriser samples pixel centres.
    return x1 >= float(area.x) - 1 && x0 <= float(area.x + area.w) + 1 && y1 >= float(area.y) - 1 &&
           y0 <= float(area.y + area.h) + 1;
}

void TriangleBatch::Flush(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& clip) {
    if (!indices.empty()) {
        // Triangles wholly outside the clip are left out here: SDL would still set each one up, and a
        // small redrawn area crosses few of a large shape's triangles. They go by twos, as SDL pairs
        // them to spot rectangles, so what is kept is paired as it would be in a whole frame.
        kept.clear();
        for (size_t t = 0; t + 2 < indices.size(); t += 6) {
            const bool pair = t + 5 < indices.size();
            if (Touches(t, clip) || (pair && Touches(t + 3, clip))) {
                kept.insert(kept.end(), indices.begin() + long(t),
                            indices.begin() + long(pair ? t + 6 : t + 3));
            }
        }
        if (!kept.empty()) {
            SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), kept.data(),
                               int(kept.size()));
        }
    }
    Clear();
}

}  // namespace lm::sdl
