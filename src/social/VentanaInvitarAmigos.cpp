/*
 * Builds the invite window and, beside it, a small panel that reports how an entered code fared.
 * Abrir fills in the player's code and the share text, shows the window and then requests the
 * prize data, which RellenaPremiosInvitar paints once it is called. The share methods all send the
 * text Abrir stored, so Abrir has to run first. MuestraResultado shows an outcome and leaves a
 * timed routine to hide it again.
 */
#include "social/VentanaInvitarAmigos.h"

#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "social/PiezasSociales.h"
#include "social/ReglasSociales.h"

namespace {

namespace ui = lm::ui;
namespace pal = lm::palette;

constexpr lm::Color kLleno = pal::kButtonPrimary;
constexpr lm::Color kVacio = pal::kPanelEdge;
// Only the labels under the steps come from these numbers; how many steps count as reached is
// decided by social::PasoDeInvitados, so a change here must be matched there.
constexpr int kPasos[] = {2, 5, 10, 20, 30};

}  // namespace

VentanaInvitarAmigos::VentanaInvitarAmigos(lm::Node* raiz) {
    ventana = social::Ventana(raiz, "VentanaInvitarAmigos", {940, 1240}, "invitarAmigos");
    lm::Node* panel = ventana->Child("panel");
    ui::Label(panel, "tuCodigoLabel", {0, -460}, {800, 50}, social::T("tuCodigo"), 38, pal::kTextMuted);
    lm::Node* pill = ui::Box(panel, "codigoPill", {0, -390}, {560, 100}, pal::kPanelDark, 50);
    codigo = ui::Label(pill, "codigo", {}, {520, 90}, "", 60, pal::kTextGold);
    ui::Label(panel, "premiosLabel", {0, -290}, {840, 56}, social::T("premiosInvitar"), 40, pal::kTextDark)
        ->text->autoFit = true;
    for (int i = 0; i < 5; ++i) {
        const float x = -320.f + i * 160.f;
        if (i < 4)
            lineas[i] = ui::Box(panel, "linea" + std::to_string(i), {x + 80, -190}, {110, 14}, kVacio, 7);
        elipsis[i] = ui::Circle(panel, "elipsis" + std::to_string(i), {x, -190}, 80, kVacio);
        ui::Label(elipsis[i], "n", {}, {80, 60}, std::to_string(kPasos[i]), 34, pal::kTextDark);
        ticks[i] = ui::IconLabel(panel, "tick" + std::to_string(i), {x, -125}, 44, lm::Icon::Check,
                                 pal::kButtonPrimary);
        ticks[i]->SetActive(false);
    }
    numInvitados = ui::Label(panel, "numInvitados", {0, -60}, {600, 60}, "0/30", 44, pal::kTextDark);
    ui::Label(panel, "introduceLabel", {0, 60}, {800, 50}, social::T("introduceCodigo"), 38, pal::kTextMuted);
    entrada =
        ui::TextInput(panel, "codigoInput", {0, 150}, {640, 110}, social::T("codigoAmigo"), kLimiteCodigo);
    ui::Button(
        panel, "BotonInvitar", {0, 300}, {480, 120}, pal::kButtonPrimary, social::T("enviar"),
        [this] { BotonInvitar(); }, 40);

    social::BotonesCompartir(panel, 500, [this](social::Compartidor como) { Comparte(como); });

    // Created under raiz and not under the invite window, so its visibility does not depend on
    // that window's.
    ventanaCodigoAmigo = ui::Box(raiz, "ventanaCodigoAmigo", {0, 0}, {760, 220}, pal::kPanelDark, 40);
    ventanaCodigoAmigo->image->outlineWidth = 6;
    ventanaCodigoAmigo->image->outlineColor = pal::kBingoGoldTop;
    textoCorrecto = ui::Label(ventanaCodigoAmigo, "textoCorrecto", {}, {700, 120},
                              social::T("codigoCorrecto"), 54, pal::kTextLight);
    textoFallo = ui::Label(ventanaCodigoAmigo, "textoFallo", {}, {700, 120}, social::T("codigoIncorrecto"),
                           54, pal::kTextLight);
    textoYaAgregado = ui::Label(ventanaCodigoAmigo, "textoYaAgregado", {}, {700, 120},
                                social::T("yaSonAmigos"), 54, pal::kTextLight);
    // The three messages share one spot in the panel; MuestraResultado switches them so that at
    // most one shows.
    for (lm::Node* t : {textoCorrecto, textoFallo, textoYaAgregado})
        t->text->autoFit = true;
    ventanaCodigoAmigo->SetActive(false);
}

void VentanaInvitarAmigos::Abrir() {
    Services* s = Services::instance;
    const std::string miCodigo = social::MiCodigo();
    codigo->SetText(miCodigo);
    // Without Services there is no host or tracker to build from, so the invitation text gets an
    // empty link.
    const std::string enlace =
        s ? social::EnlaceInvitacion(s->Config().social.invitationHost, s->Config().social.invitationTracker)
          : std::string();
    textoCompartir = social::TextoInvitacion(pref::language.Get(), miCodigo, enlace);
    entrada->input->SetText("", false);
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
    // Requested last, with the window already active, because RellenaPremiosInvitar ignores data
    // while the window is hidden.
    if (s) s->GetSocialInvitationsPrizes();
}

void VentanaInvitarAmigos::BotonInvitar() {
    social::Boton();
    social::EnviaCodigoAmigo(entrada->input->text);
}

// Takes the outcome number described in the header, switches on the matching message and restarts
// the hiding timer.
void VentanaInvitarAmigos::MuestraResultado(int resultado) {
    textoCorrecto->SetActive(resultado == 0);
    textoFallo->SetActive(resultado == 1);
    textoYaAgregado->SetActive(resultado == 2);
    ventanaCodigoAmigo->SetActive(true);
    ventanaCodigoAmigo->SetAsLastSibling();
    // Stops the timer of an earlier outcome. Otherwise a second outcome 0.6 s after the first
    // would be hidden by the first timer after only 0.4 s.
    ocultando.Stop();
    ocultando = StartRoutine(OcultaResultado(resultado == 0), "OcultaResultado");
}

// Only outcome 0 passes true here, so after a wrong or already used code the invite window stays
// open for another try.
lm::Routine VentanaInvitarAmigos::OcultaResultado(bool cerrarInvitar) {
    co_await lm::WaitSeconds(timeWait);
    ventanaCodigoAmigo->SetActive(false);
    if (cerrarInvitar) ventana->SetActive(false);
}

void VentanaInvitarAmigos::RellenaPremiosInvitar() {
    // A reply may come after the player has closed the window; then nothing is painted and no
    // prize is collected.
    if (!Services::instance || !ventana->ActiveSelf()) return;
    const lm::Json& premios = Services::instance->Social().premiosInvitar;
    const int invitados = reply::IntOr(reply::Field(premios, "invited_users"), 0);
    numInvitados->SetText(std::to_string(invitados) + "/30");
    const social::PasoInvitacion paso = social::PasoDeInvitados(invitados);
    for (int i = 0; i < 5; ++i) {
        elipsis[i]->image->color = i < paso.pasos ? kLleno : kVacio;
        if (i < 4) lineas[i]->image->color = i < paso.pasos ? kLleno : kVacio;
        ticks[i]->SetActive(i < paso.pasos);
    }
    // An empty id means there is no prize to collect. Each call that gets an id posts it, so
    // repainting is not free of side effects.
    if (!paso.premioId.empty()) Services::instance->PostRecogerPremioAmigos(paso.premioId);
}

void VentanaInvitarAmigos::Comparte(social::Compartidor como) {
    social::Comparte(como, textoCompartir);
}

void VentanaInvitarAmigos::Compartir() {
    Comparte(social::Compartidor::General);
}

void VentanaInvitarAmigos::CompartirFacebook() {
    Comparte(social::Compartidor::RedSocial);
}

void VentanaInvitarAmigos::CompartirWhatsapp() {
    Comparte(social::Compartidor::Mensajeria);
}
