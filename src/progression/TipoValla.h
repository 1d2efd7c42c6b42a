#pragma once
// A scrolling billboard: every frame the picture's texture window moves by VallaSpeed (per frame, not
// per second) along the axes its flags name, keeping its size, so the texture scrolls without end. The
// picture is drawn as two copies side by side (and above each other) inside a clipping frame; the
// window's offset, wrapped to 0..1, places them.
#include "platform/Math.h"
#include "platform/Scene.h"

class TipoValla : public lm::Controller {
public:
    explicit TipoValla(lm::Node* marco_) : marco(marco_) {}

    float VallaSpeed = 0.002f;
    bool HorizontalDisplacement = true;
    bool VerticalDisplacement = false;
    lm::Rect uvRect{0, 0, 1, 1};  // the texture window: offset (x, y) and size (w, h)

    void Open() override;
    void Update() override;

private:
    void Coloca();
    lm::Node* marco;  // clipping frame holding the picture copies as children
};
