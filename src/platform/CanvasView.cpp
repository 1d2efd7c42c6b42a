/*
 * Fits the canvas into a picture at one uniform scale and gives its edges in whole pixels.
 */
#include "platform/CanvasView.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace lm {

CanvasView CanvasView::Fit(int pixelWidth, int pixelHeight) {
    CanvasView view;
    // A minimum of 1 keeps the scale above zero, which ToCanvas divides by.
    view.pixelWidth = std::max(pixelWidth, 1);
    view.pixelHeight = std::max(pixelHeight, 1);
    // The smaller ratio lets both sides fit: a 1920 x 1080 picture gives 0.5625, a width of 607.5
    // and a left offset of 656.
    view.scale = std::min(view.pixelWidth / Engine::kCanvasWidth, view.pixelHeight / Engine::kCanvasHeight);
    view.offset = {std::round((view.pixelWidth - Engine::kCanvasWidth * view.scale) / 2),
                   std::round((view.pixelHeight - Engine::kCanvasHeight * view.scale) / 2)};
    return view;
}

int CanvasView::Left() const {
    return int(std::lround(offset.x));
}
int CanvasView::Top() const {
    return int(std::lround(offset.y));
}
int CanvasView::Right() const {
    // Rounding must not push the edge past the picture.
    return std::min(pixelWidth, int(std::lround(offset.x + Engine::kCanvasWidth * scale)));
}
int CanvasView::Bottom() const {
    return std::min(pixelHeight, int(std::lround(offset.y + Engine::kCanvasHeight * scale)));
}

}  // namespace lm
