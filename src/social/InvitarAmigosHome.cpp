#include "social/InvitarAmigosHome.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/PantallaPendiente.h"
#include "social/ReglasSociales.h"
#include "social/VentanaInvitarAmigos.h"

namespace {
namespace ui = lm::ui;
namespace pal = lm::palette;
}  // namespace

InvitarAmigosHome::InvitarAmigosHome(lm::Node* overlay) : overlay(overlay) {
    ventana = social::Ventana(overlay, "ventanaInvitarAmigos", {900, 1120}, "invitarAmigos");
    lm::Node* panel = ventana->Child("panel");
    ui::Label(panel, "tuCodigoLabel", {0, -360}, {800, 50}, social::T("tuCodigo"), 38, pal::kTextMuted);
    lm::Node* pill = ui::Box(panel, "codigoPill", {0, -280}, {560, 100}, pal::kPanelDark, 50);
    codigo = ui::Label(pill, "codigo", {}, {520, 90}, "", 60, pal::kTextGold);
    social::BotonesCompartir(panel, -60, [this](social::Compartidor como) { Comparte(como); });
    ui::Label(panel, "introduceLabel", {0, 90}, {800, 50}, social::T("introduceCodigo"), 38, pal::kTextMuted);
    entrada = ui::TextInput(panel, "codigoInput", {0, 190}, {640, 110}, social::T("codigoAmigo"),
                            VentanaInvitarAmigos::kLimiteCodigo);
    ui::Button(
        panel, "BotonInvitar", {0, 360}, {480, 120}, pal::kButtonPrimary, social::T("enviar"),
        [this] { BotonInvitar(); }, 40);
}

void InvitarAmigosHome::Open() {
    codigo->SetText(social::MiCodigo());
    if (lm::Node* boton = overlay->Find(kBotonMenu)) boton->Button().onClick = [this] { Mostrar(); };
}

void InvitarAmigosHome::Mostrar() {
    social::Boton();
    if (lm::Node* menu = overlay->Find("menu")) menu->SetActive(false);
    codigo->SetText(social::MiCodigo());
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
}

void InvitarAmigosHome::BotonInvitar() {
    social::Boton();
    if (!social::EnviaCodigoAmigo(entrada->input->text)) return;
    esperando = true;
    entrada->input->SetText("", false);
    ventana->SetActive(false);
}

void InvitarAmigosHome::Comparte(social::Compartidor como) {
    social::Comparte(como,
                     social::TextoInvitacionIsla(social::MiCodigo(), como == social::Compartidor::RedSocial));
}

void InvitarAmigosHome::Compartir() {
    Comparte(social::Compartidor::General);
}

void InvitarAmigosHome::CompartirFacebook() {
    Comparte(social::Compartidor::RedSocial);
}

void InvitarAmigosHome::CompartirWhatsapp() {
    Comparte(social::Compartidor::Mensajeria);
}

void InvitarAmigosHome::CodigoAmigo(int result) {
    if (!esperando) return;
    esperando = false;
    PantallaPendiente::Aviso(social::T(social::ClaveDeCodigo(result)));
}
