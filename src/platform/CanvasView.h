#pragma once
// Where the 1080 x 1920 portrait canvas sits in a picture of any size: scaled to fit whole, centred,
// with bars on the sides or above and below.
#include "platform/Math.h"

namespace lm {

struct CanvasView {
    float scale = 1;
    Vec2 offset;  // pixel position of the canvas's top-left corner
    int pixelWidth = 0, pixelHeight = 0;

    static CanvasView Fit(int pixelWidth, int pixelHeight);
    Affine CanvasToPixels() const { return {scale, 0, 0, scale, offset.x, offset.y}; }
    Vec2 ToPixels(Vec2 canvas) const { return canvas * scale + offset; }
    Vec2 ToCanvas(Vec2 pixels) const { return (pixels - offset) * (1 / scale); }
    // The canvas area in whole pixels.
    int Left() const;
    int Top() const;
    int Right() const;
    int Bottom() const;
};

}  // namespace lm
