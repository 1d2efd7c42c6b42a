#pragma once
// The island screens' billboards: three boards shown in turn, DelayTime seconds each, for as long as
// the screen is open.
#include "platform/Node.h"
#include "platform/Scene.h"

class PublicidadTemporal : public lm::Controller {
public:
    // Set by the screen's layout.
    lm::Node* Valla1 = nullptr;
    lm::Node* Valla2 = nullptr;
    lm::Node* Valla3 = nullptr;
    float DelayTime = 6;

    void Start() override;

private:
    lm::Routine RotaVallas();
};
