/*
 * Shows a present's icon and amount in a window that its accept button merely hides. Init repaints
 * both and brings the window to the front, so one instance serves any number of presents.
 */
#include "social/VentanaRegaloRecibido.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "social/PiezasSociales.h"

namespace {
namespace ui = lm::ui;
namespace pal = lm::palette;
}  // namespace

VentanaRegaloRecibido::VentanaRegaloRecibido(lm::Node* raiz) {
    ventana = social::Ventana(raiz, "VentanaRegaloRecibido", {800, 700}, "recompensaConseguida");
    lm::Node* panel = ventana->Child("panel");
    regaloImage = ui::IconLabel(panel, "regaloImage", {-90, -30}, 170, lm::Icon::Gift, pal::kBingoGoldBottom);
    cantidadText = ui::Label(panel, "cantidadText", {110, -30}, {280, 120}, "", 76, pal::kTextDark);
    ui::Button(
        panel, "aceptar", {0, 220}, {420, 120}, pal::kButtonPrimary, social::T("recoger"),
        [this] {
            social::Boton();
            ventana->SetActive(false);
        },
        40);
}

void VentanaRegaloRecibido::Init(int tipo, const std::string& cantidad) {
    social::PintaIcono(regaloImage, tipo);
    // The amount arrives as text and is shown unchanged after the prefix: "50" becomes "X50".
    cantidadText->SetText("X" + cantidad);
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
}
