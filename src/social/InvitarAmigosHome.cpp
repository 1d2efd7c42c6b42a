/*
 * Builds the invite window and its banner once, hidden, and afterwards only shows, hides and
 * refills them. The menu entry and the banner both lead to Mostrar. A typed code goes out through
 * BotonInvitar, which closes the window and sets esperando; CodigoAmigo uses that flag to show the
 * matching answer as a notice. The share buttons and the public share methods all pass through
 * Comparte.
 */
#include "social/InvitarAmigosHome.h"

#include "platform/Palette.h"
#include "platform/Time.h"
#include "platform/Ui.h"
#include "progression/PantallaPendiente.h"
#include "social/ReglasSociales.h"
#include "social/VentanaInvitarAmigos.h"

namespace {
namespace ui = lm::ui;
namespace pal = lm::palette;
}  // namespace

InvitarAmigosHome::InvitarAmigosHome(lm::Node* overlay) : overlay(overlay) {
    ventana = social::Ventana(overlay, "ventanaInvitarAmigos", {900, 1000}, "invitarAmigos");
    lm::Node* panel = ventana->Child("panel");
    ui::Label(panel, "tuCodigoLabel", {0, -330}, {800, 50}, social::T("tuCodigo"), 38, pal::kTextMuted);
    lm::Node* pill = ui::Box(panel, "codigoPill", {0, -250}, {560, 100}, pal::kPanelDark, 50);
    codigo = ui::Label(pill, "codigo", {}, {520, 90}, "", 60, pal::kTextGold);
    social::BotonesCompartir(panel, -40, [this](social::Compartidor como) { Comparte(como); });
    ui::Label(panel, "introduceLabel", {0, 100}, {800, 50}, social::T("introduceCodigo"), 38,
              pal::kTextMuted);
    entrada = ui::TextInput(panel, "codigoInput", {0, 190}, {640, 110}, social::T("codigoAmigo"),
                            VentanaInvitarAmigos::kLimiteCodigo);
    ui::Button(
        panel, "BotonInvitar", {0, 340}, {480, 120}, pal::kButtonPrimary, social::T("enviar"),
        [this] { BotonInvitar(); }, 40);
    // Built after the window because both are children of the overlay and the banner then has to
    // be moved below it in sibling order.
    ConstruyeAviso();
}

void InvitarAmigosHome::ConstruyeAviso() {
    // Over the sky between the top bar and the first casinos, clear of the side buttons.
    aviso = ui::Button(
        overlay, kAviso, {0, -715}, {620, 120}, pal::kPanel, "", [this] { Mostrar(); }, 60);
    aviso->image->outlineWidth = 6;
    aviso->image->outlineColor = pal::kBingoGoldTop;
    aviso->image->shadowSize = 16;
    ui::IconLabel(aviso, "icono", {-245, 0}, 64, lm::Icon::Friends, pal::kButtonDanger);
    ui::Label(aviso, "mensaje", {20, 0}, {420, 90}, social::T("invitarAmigos"), 42, pal::kTextDark)
        ->text->autoFit = true;
    ui::IconLabel(aviso, "flecha", {260, 0}, 52, lm::Icon::Right, pal::kButtonPrimary);
    aviso->SetActive(false);
    // Among the overlay's bars and buttons, under every window the overlay opens.
    if (lm::Node* barra = overlay->Child("barraInferior")) aviso->SetSiblingIndex(barra->SiblingIndex() + 1);
}

void InvitarAmigosHome::Update() {
    if (!aviso->ActiveSelf()) {
        // Resetting while hidden gives the next showing its full time, so whoever activates the
        // banner need not touch the timer. It relies on one Update running between two showings.
        avisoVisto = 0;
        return;
    }
    avisoVisto += lm::Time::DeltaTime();
    if (avisoVisto >= kSegundosAviso) aviso->SetActive(false);
}

void InvitarAmigosHome::Open() {
    codigo->SetText(social::MiCodigo());
    // The entry is looked up by path on opening; if the overlay has none, nothing is bound and the
    // banner still opens the window.
    if (lm::Node* boton = overlay->Find(kBotonMenu)) boton->Button().onClick = [this] { Mostrar(); };
}

void InvitarAmigosHome::Mostrar() {
    social::Boton();
    if (lm::Node* menu = overlay->Find("menu")) menu->SetActive(false);
    aviso->SetActive(false);
    // Read again on each showing, so a profile that changed after Open is shown with its current
    // code.
    codigo->SetText(social::MiCodigo());
    ventana->SetActive(true);
    // Brings the window in front of its siblings in the overlay, whatever was added or raised
    // since it was built.
    ventana->SetAsLastSibling();
}

void InvitarAmigosHome::BotonInvitar() {
    social::Boton();
    // With nothing to send the window stays open, the field keeps its text and no answer is
    // awaited.
    if (!social::EnviaCodigoAmigo(entrada->input->text)) return;
    esperando = true;
    // Emptied so that the next opening does not offer the code already sent.
    entrada->input->SetText("", false);
    ventana->SetActive(false);
}

void InvitarAmigosHome::Comparte(social::Compartidor como) {
    // The text is composed for the chosen way of sharing: the flag is true for the social network
    // and false for the general and messenger shares.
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
    // Answers can arrive for codes this window did not send; those show no notice here. Clearing
    // the flag lets one send produce one notice.
    if (!esperando) return;
    esperando = false;
    PantallaPendiente::Aviso(social::T(social::ClaveDeCodigo(result)));
}
