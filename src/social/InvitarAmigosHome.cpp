#include "social/InvitarAmigosHome.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/PantallaPendiente.h"
#include "social/PiezasSociales.h"
#include "social/VentanaInvitarAmigos.h"

namespace {
namespace ui = lm::ui;
namespace pal = lm::palette;
}  // namespace

InvitarAmigosHome::InvitarAmigosHome(lm::Node* overlay) {
    ventana = social::Ventana(overlay, "ventanaInvitarAmigos", {900, 900}, "invitarAmigos");
    lm::Node* panel = ventana->Child("panel");
    ui::Label(panel, "tuCodigoLabel", {0, -250}, {800, 50}, social::T("tuCodigo"), 38, pal::kTextMuted);
    lm::Node* pill = ui::Box(panel, "codigoPill", {0, -170}, {560, 100}, pal::kPanelDark, 50);
    codigo = ui::Label(pill, "codigo", {}, {520, 90}, "", 60, pal::kTextGold);
    ui::Label(panel, "introduceLabel", {0, -40}, {800, 50}, social::T("introduceCodigo"), 38,
              pal::kTextMuted);
    entrada = ui::TextInput(panel, "codigoInput", {0, 60}, {640, 110}, social::T("codigoAmigo"),
                            VentanaInvitarAmigos::kLimiteCodigo);
    ui::Button(
        panel, "BotonInvitar", {0, 230}, {480, 120}, pal::kButtonPrimary, social::T("enviar"),
        [this] { BotonInvitar(); }, 40);
}

void InvitarAmigosHome::Open() {
    codigo->SetText(social::MiCodigo());
}

void InvitarAmigosHome::BotonInvitar() {
    social::Boton();
    if (!social::EnviaCodigoAmigo(entrada->input->text)) return;
    esperando = true;
    entrada->input->SetText("", false);
    ventana->SetActive(false);
}

void InvitarAmigosHome::CodigoAmigo(int result) {
    if (!esperando) return;
    esperando = false;
    PantallaPendiente::Aviso(social::T(social::ClaveDeCodigo(result)));
}
