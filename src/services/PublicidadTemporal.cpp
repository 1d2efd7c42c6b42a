#include "services/PublicidadTemporal.h"

namespace {

void Show(lm::Node* node, bool visible) {
    if (node) node->SetActive(visible);
}

}  // namespace

void PublicidadTemporal::Start() {
    StartRoutine(RotaVallas(), "RotaVallas");
}

lm::Routine PublicidadTemporal::RotaVallas() {
    // A zero delay would turn the loop into a busy wait inside one frame.
    const float espera = DelayTime > 0 ? DelayTime : 1.0f / 60;
    for (;;) {
        co_await lm::WaitSeconds(espera);
        Show(Valla1, false);
        Show(Valla2, true);
        co_await lm::WaitSeconds(espera);
        Show(Valla2, false);
        Show(Valla3, true);
        co_await lm::WaitSeconds(espera);
        Show(Valla3, false);
        Show(Valla1, true);
    }
}
