/*
 * Shows the outcome of a challenge in one reusable window. The constructor lays out the parts for
 * both a win and a loss, and each Init call fills the texts and then switches on the set that
 * fits. The accept button only hides the window.
 */
#include "social/VentanaResultadosRetos.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "social/PiezasSociales.h"

namespace {
namespace ui = lm::ui;
namespace pal = lm::palette;
}  // namespace

VentanaResultadosRetos::VentanaResultadosRetos(lm::Node* raiz) {
    ventana = social::Ventana(raiz, "VentanaResultadosRetos", {860, 820}, "hasGanado");
    lm::Node* panel = ventana->Child("panel");
    // The title label is made by social::Ventana; its node is kept because Init changes its text
    // and colour for each result.
    titulo = panel->Child("titulo");
    marcador = ui::Label(panel, "marcador", {0, -170}, {760, 80}, "", 60, pal::kTextDark);
    icono = ui::IconLabel(panel, "icono", {-90, 20}, 130, lm::Icon::Coin, pal::kGold);
    cantidadText = ui::Label(panel, "cantidadText", {80, 20}, {260, 110}, "", 70, pal::kTextDark);
    // Occupies the same height as the icon and the amount, so it must not be visible together with
    // them.
    animo = ui::Label(panel, "animo", {0, 20}, {720, 120}, social::T("animoPerder"), 40, pal::kTextMuted,
                      lm::HAlign::Centre, lm::FontFace::Text);
    animo->text->wrap = true;
    ui::Button(
        panel, "aceptar", {0, 260}, {420, 120}, pal::kButtonPrimary, social::T("aceptar"),
        [this] {
            social::Boton();
            ventana->SetActive(false);
        },
        40);
}

void VentanaResultadosRetos::Init(bool ganado, int tipoReward, const std::string& cantidad,
                                  const std::string& puntosTuyos, const std::string& puntosAmigo) {
    titulo->SetText(social::T(ganado ? "hasGanado" : "hasPerdido"));
    titulo->text->color = ganado ? pal::kButtonPrimaryDark : pal::kButtonDanger;
    // Own points come first: "12" and "9" read "12 - 9".
    marcador->SetText(puntosTuyos + " - " + puntosAmigo);
    social::PintaIcono(icono, tipoReward);
    cantidadText->SetText("X" + cantidad);
    // The prize went to the winner: a lost challenge shows the scores only.
    icono->SetActive(ganado);
    cantidadText->SetActive(ganado);
    // The exact opposite of the two switches above, so either the prize or this text is visible.
    animo->SetActive(!ganado);
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
}
