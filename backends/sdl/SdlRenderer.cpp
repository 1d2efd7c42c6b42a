#include "backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/InteriorSpans.h"
#include "backends/sdl/ShapeGeometry.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Palette.h"

namespace lm::sdl {

namespace {

// Shown where a picture file is missing or broken: a quiet grey the eye passes over.
constexpr Color kPlaceholder = Color::Hex(0xCFC8DC);
// Flush long batches so one huge screen does not hold one huge vertex array.
constexpr size_t kMaxBatchVertices = 65536;

float PixelScale(const Affine& t) {
    return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}

// A button's state look, then the node's group opacity.
Color Shade(Color c, const DrawCmd& cmd) {
    if (cmd.disabled) {
        c = palette::DisabledTint(c);
    } else if (cmd.pressed) {
        c = palette::PressedTint(c);
    }
    return c.WithAlpha(c.a * cmd.opacity);
}

Color GradientAt(Color from, Color to, GradientDir dir, Vec2 p, Vec2 size) {
    if (dir == GradientDir::None) return from;
    const float t = dir == GradientDir::Vertical ? (size.y > 0 ? p.y / size.y + 0.5f : 0)
                                                 : (size.x > 0 ? p.x / size.x + 0.5f : 0);
    return Lerp(from, to, std::clamp(t, 0.f, 1.f));
}

void TransformAll(const Affine& t, const std::vector<Vec2>& in, std::vector<Vec2>& out) {
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = t.Apply(in[i]);
}

bool Upright(const Affine& t) {
    return std::fabs(t.b) < 1e-5f && std::fabs(t.c) < 1e-5f;
}

bool Masked(const DrawCmd& cmd) {
    return cmd.fillMethod != FillMethod::None && cmd.fillAmount < 1;
}

// An opaque plain rectangle over the whole canvas (a screen's background).
bool CoversCanvas(const DrawCmd& cmd) {
    if (cmd.type != DrawCmd::Type::Shape || cmd.shape != Shape::Rect || cmd.cornerRadius > 0 || Masked(cmd))
        return false;
    if (cmd.opacity < 0.999f || cmd.color.a < 0.999f || cmd.pressed || cmd.disabled) return false;
    if (cmd.gradient != GradientDir::None && cmd.color2.a < 0.999f) return false;
    if (!Upright(cmd.transform) || cmd.transform.a <= 0 || cmd.transform.d <= 0) return false;
    const Vec2 topLeft = cmd.transform.Apply(cmd.size * -0.5f),
               bottomRight = cmd.transform.Apply(cmd.size * 0.5f);
    return topLeft.x <= 0.5f && topLeft.y <= 0.5f && bottomRight.x >= Engine::kCanvasWidth - 0.5f &&
           bottomRight.y >= Engine::kCanvasHeight - 0.5f;
}

// A pixel length to the nearest quarter pixel, as cache keys name it.
float QuarterPixels(float pixels) {
    return std::round(pixels * 4) / 4;
}

Color FromSdlColor(SDL_Color c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts)
    : renderer(renderer), fonts(fonts), metrics(fonts), pictures(renderer), texts(renderer, fonts) {}

void SdlRenderer::SetSoftwareTarget(SDL_Surface* surface) {
    // Our blender writes 8-bit channels in ARGB order; any other surface is left to SDL's own copies.
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGB888 &&
        surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        surface = nullptr;
    if (surface != softwareTarget) damage.Invalidate();
    texts.SetKeepPixels(surface != nullptr);
    softwareTarget = surface;
}

void SdlRenderer::SetRetained(bool on) {
    retained = on;
    damage.Invalidate();
}

void SdlRenderer::Render(const DrawList& list, int pixelWidth, int pixelHeight) {
    view = CanvasView::Fit(pixelWidth, pixelHeight);
    ++frame;
    redrawn.clear();
    if (!retained) {
        RenderWhole(list);
        return;
    }
    PollPictures(list);
    if (pictures.Generation() != pictureGeneration) {
        pictureGeneration = pictures.Generation();
        damage.Invalidate();
    }
    damage.Update(list, view);
    if (damage.Whole()) {
        RenderWhole(list);
        return;
    }
    for (const SDL_Rect& area : damage.Rects())
        RenderArea(list, area, damage.Bounds());
    redrawn = damage.Rects();
    SDL_RenderSetClipRect(renderer, nullptr);
}

void SdlRenderer::RenderWhole(const DrawList& list) {
    redrawn.assign(1, SDL_Rect{0, 0, view.pixelWidth, view.pixelHeight});
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    const SDL_Rect canvas{view.Left(), view.Top(), view.Right() - view.Left(), view.Bottom() - view.Top()};
    const SDL_Rect bars[4] = {
        {0, 0, view.pixelWidth, canvas.y},
        {0, canvas.y + canvas.h, view.pixelWidth, view.pixelHeight - canvas.y - canvas.h},
        {0, canvas.y, canvas.x, canvas.h},
        {canvas.x + canvas.w, canvas.y, view.pixelWidth - canvas.x - canvas.w, canvas.h}};
    const SDL_Color barColour = ToSdlColor(palette::kLetterbox);
    SDL_SetRenderDrawColor(renderer, barColour.r, barColour.g, barColour.b, 255);
    SDL_RenderFillRects(renderer, bars, 4);
    FillBackground(list, canvas);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    clips.assign(1, canvas);
    ApplyClip();
    for (const DrawCmd& cmd : list.commands)
        DrawCommand(cmd);
    Flush();
    clips.clear();
    SDL_RenderSetClipRect(renderer, nullptr);
}

void SdlRenderer::RenderArea(const DrawList& list, const SDL_Rect& area,
                             const std::vector<SDL_Rect>& bounds) {
    SDL_RenderSetClipRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    FillBackground(list, area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    clips.assign(1, area);
    ApplyClip();
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCmd& cmd = list.commands[i];
        const bool clipCommand = cmd.type == DrawCmd::Type::ClipPush || cmd.type == DrawCmd::Type::ClipPop;
        if (!clipCommand && !SDL_HasIntersection(&bounds[i], &area)) continue;
        DrawCommand(cmd);
    }
    Flush();
    clips.clear();
}

void SdlRenderer::FillBackground(const DrawList& list, const SDL_Rect& area) {
    // Unless the screen's first shape covers the canvas, it lies on the sky's colour.
    if (!list.commands.empty() && CoversCanvas(list.commands.front())) return;
    const SDL_Color base = ToSdlColor(palette::kSkyTop);
    SDL_SetRenderDrawColor(renderer, base.r, base.g, base.b, 255);
    SDL_RenderFillRect(renderer, &area);
}

void SdlRenderer::DrawCommand(const DrawCmd& cmd) {
    // SDL pairs a draw call's triangles two by two to spot rectangles: each command starts on an even
    // triangle, so it is drawn the same whatever was batched before it (a redrawn area batches fewer).
    if (batch.OddTriangleCount()) Flush();
    switch (cmd.type) {
        case DrawCmd::Type::Shape:
        case DrawCmd::Type::Picture:
            DrawShape(cmd);
            break;
        case DrawCmd::Type::Text:
            DrawText(cmd);
            break;
        case DrawCmd::Type::ClipPush:
            PushClip(cmd.clip);
            break;
        case DrawCmd::Type::ClipPop:
            PopClip();
            break;
    }
    if (batch.VertexCount() > kMaxBatchVertices) Flush();
}

void SdlRenderer::PollPictures(const DrawList& list) {
    for (const DrawCmd& cmd : list.commands) {
        if (cmd.type == DrawCmd::Type::Picture && !cmd.picture.empty()) pictures.Get(cmd.picture, frame);
    }
}

// ---- Shapes and pictures -------------------------------------------------------------------------

int SdlRenderer::SegmentsFor(const DrawCmd& cmd, Vec2 size, float pixelScale, float grow) const {
    if (cmd.shape == Shape::Ellipse || cmd.shape == Shape::Ring) {
        return EllipseSegments((std::max(size.x, size.y) / 2 + std::max(grow, 0.f)) * pixelScale);
    }
    return CornerSegments((cmd.cornerRadius + std::max(grow, 0.f)) * pixelScale);
}

std::vector<Vec2> SdlRenderer::Outline(const DrawCmd& cmd, Vec2 size, float grow, int segments) const {
    if (cmd.shape == Shape::Ellipse || cmd.shape == Shape::Ring) {
        return EllipseOutline({std::max(size.x / 2 + grow, 0.f), std::max(size.y / 2 + grow, 0.f)}, segments);
    }
    return RoundedRectOutline(size + Vec2{2 * grow, 2 * grow}, std::max(cmd.cornerRadius + grow, 0.f),
                              segments);
}

void SdlRenderer::DrawShape(const DrawCmd& cmd) {
    if (clips.back().w <= 0 || clips.back().h <= 0) return;
    const Affine toPixels = view.CanvasToPixels() * cmd.transform;
    const float pixelScale = PixelScale(toPixels);
    if (pixelScale <= 0 || cmd.size.x <= 0 || cmd.size.y <= 0) return;
    const bool isPicture = cmd.type == DrawCmd::Type::Picture && !cmd.picture.empty();
    if (!isPicture && cmd.shape == Shape::None) return;
    if (Masked(cmd) && cmd.fillAmount <= 0) return;

    const Picture* picture = isPicture ? pictures.Get(cmd.picture, frame) : nullptr;
    Vec2 size = cmd.size;
    if (picture && cmd.preserveAspect && picture->height > 0) {
        const float aspect = float(picture->width) / float(picture->height);
        if (size.x / size.y > aspect) {
            size.x = size.y * aspect;
        } else {
            size.y = size.x / aspect;
        }
    }
    const Color color = isPicture && !picture ? kPlaceholder.WithAlpha(cmd.opacity) : Shade(cmd.color, cmd);
    const Color color2 = cmd.gradient == GradientDir::None || isPicture ? color : Shade(cmd.color2, cmd);

    // An opaque plain shape hides most of its own shadow and may fill its inside by rows.
    const bool opaque = !isPicture && color.a >= 0.999f && color2.a >= 0.999f;
    if (!Masked(cmd) && cmd.shadowSize > 0 && cmd.shadowColor.a > 0) {
        DrawShadow(cmd, toPixels, pixelScale, size, opaque && cmd.shape != Shape::Ring);
    }
    if (!isPicture && !drawingIntoCache && cmd.outlineWidth <= 0 && cmd.shadowSize <= 0 &&
        CoversCanvas(cmd)) {
        // A screen's background: every pixel of the canvas in its colour, with no rim at the canvas's
        // border to blend with what was there before.
        insideFills.assign(1, clips.front());
        FillInside(cmd, toPixels);
        return;
    }
    if (!isPicture && !drawingIntoCache &&
        (DrawCachedShape(cmd, toPixels, pixelScale) || DrawSlicedShape(cmd, toPixels)))
        return;
    if (cmd.shape == Shape::Ring && !isPicture) {
        DrawRing(cmd, toPixels, pixelScale, color, color2);
        return;
    }

    DrawCmd rectCmd;  // pictures without a shape of their own are rectangles
    const DrawCmd* geometry = &cmd;
    if (cmd.shape == Shape::Ring || cmd.shape == Shape::None) {
        rectCmd = cmd;
        rectCmd.shape = Shape::Rect;
        geometry = &rectCmd;
    }
    localPoints = Outline(*geometry, size, 0, SegmentsFor(*geometry, size, pixelScale, 0));
    if (Masked(cmd)) {
        localPoints =
            cmd.fillMethod == FillMethod::Radial
                ? RadialFill(localPoints, RadialSweep::For(cmd.fillAmount, cmd.fillOrigin, cmd.fillClockwise))
                : LinearFill(localPoints, size, cmd.fillMethod, cmd.fillAmount, cmd.fillOrigin);
    }
    colors.resize(localPoints.size());
    uvs.resize(localPoints.size());
    // Texture coordinates stay on the outer texels' centres: SDL's triangle copy reads the texel at
    // coordinate 1 itself, which lies past the picture's last row and column.
    const Vec2 texel =
        picture ? Vec2{0.5f / float(std::max(picture->width, 1)), 0.5f / float(std::max(picture->height, 1))}
                : Vec2{0, 0};
    for (size_t i = 0; i < localPoints.size(); ++i) {
        const Vec2 p = localPoints[i];
        colors[i] = ToSdlColor(GradientAt(color, color2, cmd.gradient, p, size));
        uvs[i] = {std::clamp(p.x / size.x + 0.5f, texel.x, 1 - texel.x),
                  std::clamp(p.y / size.y + 0.5f, texel.y, 1 - texel.y)};
    }
    TransformAll(toPixels, localPoints, pixelPoints);
    const bool radial = Masked(cmd) && cmd.fillMethod == FillMethod::Radial;
    const bool rowColours =
        cmd.gradient == GradientDir::None || (cmd.gradient == GradientDir::Vertical && Upright(toPixels));
    const bool solidOutline =
        !Masked(cmd) && cmd.outlineWidth * pixelScale >= 1.5f && cmd.outlineColor.a >= 0.999f;
    if (opaque && !radial && rowColours && solidOutline) {
        // An opaque outlined shape as two nested solid shapes, the outline's colour beneath: far fewer
        // triangles than a band with two feathered edges.
        const Color edge = Shade(cmd.outlineColor, cmd);
        colorsA.assign(pixelPoints.size(), ToSdlColor(edge));
        if (FillOpaque(GradientDir::None, edge, edge, toPixels, size, pixelPoints, colorsA)) {
            const float w = std::min(cmd.outlineWidth, std::min(size.x, size.y) / 2);
            localPoints = Outline(*geometry, size, -w, SegmentsFor(*geometry, size, pixelScale, 0));
            colors.resize(localPoints.size());
            for (size_t i = 0; i < localPoints.size(); ++i) {
                colors[i] = ToSdlColor(GradientAt(color, color2, cmd.gradient, localPoints[i], size));
            }
            TransformAll(toPixels, localPoints, pixelPoints);
            if (!FillOpaque(cmd.gradient, color, color2, toPixels, size, pixelPoints, colors)) {
                UseTexture(nullptr);
                batch.FillPolygon(pixelPoints, colors, nullptr, true);
            }
            return;
        }
    }
    if (!(opaque && !radial && rowColours &&
          FillOpaque(cmd.gradient, color, color2, toPixels, size, pixelPoints, colors))) {
        UseTexture(picture ? picture->texture : nullptr);
        batch.FillPolygon(pixelPoints, colors, picture ? &uvs : nullptr, true, radial);
    }
    if (isPicture && !picture) {
        // A thin darker frame, so a missing picture reads as a gap rather than as a grey button.
        DrawCmd frameCmd = *geometry;
        frameCmd.outlineWidth = std::max(2.f, 2 / pixelScale);
        frameCmd.outlineColor = Color::Hex(0xA8A0B8);
        frameCmd.pressed = frameCmd.disabled = false;
        DrawOutline(frameCmd, toPixels, pixelScale, size);
    }
    if (cmd.outlineWidth > 0 && cmd.outlineColor.a > 0) DrawOutline(*geometry, toPixels, pixelScale, size);
}

bool SdlRenderer::FillOpaque(GradientDir gradient, Color color, Color color2, const Affine& toPixels,
                             Vec2 size, const std::vector<Vec2>& points,
                             const std::vector<SDL_Color>& pointColors) {
    spans.clear();
    InteriorSpans(points, spans);
    if (spans.size() < 3) return false;
    Flush();  // what is batched lies beneath
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // Rows of one colour and one extent become one rectangle.
    merged.clear();
    SDL_Color current{0, 0, 0, 0};
    auto flushMerged = [&] {
        if (merged.empty()) return;
        SDL_SetRenderDrawColor(renderer, current.r, current.g, current.b, 255);
        SDL_RenderFillRects(renderer, merged.data(), int(merged.size()));
        merged.clear();
    };
    const bool uniform = gradient == GradientDir::None;
    // Rows outside the clip are left out here rather than by SDL: when only a small area of the frame
    // is redrawn, a full-height gradient would otherwise cost a call per band of colour.
    const SDL_Rect& clip = clips.back();
    for (SDL_Rect row : spans) {
        if (row.y < clip.y || row.y >= clip.y + clip.h) continue;
        const int x0 = std::max(row.x, clip.x), x1 = std::min(row.x + row.w, clip.x + clip.w);
        if (x1 <= x0) continue;
        row.x = x0;
        row.w = x1 - x0;
        SDL_Color c = ToSdlColor(color);
        if (!uniform) {
            const float localY = (float(row.y) + 0.5f - toPixels.ty) / toPixels.d;
            c = ToSdlColor(GradientAt(color, color2, gradient, {0, localY}, size));
        }
        const bool sameColour = !merged.empty() && c.r == current.r && c.g == current.g && c.b == current.b;
        if (!sameColour) {
            flushMerged();
            current = c;
        }
        if (!merged.empty()) {
            SDL_Rect& last = merged.back();
            if (last.x == row.x && last.w == row.w && last.y + last.h == row.y) {
                last.h += 1;
                continue;
            }
        }
        merged.push_back(row);
    }
    flushMerged();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    UseTexture(nullptr);
    batch.FillRim(points, pointColors);
    return true;
}

void SdlRenderer::DrawRing(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Color color,
                           Color color2) {
    const Vec2 outer = cmd.size * 0.5f;
    const Vec2 inner{std::max(outer.x - cmd.ringThickness, 0.f), std::max(outer.y - cmd.ringThickness, 0.f)};
    const int full = EllipseSegments(std::max(outer.x, outer.y) * pixelScale);
    const bool radial = Masked(cmd) && cmd.fillMethod == FillMethod::Radial;
    const RadialSweep sweep =
        radial ? RadialSweep::For(cmd.fillAmount, cmd.fillOrigin, cmd.fillClockwise) : RadialSweep{0, 360};
    const int count =
        radial ? std::max(2, int(std::ceil(full * std::fabs(sweep.sweepDegrees) / 360)) + 1) : full;

    rowA.resize(count);
    rowB.resize(count);
    colorsA.resize(count);
    colorsB.resize(count);
    for (int i = 0; i < count; ++i) {
        const float t = radial ? float(i) / float(count - 1) : float(i) / float(count);
        const float angle = sweep.AngleAt(t);
        const Vec2 o = EllipsePoint(outer, angle), n = EllipsePoint(inner, angle);
        colorsA[i] = ToSdlColor(GradientAt(color, color2, cmd.gradient, o, cmd.size));
        colorsB[i] = ToSdlColor(GradientAt(color, color2, cmd.gradient, n, cmd.size));
        rowA[i] = toPixels.Apply(o);
        rowB[i] = toPixels.Apply(n);
    }
    UseTexture(nullptr);
    if (Masked(cmd) && !radial) {
        // A ring cut by a straight fill: each segment is a small convex piece, clipped on its own.
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const float a0 = sweep.AngleAt(float(i) / count), a1 = sweep.AngleAt(float(j) / count);
            std::vector<Vec2> quad{EllipsePoint(outer, a0), EllipsePoint(outer, a1), EllipsePoint(inner, a1),
                                   EllipsePoint(inner, a0)};
            quad = LinearFill(quad, cmd.size, cmd.fillMethod, cmd.fillAmount, cmd.fillOrigin);
            if (quad.size() < 3) continue;
            colors.resize(quad.size());
            for (size_t k = 0; k < quad.size(); ++k) {
                colors[k] = ToSdlColor(GradientAt(color, color2, cmd.gradient, quad[k], cmd.size));
            }
            TransformAll(toPixels, quad, pixelPoints);
            batch.FillPolygon(pixelPoints, colors, nullptr, false);
        }
    } else {
        batch.FillBand(rowA, rowB, colorsA, colorsB, !radial, true, inner.x > 0 && inner.y > 0);
    }
    if (cmd.outlineWidth > 0 && cmd.outlineColor.a > 0) {
        const SDL_Color edge = ToSdlColor(Shade(cmd.outlineColor, cmd));
        const float w = std::min(cmd.outlineWidth, cmd.ringThickness / 2);
        for (const auto& [r0, r1] :
             {std::pair{outer, outer - Vec2{w, w}}, std::pair{inner + Vec2{w, w}, inner}}) {
            if (r1.x <= 0 || r1.y <= 0) continue;
            rowA.resize(full);
            rowB.resize(full);
            for (int i = 0; i < full; ++i) {
                const float angle = 360.f * i / full;
                rowA[i] = toPixels.Apply(EllipsePoint(r0, angle));
                rowB[i] = toPixels.Apply(EllipsePoint(r1, angle));
            }
            colorsA.assign(full, edge);
            colorsB.assign(full, edge);
            batch.FillBand(rowA, rowB, colorsA, colorsB, true, true, true);
        }
    }
}

void SdlRenderer::DrawShadow(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Vec2 size,
                             bool hiddenCore) {
    const Affine shifted = toPixels * Affine::Translate(cmd.shadowOffset);
    const float s = cmd.shadowSize;
    const Color shadow = cmd.shadowColor.WithAlpha(cmd.shadowColor.a * cmd.opacity);
    const SDL_Color solid = ToSdlColor(shadow), half = ToSdlColor(shadow.WithAlpha(shadow.a * 0.5f)),
                    clear = ToSdlColor(shadow.WithAlpha(0));
    UseTexture(nullptr);
    if (cmd.shape == Shape::Ring) {
        // A ring's shadow is a ring: soft on both edges, nothing under the hole.
        const Vec2 outer = size * 0.5f;
        const Vec2 inner{std::max(outer.x - cmd.ringThickness, 0.f),
                         std::max(outer.y - cmd.ringThickness, 0.f)};
        const int n = EllipseSegments((std::max(outer.x, outer.y) + s) * pixelScale);
        const Vec2 radii[4] = {outer + Vec2{s, s}, outer, inner,
                               Vec2{std::max(inner.x - s, 0.f), std::max(inner.y - s, 0.f)}};
        const SDL_Color tone[4] = {clear, half, half, clear};
        for (int band = 0; band < 3; ++band) {
            rowA.resize(n);
            rowB.resize(n);
            for (int i = 0; i < n; ++i) {
                rowA[i] = shifted.Apply(EllipsePoint(radii[band], 360.f * i / n));
                rowB[i] = shifted.Apply(EllipsePoint(radii[band + 1], 360.f * i / n));
            }
            colorsA.assign(n, tone[band]);
            colorsB.assign(n, tone[band + 1]);
            batch.FillBand(rowA, rowB, colorsA, colorsB, true, false, false);
        }
        return;
    }
    const bool upright = Upright(toPixels) && toPixels.a > 0 && toPixels.d > 0;
    const bool round = cmd.shape == Shape::Ellipse && size.x == size.y;
    if ((upright || round) && DrawCachedShadow(cmd, toPixels, pixelScale, size, hiddenCore, upright)) return;
    EmitShadow(cmd, shifted, pixelScale, size, hiddenCore, solid, clear);
}

void SdlRenderer::EmitShadow(const DrawCmd& cmd, const Affine& shifted, float pixelScale, Vec2 size,
                             bool hiddenCore, SDL_Color solid, SDL_Color clear) {
    // Falls off from full strength half a shadow inside the edge to nothing a whole shadow outside it.
    const float s = cmd.shadowSize;
    const int segments = SegmentsFor(cmd, size, pixelScale, s);
    const std::vector<Vec2> core = Outline(cmd, size, -s / 2, segments);
    if (hiddenCore) {
        // Beneath an opaque shape only a band of the shadow's core can show: as wide as the offset.
        const float depth = s / 2 + cmd.shadowOffset.Length() + 2 / pixelScale;
        TransformAll(shifted, core, rowA);
        TransformAll(shifted, Outline(cmd, size, -depth, segments), rowB);
        colorsA.assign(rowA.size(), solid);
        colorsB.assign(rowB.size(), solid);
        batch.FillBand(rowA, rowB, colorsA, colorsB, true, false, false);
    } else {
        TransformAll(shifted, core, pixelPoints);
        colors.assign(core.size(), solid);
        batch.FillPolygon(pixelPoints, colors, nullptr, false);
    }
    TransformAll(shifted, Outline(cmd, size, s, segments), rowA);
    TransformAll(shifted, core, rowB);
    colorsA.assign(rowA.size(), clear);
    colorsB.assign(rowB.size(), solid);
    batch.FillBand(rowA, rowB, colorsA, colorsB, true, false, false);
}

bool SdlRenderer::DrawCachedShape(const DrawCmd& cmd, const Affine& toPixels, float pixelScale) {
    if (Masked(cmd) || cmd.type != DrawCmd::Type::Shape) return false;
    const bool upright = Upright(toPixels) && toPixels.a > 0 && toPixels.d > 0;
    // A turned circle of one colour looks the same as an upright one.
    const bool round = cmd.shape != Shape::Rect && cmd.size.x == cmd.size.y &&
                       cmd.gradient == GradientDir::None &&
                       std::fabs(toPixels.ScaleX() - toPixels.ScaleY()) < 1e-3f;
    if (!upright && !round) return false;
    const float sx = upright ? toPixels.a : pixelScale, sy = upright ? toPixels.d : pixelScale;
    // Room for the feathered rim (half a pixel outside) and for centring on whole pixels.
    const int width = int(std::ceil(cmd.size.x * sx)) + 4;
    const int height = int(std::ceil(cmd.size.y * sy)) + 4;
    if (width < 8 || height < 8 || width > 256 || height > 256) return false;
    const CachedPicture* picture = ShapePicture(cmd, sx, sy, width, height);
    if (!picture) return false;
    const Vec2 centre = toPixels.Apply({0, 0});
    const int x = int(std::lround(centre.x - width / 2.f)), y = int(std::lround(centre.y - height / 2.f));
    CopyPixels(*picture, {0, 0, width, height}, {x, y, width, height}, cmd.opacity);
    return true;
}

const CachedPicture* SdlRenderer::ShapePicture(const DrawCmd& cmd, float sx, float sy, int width,
                                               int height) {
    DrawCmd plain = cmd;  // the shape alone, at full strength: opacity is applied when copying
    plain.opacity = 1;
    plain.shadowSize = 0;
    const SDL_Color fill = ToSdlColor(Shade(plain.color, plain)),
                    fill2 = ToSdlColor(Shade(plain.color2, plain));
    const SDL_Color edge = ToSdlColor(Shade(plain.outlineColor, plain));
    const bool outlined = cmd.outlineWidth > 0 && cmd.outlineColor.a > 0;
    // Drawn from what the key says (quarter pixels, whole colour steps), so one key is one picture
    // whichever of the nearly equal shapes came first.
    const float unit = std::min(sx, sy);
    plain.size = {QuarterPixels(cmd.size.x * sx) / sx, QuarterPixels(cmd.size.y * sy) / sy};
    plain.cornerRadius = QuarterPixels(cmd.cornerRadius * unit) / unit;
    plain.ringThickness = QuarterPixels(cmd.ringThickness * sx) / sx;
    plain.outlineWidth = QuarterPixels(cmd.outlineWidth * sx) / sx;
    plain.pressed = plain.disabled = false;  // already in the colours below
    plain.color = FromSdlColor(fill);
    plain.color2 = FromSdlColor(fill2);
    plain.outlineColor = FromSdlColor(edge);
    auto rgba = [](SDL_Color c) { return (uint32_t(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a; };
    const std::string key = Log::Join(
        int(cmd.shape), '/', std::lround(cmd.size.x * sx * 4), 'x', std::lround(cmd.size.y * sy * 4), '/',
        std::lround(cmd.cornerRadius * std::min(sx, sy) * 4), '/', std::lround(cmd.ringThickness * sx * 4),
        '/', int(cmd.gradient), '/', rgba(fill), '/', cmd.gradient == GradientDir::None ? 0 : rgba(fill2),
        '/', outlined ? std::lround(cmd.outlineWidth * sx * 4) : 0, '/', outlined ? rgba(edge) : 0, '/',
        width, 'x', height);
    if (const CachedPicture* found = shapes.Find(key)) return found;
    // Cleared to the outer colour made transparent, so the feathered rim blends towards that colour and
    // not towards black.
    SDL_Texture* previous = nullptr;
    SDL_Texture* texture = BeginCachePicture(width, height, outlined ? edge : fill, previous);
    if (!texture) return nullptr;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Drawn through the ordinary path with the texture as the whole picture.
    const CanvasView savedView = view;
    std::vector<SDL_Rect> savedClips;
    savedClips.swap(clips);
    view = CanvasView{};
    view.pixelWidth = width;
    view.pixelHeight = height;
    clips.assign(1, SDL_Rect{0, 0, width, height});
    plain.transform = {sx, 0, 0, sy, width / 2.f, height / 2.f};
    drawingIntoCache = true;
    DrawShape(plain);
    Flush();
    drawingIntoCache = false;
    view = savedView;
    clips.swap(savedClips);
    CachedPicture made = KeepPicture(texture, width, height);
    EndCachePicture(previous);
    if (made.pixels) SDL_DestroyTexture(texture);
    return shapes.Add(key, std::move(made));
}

CachedPicture SdlRenderer::KeepPicture(SDL_Texture* texture, int width, int height) {
    CachedPicture made;
    // A software target blends pictures itself: it keeps the pixels (read while the picture is still
    // the render target) and the texture goes.
    if (softwareTarget) made.pixels = PixelPicture::FromTarget(renderer, width, height);
    if (!made.pixels) made.texture = texture;
    return made;
}

bool SdlRenderer::DrawSlicedShape(const DrawCmd& cmd, const Affine& toPixels) {
    if (Masked(cmd) || cmd.type != DrawCmd::Type::Shape || cmd.shape != Shape::Rect ||
        cmd.gradient == GradientDir::Horizontal || !Upright(toPixels) || toPixels.a <= 0 || toPixels.d <= 0)
        return false;
    const bool vertical = cmd.gradient == GradientDir::Vertical;
    const float sx = toPixels.a, sy = toPixels.d, unit = std::min(sx, sy);
    const float w = cmd.size.x * sx, h = cmd.size.y * sy;
    const float radius = std::min(cmd.cornerRadius, std::min(cmd.size.x, cmd.size.y) / 2) * unit;
    const bool outlined = cmd.outlineWidth > 0 && cmd.outlineColor.a > 0;
    const float edge = outlined ? std::min(cmd.outlineWidth, std::min(cmd.size.x, cmd.size.y) / 2) * unit : 0;
    // An end reaches past the rounding and the outline; an edge band past the outline only.
    const int reach = int(std::ceil(std::max(radius, edge))) + 3;
    const int depth = int(std::ceil(edge)) + 2;
    const int wide = int(std::lround(w)), high = int(std::lround(h));
    if (reach > 96) return false;
    // Along an axis long enough the two ends are kept and the stretch between them repeated; a
    // vertical gradient changes all the way down, so its small copy keeps the whole height.
    constexpr int kStretch = 32;
    const bool acrossX = wide >= 2 * reach + 2, acrossY = !vertical && high >= 2 * reach + 2;
    if (!acrossX && !acrossY) return false;
    const int picW = (acrossX ? 2 * reach + kStretch : wide) + 4;
    const int picH = (acrossY ? 2 * reach + kStretch : high) + 4;
    if (picW > 2048 || picH > 2048 || picW * picH > 256 * 1024) return false;

    // The small copy of the shape, drawn once and cached. Every piece is copied one to one, so a
    // piece cut by a clip keeps its pixels (SDL cuts a stretched copy by rescaling it).
    DrawCmd small = cmd;
    small.size = {float(picW - 4) / sx, float(picH - 4) / sy};
    const CachedPicture* picture = ShapePicture(small, sx, sy, picW, picH);
    if (!picture) return false;

    const Vec2 centre = toPixels.Apply({0, 0});
    const int left = int(std::lround(centre.x - w / 2)), top = int(std::lround(centre.y - h / 2));
    const int right = left + wide, bottom = top + high;
    // One axis in pieces: the ends copied as they are, the middle repeating the stretch.
    struct Band {
        int from, to;  // pixels of the picture
        int at, end;   // pixels of the target
        bool middle;
    };
    auto bands = [&](bool across, int pic, int lo, int hi) {
        std::vector<Band> out;
        const int k = reach + 2;
        if (!across) {
            out.push_back({0, pic, lo - 2, hi + 2, false});
        } else {
            out.push_back({0, k, lo - 2, lo + reach, false});
            out.push_back({k, k + kStretch, lo + reach, hi - reach, true});
            out.push_back({k + kStretch, pic, hi - reach, hi + 2, false});
        }
        return out;
    };
    const std::vector<Band> columns = bands(acrossX, picW, left, right),
                            rows = bands(acrossY, picH, top, bottom);
    // Target pixels [x0,x1) x [y0,y1) from the picture starting at (u, v), the middle bands repeated.
    auto copy = [&](const Band& bx, const Band& by, int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1;) {
            const int v = by.middle ? by.from : by.from + (y - by.at);
            const int yEnd = by.middle ? std::min(y + kStretch, y1) : y1;
            for (int x = x0; x < x1;) {
                const int u = bx.middle ? bx.from : bx.from + (x - bx.at);
                const int xEnd = bx.middle ? std::min(x + kStretch, x1) : x1;
                CopyPixels(*picture, {u, v, xEnd - x, yEnd - y}, {x, y, xEnd - x, yEnd - y}, cmd.opacity);
                x = xEnd;
            }
            y = yEnd;
        }
    };
    // The inside: the shape's fill colour away from its edges and rounding.
    insideFills.clear();
    for (const Band& bx : columns) {
        for (const Band& by : rows) {
            if (!bx.middle && !by.middle) {
                copy(bx, by, bx.at, bx.end, by.at, by.end);
                continue;
            }
            // Along a middle band only the outline's depth at each end is picture; the rest is fill.
            const Band& along = bx.middle ? by : bx;
            const int lo = bx.middle ? top : left, hi = bx.middle ? bottom : right;
            const int inner0 = std::max(along.at, lo + depth), inner1 = std::min(along.end, hi - depth);
            auto piece = [&](int a, int b) {
                if (b <= a) return;
                if (bx.middle && by.middle) return;
                if (bx.middle) {
                    copy(bx, by, bx.at, bx.end, a, b);
                } else {
                    copy(bx, by, a, b, by.at, by.end);
                }
            };
            if (bx.middle && by.middle) {
                insideFills.push_back({bx.at, by.at, bx.end - bx.at, by.end - by.at});
                continue;
            }
            piece(along.at, std::min(along.end, inner0));
            piece(std::max(along.at, inner1), along.end);
            if (inner1 > inner0) {
                insideFills.push_back(bx.middle ? SDL_Rect{bx.at, inner0, bx.end - bx.at, inner1 - inner0}
                                                : SDL_Rect{inner0, by.at, inner1 - inner0, by.end - by.at});
            }
        }
    }
    FillInside(cmd, toPixels);
    return true;
}

bool SdlRenderer::FillSeeThrough(Color c) {
    // A tile of the colour without an alpha channel, copied with the colour's alpha as a whole:
    // SDL blends such a copy several times faster than it fills a blended rectangle.
    constexpr int kTileW = 256, kTileH = 64;
    const SDL_Color rgb = ToSdlColor(c.WithAlpha(1));
    const std::string key = Log::Join("tile/", int(rgb.r), ',', int(rgb.g), ',', int(rgb.b));
    const CachedPicture* tile = shapes.Find(key);
    if (!tile) {
        const Uint32 solid = 0xFF000000u | (Uint32(rgb.r) << 16) | (Uint32(rgb.g) << 8) | rgb.b;
        CachedPicture made;
        if (softwareTarget) {
            made.pixels = std::make_unique<PixelPicture>(kTileW, kTileH);
            std::fill_n(made.pixels->Data(), size_t(kTileW) * kTileH, solid);
        } else {
            made.texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kTileW, kTileH);
            if (!made.texture) return false;
            const std::vector<Uint32> pixels(size_t(kTileW) * kTileH, solid);
            SDL_UpdateTexture(made.texture, nullptr, pixels.data(), kTileW * 4);
            SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        }
        tile = shapes.Add(key, std::move(made));
    }
    const float alpha = std::clamp(c.a, 0.f, 1.f);
    for (const SDL_Rect& r : insideFills) {
        for (int y = r.y; y < r.y + r.h; y += kTileH) {
            for (int x = r.x; x < r.x + r.w; x += kTileW) {
                const int w = std::min(kTileW, r.x + r.w - x), h = std::min(kTileH, r.y + r.h - y);
                CopyPixels(*tile, {0, 0, w, h}, {x, y, w, h}, alpha);
            }
        }
    }
    return true;
}

void SdlRenderer::FillInside(const DrawCmd& cmd, const Affine& toPixels) {
    Flush();  // the pieces lie beside, not beneath, but keep the drawing order plain
    const Color from = Shade(cmd.color, cmd);
    const Color to = cmd.gradient == GradientDir::None ? from : Shade(cmd.color2, cmd);
    const bool opaque = from.a >= 0.999f && to.a >= 0.999f;
    SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    auto fill = [&](const SDL_Rect* rects, int count, Color c) {
        const SDL_Color sc = ToSdlColor(c);
        SDL_SetRenderDrawColor(renderer, sc.r, sc.g, sc.b, opaque ? 255 : sc.a);
        SDL_RenderFillRects(renderer, rects, count);
    };
    if (cmd.gradient == GradientDir::None && !opaque && FillSeeThrough(from)) {
        // done by tiles
    } else if (cmd.gradient == GradientDir::None) {
        if (!insideFills.empty()) fill(insideFills.data(), int(insideFills.size()), from);
    } else {
        // Row by row in the gradient's colour there, rows of one colour in one rectangle.
        const SDL_Rect& clip = clips.back();
        for (const SDL_Rect& r : insideFills) {
            const int y0 = std::max(r.y, clip.y), y1 = std::min(r.y + r.h, clip.y + clip.h);
            SDL_Rect band{r.x, y0, r.w, 0};
            SDL_Color bandColour{};
            for (int y = y0; y <= y1; ++y) {
                SDL_Color c{};
                if (y < y1) {
                    const float localY = (float(y) + 0.5f - toPixels.ty) / toPixels.d;
                    c = ToSdlColor(GradientAt(from, to, cmd.gradient, {0, localY}, cmd.size));
                }
                const bool same = y < y1 && band.h > 0 && c.r == bandColour.r && c.g == bandColour.g &&
                                  c.b == bandColour.b && c.a == bandColour.a;
                if (same) {
                    ++band.h;
                    continue;
                }
                if (band.h > 0) {
                    SDL_SetRenderDrawColor(renderer, bandColour.r, bandColour.g, bandColour.b,
                                           opaque ? 255 : bandColour.a);
                    SDL_RenderFillRect(renderer, &band);
                }
                band = {r.x, y, r.w, 1};
                bandColour = c;
            }
        }
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SDL_Texture* SdlRenderer::BeginCachePicture(int width, int height, SDL_Color clear, SDL_Texture*& previous) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) return nullptr;
    Flush();
    previous = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, texture) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer, nullptr);
    clips.push_back({0, 0, width, height});  // the picture's own clip while drawing into it
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 0);
    SDL_RenderClear(renderer);
    return texture;
}

void SdlRenderer::EndCachePicture(SDL_Texture* previous) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (!clips.empty()) clips.pop_back();
    SDL_SetRenderTarget(renderer, previous);
    ApplyClip();
}

void SdlRenderer::CopyPixels(const CachedPicture& picture, const SDL_Rect& from, const SDL_Rect& to,
                             float alpha) {
    CopyPixels(picture.pixels.get(), picture.texture, from, to, alpha);
}

void SdlRenderer::CopyPixels(const PixelPicture* pixels, SDL_Texture* texture, const SDL_Rect& from,
                             const SDL_Rect& to, float alpha) {
    Flush();  // what is batched lies beneath
    if (pixels && softwareTarget && !drawingIntoCache) {
        SDL_RenderFlush(renderer);  // and what SDL has queued
        pixels->BlendOnto(softwareTarget, from, to, clips.back(), alpha);
        return;
    }
    if (!texture) return;
    const Uint8 mod = Uint8(std::lround(std::clamp(alpha, 0.f, 1.f) * 255));
    if (mod != 255) SDL_SetTextureAlphaMod(texture, mod);
    SDL_RenderCopy(renderer, texture, &from, &to);
    if (mod != 255) SDL_SetTextureAlphaMod(texture, 255);
}

void SdlRenderer::CopyQuad(SDL_Texture* texture, const Vec2 corners[4], SDL_Color color, Vec2 uvFrom,
                           Vec2 uvTo) {
    UseTexture(texture);
    const bool upright = corners[0].y == corners[1].y && corners[1].x == corners[2].x;
    if (upright && batch.OddTriangleCount()) Flush();
    batch.TexturedQuad(corners, color, uvFrom, uvTo);
}

bool SdlRenderer::DrawCachedShadow(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Vec2 size,
                                   bool hiddenCore, bool upright) {
    // Pixel scale along each axis; a turned circle casts the same shadow as an upright one.
    const float sx = upright ? toPixels.a : pixelScale, sy = upright ? toPixels.d : pixelScale;
    // Drawn from what the key says, so one key is one picture (see ShapePicture).
    const float unit = std::min(sx, sy);
    DrawCmd quantised = cmd;
    size = {std::round(size.x * sx) / sx, std::round(size.y * sy) / sy};
    quantised.cornerRadius = QuarterPixels(cmd.cornerRadius * unit) / unit;
    quantised.shadowSize = QuarterPixels(cmd.shadowSize * sx) / sx;
    if (const float length = cmd.shadowOffset.Length(); length > 0)
        quantised.shadowOffset = cmd.shadowOffset * (std::round(length * sx) / sx / length);
    quantised.shadowColor = FromSdlColor(ToSdlColor(cmd.shadowColor));
    const float reach = quantised.shadowSize + 1 / unit;
    const int width = int(std::ceil((size.x + 2 * reach) * sx)) + 2;
    const int height = int(std::ceil((size.y + 2 * reach) * sy)) + 2;
    if (width > 2048 || height > 2048) return false;
    const SDL_Color tone = ToSdlColor(cmd.shadowColor);
    const std::string key = Log::Join(
        int(cmd.shape), '/', std::lround(size.x * sx), 'x', std::lround(size.y * sy), '/',
        std::lround(quantised.cornerRadius * unit * 4), '/', std::lround(quantised.shadowSize * sx * 4), '/',
        hiddenCore ? std::lround(quantised.shadowOffset.Length() * sx) : -1, '/', width, 'x', height, '/',
        int(tone.r), ',', int(tone.g), ',', int(tone.b), ',', int(tone.a));
    const CachedPicture* picture = shadows.Find(key);
    if (!picture) {
        SDL_Texture* previous = nullptr;
        SDL_Texture* texture = BeginCachePicture(width, height, tone, previous);
        if (!texture) return false;
        // Drawn centred in the picture at the shape's pixel scale, written as it is (not blended).
        const Affine toTexture{sx, 0, 0, sy, width / 2.f, height / 2.f};
        const SDL_Color clear{tone.r, tone.g, tone.b, 0};
        EmitShadow(quantised, toTexture, std::min(sx, sy), size, hiddenCore, tone, clear);
        Flush();
        CachedPicture made = KeepPicture(texture, width, height);
        EndCachePicture(previous);
        if (made.pixels) SDL_DestroyTexture(texture);
        picture = shadows.Add(key, std::move(made));
    }
    const Vec2 centre = toPixels.Apply(cmd.shadowOffset);
    const float x = std::round(centre.x - width / 2.f), y = std::round(centre.y - height / 2.f);
    // Under an opaque shape the middle of the picture is empty: copy only the four sides around it.
    float holeX = 0, holeY = 0;
    if (hiddenCore) {
        const float depth = quantised.shadowSize / 2 + quantised.shadowOffset.Length() + 2 / unit;
        const float radius =
            std::max(quantised.cornerRadius - depth, 0.f) * (cmd.shape == Shape::Ellipse ? 1.f : 0.3f);
        const float inset =
            cmd.shape == Shape::Ellipse ? 0.3f : 0.f;  // an ellipse holds a box 0.7 of its size
        holeX = std::floor((size.x / 2 * (1 - inset) - depth - radius) * sx) - 2;
        holeY = std::floor((size.y / 2 * (1 - inset) - depth - radius) * sy) - 2;
    }
    if (holeX < 16 || holeY < 16) {
        CopyPixels(*picture, {0, 0, width, height}, {int(x), int(y), width, height}, cmd.opacity);
        return true;
    }
    const float w = float(width), h = float(height);
    const float x0 = std::round(w / 2 - holeX), x1 = std::round(w / 2 + holeX);
    const float y0 = std::round(h / 2 - holeY), y1 = std::round(h / 2 + holeY);
    const float pieces[4][4] = {{0, 0, w, y0}, {0, y1, w, h}, {0, y0, x0, y1}, {x1, y0, w, y1}};
    for (const auto& p : pieces) {
        const SDL_Rect from{int(p[0]), int(p[1]), int(p[2] - p[0]), int(p[3] - p[1])};
        CopyPixels(*picture, from, {int(x) + from.x, int(y) + from.y, from.w, from.h}, cmd.opacity);
    }
    return true;
}

void SdlRenderer::DrawOutline(const DrawCmd& cmd, const Affine& toPixels, float pixelScale, Vec2 size) {
    const float w = std::min(cmd.outlineWidth, std::min(size.x, size.y) / 2);
    const int segments = SegmentsFor(cmd, size, pixelScale, 0);
    TransformAll(toPixels, Outline(cmd, size, 0, segments), rowA);
    TransformAll(toPixels, Outline(cmd, size, -w, segments), rowB);
    const SDL_Color edge = ToSdlColor(Shade(cmd.outlineColor, cmd));
    colorsA.assign(rowA.size(), edge);
    colorsB.assign(rowB.size(), edge);
    UseTexture(nullptr);
    batch.FillBand(rowA, rowB, colorsA, colorsB, true, true, true);
}

// ---- Text ----------------------------------------------------------------------------------------

void SdlRenderer::DrawText(const DrawCmd& cmd) {
    if (clips.back().w <= 0 || clips.back().h <= 0) return;
    const Affine toPixels = view.CanvasToPixels() * cmd.transform;
    const float pixelScale = PixelScale(toPixels);
    const float wantedPixels = cmd.fontSize * pixelScale;
    if (wantedPixels < 1) return;
    // Rasterised at the nearest whole pixel size and copied one to one: scaling a run by the few per cent
    // that rounding leaves would drop whole columns of small glyphs (an 8 read as a 3). Only above the
    // largest raster size is the run drawn bigger than it was rasterised.
    const int nearestSize = int(std::lround(wantedPixels));
    const int pixelSize = std::min(nearestSize, SdlFonts::kMaxPixelSize);
    const float stretch = nearestSize > pixelSize ? wantedPixels / float(pixelSize) : 1.f;
    const bool upright = std::fabs(toPixels.b) < 1e-4f && std::fabs(toPixels.c) < 1e-4f && toPixels.a > 0 &&
                         toPixels.d > 0 && stretch == 1.f &&
                         std::fabs(toPixels.a - toPixels.d) < 1e-3f * pixelScale;
    // A turn and one scale on both axes, nothing skewed or mirrored.
    const bool turnedOnly = !upright && std::fabs(toPixels.a - toPixels.d) < 1e-3f * pixelScale &&
                            std::fabs(toPixels.b + toPixels.c) < 1e-3f * pixelScale;
    const double turnDegrees = std::atan2(toPixels.b, toPixels.a) * 180.0 / 3.14159265358979323846;
    const int outline =
        cmd.outlineWidthText > 0 ? std::max(1, int(std::lround(cmd.outlineWidthText * pixelScale))) : 0;
    const Vec2 topLeft = cmd.size * -0.5f;

    auto drawRun = [&](const TextLine& line, int outlinePixels, Color tone) {
        const SDL_Color rgb = ToSdlColor(tone.WithAlpha(1));
        const TextTexture run =
            texts.Get(cmd.font, line.bold, pixelSize, outlinePixels, rgb, line.text, !upright);
        if (!run.texture && !run.pixels) return;
        const float lineHeight = line.height > 0 ? line.height : metrics.LineHeight(cmd.font, cmd.fontSize);
        const Vec2 extent{run.width * stretch / pixelScale, run.height * stretch / pixelScale};
        // Centred on the span the layout measured, which absorbs the small difference hinting makes.
        const Vec2 local =
            topLeft + line.origin + Vec2{(line.width - extent.x) / 2, (lineHeight - extent.y) / 2};
        Vec2 corners[4];
        if (upright) {
            const Vec2 p = toPixels.Apply(local);
            const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
            CopyPixels(run.pixels, run.texture, {0, 0, run.width, run.height}, {x, y, run.width, run.height},
                       tone.a);
            return;
        } else if (!run.texture) {
            return;
        } else if (turnedOnly) {
            // A run only turned (a rolling ball's number) goes through SDL's own turned copy: several
            // times cheaper than two textured triangles, and the same nearest-texel look.
            Flush();
            const Vec2 centre = toPixels.Apply(local + extent * 0.5f);
            const float w = run.width * stretch, h = run.height * stretch;
            const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
            SDL_SetTextureAlphaMod(run.texture, Uint8(std::lround(std::clamp(tone.a, 0.f, 1.f) * 255)));
            SDL_SetTextureScaleMode(run.texture, SDL_ScaleModeNearest);
            SDL_RenderCopyExF(renderer, run.texture, nullptr, &dst, turnDegrees, nullptr, SDL_FLIP_NONE);
            SDL_SetTextureScaleMode(run.texture, SDL_ScaleModeLinear);
            SDL_SetTextureAlphaMod(run.texture, 255);
            return;
        } else {
            corners[0] = toPixels.Apply(local);
            corners[1] = toPixels.Apply(local + Vec2{extent.x, 0});
            corners[2] = toPixels.Apply(local + extent);
            corners[3] = toPixels.Apply(local + Vec2{0, extent.y});
        }
        CopyQuad(run.texture, corners, ToSdlColor(Color(1, 1, 1, tone.a)));
    };

    const Color fill = cmd.color.WithAlpha(cmd.color.a * cmd.opacity);
    const Color edge = cmd.outlineColor.WithAlpha(cmd.outlineColor.a * cmd.opacity);
    for (const TextLine& line : cmd.lines) {
        if (line.text.find_first_not_of(' ') == std::string::npos) continue;
        if (outline > 0 && edge.a > 0) drawRun(line, outline, edge);
        if (fill.a > 0) drawRun(line, 0, fill);
    }
}

// ---- Clipping and batching -----------------------------------------------------------------------

void SdlRenderer::PushClip(const Rect& canvasRect) {
    const Vec2 p0 = view.ToPixels({canvasRect.x, canvasRect.y});
    const Vec2 p1 = view.ToPixels({canvasRect.x + canvasRect.w, canvasRect.y + canvasRect.h});
    const int x0 = int(std::floor(p0.x)), y0 = int(std::floor(p0.y));
    const SDL_Rect r{x0, y0, int(std::ceil(p1.x)) - x0, int(std::ceil(p1.y)) - y0};
    Flush();
    clips.push_back(Intersect(r, clips.back()));
    ApplyClip();
}

void SdlRenderer::PopClip() {
    if (clips.size() <= 1) return;  // an unmatched pop never lifts the canvas clip
    Flush();
    clips.pop_back();
    ApplyClip();
}

void SdlRenderer::ApplyClip() {
    const SDL_Rect& r = clips.back();
    if (r.w > 0 && r.h > 0) SDL_RenderSetClipRect(renderer, &r);
}

void SdlRenderer::UseTexture(SDL_Texture* texture) {
    if (texture != batchTexture && !batch.Empty()) Flush();
    batchTexture = texture;
}

void SdlRenderer::Flush() {
    constexpr int kFar = 1 << 24;
    batch.Flush(renderer, batchTexture,
                clips.empty() ? SDL_Rect{-kFar, -kFar, 2 * kFar, 2 * kFar} : clips.back());
}

}  // namespace lm::sdl
