/*
 * Runs the new results screen from the final score to the way out. Open finds the nodes and binds
 * the clicks; Start then fills the scores and opens the win or loss window, or goes straight to
 * the header for a draw. Continuing from a window closes it, sets the header and opens the
 * ranking. The bottom buttons pass through BotonPrincipal, which puts the milestone popup first
 * when there is one and keeps the chosen action in accionConfirmar until the popup is confirmed.
 */
#include "progression/ResultadosNewManager.h"

#include <string>

#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "progression/ClipIsla.h"
#include "progression/PantallaPendiente.h"
#include "progression/PuntuacionNoContada.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

using pantalla::Escribe;
using pantalla::Mostrar;

ZebAnalytics* Analytics() {
    return ZebAnalytics::instance;
}

// Takes a pointer to a SoundManager method, so the test for a missing sound manager is written
// once and callers just name the effect.
void Sonido(void (SoundManager::*efecto)()) {
    if (SoundManager::instance) (SoundManager::instance->*efecto)();
}

}  // namespace

ResultadosNewManager::~ResultadosNewManager() {}

// Equal scores are a draw, 0 against 0 included. The classic screen calls this too, so a change
// here changes both screens.
ResultadosNewManager::Resultado ResultadosNewManager::Decide(int tus, int rival) {
    if (tus > rival) return Resultado::Ganado;
    if (tus < rival) return Resultado::Perdido;
    return Resultado::Empate;
}

void ResultadosNewManager::Open() {
    coinsUsuario = Find("barra/coinsUsuarioPill/coinsUsuario");
    gemasUsuario = Find("barra/gemasUsuarioPill/gemasUsuario");
    copasUsuario = Find("barra/copasUsuarioPill/copasUsuario");
    usosBooster = Find("barra/usosBoosterPill/usosBooster");
    tuNombre = Find("marcador/tuNombre");
    tusPuntos = Find("marcador/tusPuntos");
    rivalNombre = Find("marcador/rivalNombre");
    rivalPuntos = Find("marcador/rivalPuntos");
    player1 = Find("marcador/player1");
    player2 = Find("marcador/player2");
    ResultadosObject = Find("ResultadosObject");
    resultado = Find("ResultadosObject/resultado");
    gatito = Find("ResultadosObject/gatito");
    GanarObject = Find("GanarObject");
    PerderObject = Find("PerderObject");
    nombreUsuario = Find("GanarObject/panel/nombreUsuario");
    tusPuntos2 = Find("GanarObject/panel/tusPuntos2");
    coinsGanadas = Find("GanarObject/panel/coinsGanadas");
    copasGanadas = Find("GanarObject/panel/copasGanadas");
    nombreUsuario2 = Find("PerderObject/panel/nombreUsuario2");
    tusPuntos3 = Find("PerderObject/panel/tusPuntos3");
    confetti = Find("confetti");
    vuvuzelaIzquierda = Find("vuvuzelaIzquierda");
    vuvuzelaDerecha = Find("vuvuzelaDerecha");
    nuevaPartidaButton = Find("botones/nuevaPartidaButton");
    rankingButton = Find("botones/rankingButton");
    cerrarButton = Find("botones/cerrarButton");
    milestonePopup = Find("milestonePopup");
    milestoneSlot1 = Find("milestonePopup/panel/slot1");
    milestoneSlot2 = Find("milestonePopup/panel/slot2");
    // The three notices have the same node name and differ by path: one on the screen itself, one
    // in the win window and one in the loss window.
    avisoNoContada = Find("puntuacionNoContada");
    avisoNoContadaGanar = Find("GanarObject/panel/puntuacionNoContada");
    avisoNoContadaPerder = Find("PerderObject/panel/puntuacionNoContada");
    // These action names must match the ones compared in BotonPrincipal and Accion letter for
    // letter. The compiler cannot catch a mismatch, and an unknown name runs no action.
    if (nuevaPartidaButton) nuevaPartidaButton->Button().onClick = [this] { BotonPrincipal("PlayAgain"); };
    if (rankingButton) rankingButton->Button().onClick = [this] { BotonPrincipal("SeeRanking"); };
    if (cerrarButton) cerrarButton->Button().onClick = [this] { BotonPrincipal("GoToIsle"); };
    if (lm::Node* b = Find("GanarObject/panel/continuar")) b->Button().onClick = [this] { AbreHasGanado(); };
    if (lm::Node* b = Find("PerderObject/panel/continuar"))
        b->Button().onClick = [this] { AbreHasPerdido(); };
    if (lm::Node* b = Find("barra/tiendaButton")) b->Button().onClick = [this] { IrATienda(); };
    if (lm::Node* b = Find("milestonePopup/panel/confirmar"))
        b->Button().onClick = [this] { ConfirmarMilestone(); };
}

void ResultadosNewManager::Start() {
    Services* s = Services::instance;
    if (!s) return;
    UpdateCoins();
    s->GetRanking(true);
    Escribe(copasUsuario, s->Ranking().copasRanking);
    if (s->Wallet().userCoins <= 0 && Analytics()) Analytics()->SinCoins();

    Escribe(tuNombre, s->Profile().user);
    // The player's points go to the scoreboard and to both windows, whichever of them is opened
    // later.
    for (lm::Node* t : {tusPuntos, tusPuntos2, tusPuntos3})
        Escribe(t, std::to_string(s->Match().tusPuntos));
    Escribe(rivalNombre, s->Match().rival);
    Escribe(rivalPuntos, std::to_string(s->Match().puntosRival));

    estado = Decide(s->Match().tusPuntos, s->Match().puntosRival);
    if (estado == Resultado::Ganado) {
        // The header waits behind the win window: AbreHasGanado brings it back through
        // CabeceraGanada when the player continues.
        Mostrar(ResultadosObject, false);
        if (Analytics()) Analytics()->PartidaResultado(true);
        Escribe(nombreUsuario, s->Profile().user);
        Escribe(coinsGanadas, std::to_string(s->Match().coinsQueGanas) + " coins");
        Escribe(copasGanadas,
                std::to_string(s->Match().copasQueGanas) + " " + I18NDictionary::GetText("copas"));
        Mostrar(confetti, true);
        // The node is activated before the burst of 120 particles is asked for. Without a particle
        // component it is just shown.
        if (confetti && confetti->particles) confetti->particles->Emit(120);
        Mostrar(vuvuzelaIzquierda, true);
        Mostrar(vuvuzelaDerecha, true);
        Mostrar(GanarObject, true);
        Sonido(&SoundManager::PlayVictoria);
        if (Analytics())
            Analytics()->MandaRecompensaFinalPartida(s->Match().coinsQueGanas, s->Match().copasQueGanas);
    } else if (estado == Resultado::Perdido) {
        Mostrar(ResultadosObject, false);
        if (Analytics()) Analytics()->PartidaResultado(false);
        Escribe(nombreUsuario2, s->Profile().user);
        Mostrar(PerderObject, true);
    } else {
        // A draw has no window to close, so the header appears right away, with no mascot and with
        // both frames plain.
        Mostrar(ResultadosObject, true);
        Escribe(resultado, I18NDictionary::GetText("hasEmpatado"));
        Mostrar(gatito, false);
        Marco(player1, false);
        Marco(player2, false);
    }
    s->TerminaPrimeraSesion();
    ScoreRefused();  // the refusal may have come before the screen opened
}

// All the notices are set together, so whichever window is showing has its own. Aplica does
// nothing unless the score was refused, and repeating the call gives the same picture, so it can
// run from Start and again on a later refusal.
void ResultadosNewManager::ScoreRefused() {
    PuntuacionNoContada::Aplica(
        {avisoNoContada, avisoNoContadaGanar, avisoNoContadaPerder},
        {Find("GanarObject/panel/premioLabel"), Find("GanarObject/panel/moneda"), coinsGanadas,
         Find("GanarObject/panel/copa"), copasGanadas, Find("PerderObject/panel/animo")});
}

// "recuadroGanar" is the gold frame, "recuadroNormal" the plain one.
void ResultadosNewManager::Marco(lm::Node* jugador, bool ganador) {
    if (!jugador) return;
    lm::ImageComponent& img = jugador->Image();
    // Width and colour are both set in either case, so a frame can go from gold back to plain: 12
    // for the winner, 6 otherwise.
    img.outlineWidth = ganador ? 12 : 6;
    img.outlineColor = ganador ? lm::Color::Hex(0xFFD54A) : lm::Color::Hex(0xD8C7F7);
}

// The mascot's face: "gatitoFeliz" smiles, "gatitoTriste" frowns.
void ResultadosNewManager::Mascota(const char* cara) {
    if (!gatito) return;
    gatito->SetActive(true);
    // Any name other than "gatitoFeliz" gives the frown. The mouth is a "u", so 0 degrees smiles
    // and 180 turns it over; the angle is absolute, so repeated calls do not add up.
    const bool feliz = std::string(cara) == "gatitoFeliz";
    if (lm::Node* boca = gatito->Find("boca")) boca->rotation = feliz ? 0 : 180;
}

void ResultadosNewManager::CabeceraGanada() {
    Mostrar(ResultadosObject, true);
    Escribe(resultado, I18NDictionary::GetText("hasGanadoMAyus"));
    Mascota("gatitoFeliz");
    Marco(player1, true);
    Marco(player2, false);
}

void ResultadosNewManager::CabeceraPerdida() {
    Mostrar(ResultadosObject, true);
    if (Analytics()) Analytics()->PartidaResultado(false);
    Escribe(resultado, I18NDictionary::GetText("hasPerdidoMayus"));
    Mascota("gatitoTriste");
    Marco(player1, false);
    Marco(player2, true);
}

// With a milestone pending the popup opens and the action waits for its confirm button; without
// one the action runs at once. For example, "SeeRanking" with milestoneType 2 shows the gems popup
// first, and the ranking opens after confirming. An unknown action leaves the stored one as it
// was.
void ResultadosNewManager::BotonPrincipal(const std::string& accion) {
    const bool conocida = accion == "PlayAgain" || accion == "SeeRanking" || accion == "GoToIsle";
    Services* s = Services::instance;
    if (s && s->Match().milestoneType >= 1)
        AbreMilestone();
    else if (conocida)
        Accion(accion);
    // The lambda keeps its own copy of the text, because the reference received here may be gone
    // by the time the popup is confirmed.
    if (conocida) accionConfirmar = [this, accion] { Accion(accion); };
}

void ResultadosNewManager::AbreMilestone() {
    Services* s = Services::instance;
    Mostrar(milestonePopup, true);
    const int tipo = s->Match().milestoneType;
    // Type 1 pays coins and type 2 gems. A type such as 3 still opens the popup but leaves both
    // slots as they were, and its confirm button goes on working.
    if (tipo != 1 && tipo != 2) {
        lm::Log::Warning("ResultadosNew: milestone type ", tipo, " has no icon; the popup keeps its set-up");
        return;
    }
    const std::string sufijo = I18NDictionary::GetText(tipo == 1 ? "keyCoins" : "keyGems");
    const std::string texto = std::to_string(s->Match().milestoneReward) + " " + sufijo;
    int slot = 0;
    for (lm::Node* n : {milestoneSlot1, milestoneSlot2}) {
        // The slot is counted before the null test, so the second one keeps its larger icon even
        // if the first is missing.
        ++slot;
        if (!n) continue;
        if (lm::Node* icono = n->Child("icono")) {
            // Earlier icons are removed first, since the popup can be opened more than once and
            // the drawings would pile up in the holder.
            for (auto& h : icono->Children())
                h->Destroy();
            ClipIsla::DibujaIcono(tipo == 1 ? "Moneda" : "Gema", icono);
            // The bonus slot's icon is the standard one, larger and glowing.
            icono->scale = slot == 2 ? lm::Vec2{1.25f, 1.25f} : lm::Vec2{1, 1};
        }
        Escribe(n->Child("cantidad"), texto);
    }
}

void ResultadosNewManager::ConfirmarMilestone() {
    Mostrar(milestonePopup, false);
    // The test matters because calling an empty std::function throws. The popup is hidden before
    // the action runs, since the action may leave this screen.
    if (accionConfirmar) accionConfirmar();
}

void ResultadosNewManager::Accion(const std::string& accion) {
    if (accion == "PlayAgain") {
        Sonido(&SoundManager::PlayButton);
        // The three exits are locked before GetMatch, so that further taps cannot request a second
        // match or open another screen meanwhile. The other two actions leave the buttons as they
        // are.
        for (lm::Node* b : {rankingButton, nuevaPartidaButton, cerrarButton})
            if (b) b->Button().interactable = false;
        Sonido(&SoundManager::PlayBeginButton);
        if (Services::instance) Services::instance->GetMatch();
    } else if (accion == "SeeRanking") {
        Sonido(&SoundManager::PlayButton);
        PantallaPendiente::Abrir(screens::kRanking);
    } else if (accion == "GoToIsle") {
        Sonido(&SoundManager::PlayButton);
        if (Services::instance) Services::instance->VeALaIslaQueToque();
    }
}

void ResultadosNewManager::AbreHasGanado() {
    // The ranking flag is set before the ranking is opened, and in this class only the win path
    // sets it.
    if (Services::instance) Services::instance->SetRankingDesdeJugar(true);
    Sonido(&SoundManager::PlayGanaCoins);
    Mostrar(GanarObject, false);
    Mostrar(confetti, false);
    CabeceraGanada();
    PantallaPendiente::Abrir(screens::kRanking);
}

// The way out of the loss window: it also ends in the ranking, but plays no sound and does not
// touch the ranking flag.
void ResultadosNewManager::AbreHasPerdido() {
    Mostrar(PerderObject, false);
    PantallaPendiente::Abrir(screens::kRanking);
    CabeceraPerdida();
}

void ResultadosNewManager::IrATienda() {
    Sonido(&SoundManager::PlayButton);
    PantallaPendiente::Abrir(screens::kTienda);
}

void ResultadosNewManager::UpdateCoins() {
    Services* s = Services::instance;
    if (!s) return;
    if (s->Wallet().userCoins < 0)
        lm::Log::Warning("ResultadosNew: negative coins (", s->Wallet().userCoins, ") shown as 0");
    // Negative amounts are shown as 0 and the stored ones are not changed: -5 coins reads "0" and
    // leaves a warning in the log. Gems and booster uses are limited in the same way, without the
    // warning.
    Escribe(coinsUsuario, std::to_string(s->Wallet().userCoins < 0 ? 0 : s->Wallet().userCoins));
    Escribe(gemasUsuario, std::to_string(s->Wallet().usergems < 0 ? 0 : s->Wallet().usergems));
    Escribe(usosBooster, std::to_string(s->Boosters().usosBooster < 0 ? 0 : s->Boosters().usosBooster));
}
