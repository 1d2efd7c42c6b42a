/*
 * Offers a pending challenge in a pop-up that grows into view. Start launches Aparece, which waits
 * for the challenge list, lets Muestra fill the window and then animates it. Muestra copies the
 * challenge's id, seed and points into the members, and JugarYa later hands these to Services
 * before it loads a game screen. Both buttons call RechazaRetoHome.
 */
#include "social/VentanaReto.h"

#include <algorithm>

#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Time.h"
#include "platform/Ui.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"
#include "social/PiezasSociales.h"
#include "social/ReglasSociales.h"

namespace {
namespace ui = lm::ui;
namespace pal = lm::palette;
}  // namespace

VentanaReto::VentanaReto(lm::Node* overlay) {
    // The dimmed backdrop is the outer node and the box is its child, so Aparece can scale the box
    // alone.
    ventana = ui::Box(overlay, "VentanaReto", {}, {1080, 1920}, pal::kOverlayDim);
    contenido = ui::Box(ventana, "contenido", {}, {880, 900}, pal::kPanel, 40);
    contenido->image->outlineWidth = 8;
    contenido->image->outlineColor = pal::kBingoGoldTop;
    titulo = ui::Label(contenido, "titulo", {0, -360}, {780, 90}, "", 56, pal::kTextDark);
    titulo->text->autoFit = true;
    lm::Node* foto = ui::Circle(contenido, "foto", {0, -180}, 200, pal::kButtonDanger);
    ui::IconLabel(foto, "icono", {}, 110, lm::Icon::Challenge, pal::kTextLight);
    nombre = ui::Label(contenido, "nombre", {0, -30}, {780, 70}, "", 50, pal::kTextDark);
    nombre->text->autoFit = true;
    mensaje = ui::Label(contenido, "mensaje", {0, 80}, {760, 130}, "", 36, pal::kTextMuted,
                        lm::HAlign::Centre, lm::FontFace::Text);
    mensaje->text->wrap = true;
    mensaje->text->autoFit = true;
    lm::Node* jugar = ui::Button(
        contenido, "JugarYa", {0, 240}, {520, 120}, pal::kButtonPrimary, social::T("jugar"),
        [this] { JugarYa(); }, 40);
    ui::AddIcon(jugar, lm::Icon::Play);
    ui::Button(
        contenido, "Rechazar", {0, 370}, {420, 100}, pal::kButtonDanger, social::T("rechazar"),
        [this] { Rechazar(); }, 36);
    // Hidden until Muestra finds a challenge to offer.
    ventana->SetActive(false);
}

void VentanaReto::Start() {
    StartRoutine(Aparece(), "VentanaReto");
}

lm::Routine VentanaReto::Aparece() {
    co_await lm::WaitSeconds(kEspera);
    // The home asked for the challenge list as it opened: give its answer a moment to arrive.
    float esperado = 0;
    // PendingRequests is a plain count, so the loop waits for whatever is still pending, not for
    // the list in particular. It ends as soon as nothing is pending or after about 5 s of frame
    // time, roughly 6 s after Start.
    while (Services::instance && Services::instance->PendingRequests() > 0 && esperado < kEsperaLista) {
        co_await lm::NextFrame();
        esperado += lm::Time::DeltaTime();
    }
    // With nothing to offer the routine ends here and the window remains hidden.
    if (!Muestra()) co_return;
    for (float t = 0; t < tiempoAparece; t += lm::Time::DeltaTime()) {
        // The scale follows the share of the time passed: 0.25 s of 0.5 s gives 0.5.
        const float k = std::clamp(t / tiempoAparece, 0.f, 1.f);
        contenido->scale = {k, k};
        co_await lm::NextFrame();
    }
    // The loop stops once t reaches the full time, so its last drawn scale is below 1; this sets
    // the exact final size.
    contenido->scale = {1, 1};
}

bool VentanaReto::Muestra() {
    Services* s = Services::instance;
    // Checked on each call, so a pop-up already turned down is not filled again even if a
    // challenge is waiting.
    if (!s || s->Match().rechazarRetoHome) return false;
    const std::optional<lm::Json> reto = social::PrimerRetoPendiente(s->Social().listaRetosHome);
    if (!reto) return false;
    const lm::Json& retador = reply::Field(*reto, "challenger_user");
    const lm::Json& partida = reply::Field(*reto, "challenger_match");
    nombreRival = social::NombreVisible(reply::Text(reply::Field(retador, "name")));
    idReto = reply::Text(reply::Field(*reto, "id"));
    semilla = reply::IntOr(reply::Field(partida, "seed"), 0);
    puntosRival = reply::IntOr(reply::Field(partida, "points"), 0);
    // Whether the challenger is in the friend list decides both the title and the message, so the
    // two always agree.
    const bool amigo = social::EsAmigo(s->Social().listaDeAmigos, reply::Text(reply::Field(retador, "id")));
    titulo->SetText(social::T(amigo ? "retosAmigosText" : "retosRankingText"));
    mensaje->SetText(social::T(amigo ? "retosMensajeAmigos" : "retosMensajeRanking"));
    nombre->SetText(nombreRival);
    // Set to zero before the window is activated, so the box is not seen at full size for a frame
    // before Aparece grows it.
    contenido->scale = {0, 0};
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
    return true;
}

void VentanaReto::JugarYa() {
    Services* s = Services::instance;
    // idReto is empty until Muestra has found a challenge, so an earlier call does nothing.
    if (!s || idReto.empty()) return;
    social::Boton();
    s->AceptaReto(idReto, semilla, puntosRival, nombreRival);
    // The same call as in Rechazar: an accepted challenge should not be offered again by this
    // pop-up.
    s->RechazaRetoHome();
    // The second flag marks the challenge as started from the home; VentanaRetar sets the first
    // one for the ranking.
    s->SetRetoDesde(false, true);
    if (ZebAnalytics::instance) ZebAnalytics::instance->SendMilestone("challenge_accepted", true);
    const bool nuevo = !VariablesRemotas::instance || VariablesRemotas::instance->nuevoGamePlay;
    // The kGame1b screen loads only when nuevoGamePlay is off and that screen exists. In the other
    // cases, a missing VariablesRemotas included, kGame1Carton loads.
    screens::Load(nuevo || !screens::Exists(screens::kGame1b) ? screens::kGame1Carton : screens::kGame1b);
}

void VentanaReto::Rechazar() {
    social::Boton();
    if (Services::instance) Services::instance->RechazaRetoHome();
    ventana->SetActive(false);
}
