/*
 * Covers a clipping frame with copies of one picture and shifts them each frame by the wrapped
 * part of a running offset.
 */
#include "progression/TipoValla.h"

#include <cmath>

#include "platform/Node.h"

namespace {

// Wraps negative offsets too: -0.25 gives 0.75, where dropping the integer part would leave -0.25.
float Fraccion(float v) {
    return v - std::floor(v);
}

}  // namespace

void TipoValla::Open() {
    if (!marco || marco->Children().empty()) return;
    marco->clipChildren = true;
    // Four copies of the picture tile the frame whatever the offset.
    while (marco->Children().size() < 4)
        marco->Adopt(marco->Children()[0]->Clone());
    Coloca();
}

void TipoValla::Update() {
    if (HorizontalDisplacement) uvRect.x += VallaSpeed;
    if (VerticalDisplacement) uvRect.y += VallaSpeed;
    Coloca();
}

void TipoValla::Coloca() {
    if (!marco || marco->Children().size() < 4) return;
    const lm::Vec2 s = marco->size;
    const float fx = Fraccion(uvRect.x), fy = Fraccion(uvRect.y);
    for (int i = 0; i < 4; ++i) {
        lm::Node* copia = marco->Children()[i].get();
        const int col = i % 2, fila = i / 2;
        copia->size = s;
        // With fx 0.25 the columns centre at -0.25 and 0.75 widths, together covering -0.75 to
        // 1.25.
        copia->position = {(col - fx) * s.x, (fila - fy) * s.y};
    }
}
