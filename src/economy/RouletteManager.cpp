/*
 * Runs one visit to the wheels, from filling the labels to leaving for the island. Open copies the
 * server's labels, Tirada starts the model, and Update carries its angles to the nodes until both
 * wheels stop. Two routines then run side by side, one for each wheel, and recogido makes the
 * second hold its prize until the first tap. MuestraPremio puts each shown prize in premios, and
 * the second tap posts those totals. The flags tirada, enviado and saliendo are never cleared, so
 * a spin, a post and an exit each happen at most once.
 */
#include "economy/RouletteManager.h"

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "economy/RouletteLayout.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Mostrar;

// A node the layout lacks is skipped. The actions passed here capture the controller, so it has to
// outlive the buttons.
void Enlaza(lm::Node* n, std::function<void()> accion) {
    if (n) n->Button().onClick = std::move(accion);
}

const std::string kDing1 = "sounds/ding1";
const std::string kDing2 = "sounds/ding";

}  // namespace

void RouletteManager::Open() {
    rouletteF = Nodo("rouletteF");
    rouletteS = Nodo("rouletteS");
    marker = Nodo("marker");
    spinbutton = Nodo("spinbutton");
    Enlaza(spinbutton, [this] { Tirada(); });
    Enlaza(Nodo("boton"), [this] { CheckEverythingCollected(); });
    Enlaza(Nodo("cerrar"), [this] { GoHome(true); });
    Enlaza(Nodo("tiendaButton"), [this] { IrALaTienda(); });

    if (Services* s = Services::instance) {
        // Copied, so the labels drawn now are the ones Presentacion reads the prize from, even if
        // the remote config changes during the visit.
        etiquetasF = s->Remote().ruletaF;
        etiquetasS = s->Remote().ruletaS;
    }
    RellenaCabecera();
    if (ZebAnalytics::instance) ZebAnalytics::instance->ShowSpin();
    // Counts the visit, not the spin: it is added even when there are no wheels to turn.
    pref::misionRuletaDiaria.Add(1);
    RellenaEtiquetas(rouletteF, etiquetasF);
    RellenaEtiquetas(rouletteS, etiquetasS);
    if (etiquetasF.empty() || etiquetasS.empty()) {
        // No wheel from the server: nothing to win, so nothing to spin.
        lm::Log::Warning("RouletteManager: the server sent no wheels; the spin is off");
        if (spinbutton) spinbutton->Button().interactable = false;
        Escribe(Nodo("chatbox1/Text"), I18NDictionary::GetText("ruletaNoDisponible"));
    }
    if (SoundManager::instance) audioSource.SetVolume(SoundManager::instance->volumenEfectos);
}

void RouletteManager::RellenaCabecera() {
    const Services* s = Services::instance;
    if (!s) return;
    Escribe(Nodo("barra/coinsUsuarioPill/coinsUsuario"), std::to_string(s->Wallet().userCoins));
    Escribe(Nodo("barra/copasUsuarioPill/copasUsuario"), s->Ranking().copasRanking);
    Escribe(Nodo("barra/gemasUsuarioPill/gemasUsuario"), std::to_string(s->Wallet().usergems));
    Escribe(Nodo("barra/usosBoosterPill/usosBooster"), std::to_string(s->DameUsosBoosterGenerales()));
}

// Slots and labels are paired by position, and the same index later picks the prize. Slots past
// the end of the list are hidden; labels past the last slot are not drawn.
void RouletteManager::RellenaEtiquetas(lm::Node* rueda, const std::vector<player::PremioRuleta>& etiquetas) {
    lm::Node* premiosNodo = rueda ? rueda->Child("premios") : nullptr;
    if (!premiosNodo) return;
    for (size_t i = 0; i < premiosNodo->Children().size(); ++i) {
        lm::Node* e = premiosNodo->Children()[i].get();
        const bool hay = i < etiquetas.size();
        e->SetActive(hay);
        if (!hay) continue;
        e->SetText(std::to_string(etiquetas[i].cantidad));
        e->opacity = 1;  // full colour
        roulette_layout::PonIcono(e->Child("icono"), etiquetas[i].icono);
    }
}

void RouletteManager::FijaTirada(float anguloF, float anguloS, int random, int random2) {
    modelo.SetAngulos(anguloF, anguloS);
    GiraRuedas();
    fijada = true;
    randomFijo = random;
    random2Fijo = random2;
}

void RouletteManager::Tirada() {
    // One spin a visit, and only of wheels the server published.
    if (tirada || etiquetasF.empty() || etiquetasS.empty()) return;
    tirada = true;
    if (spinbutton) spinbutton->Button().interactable = false;
    Boton();
    // No prize is picked here. The speeds set how long each wheel takes to slow down, and the
    // prize is read from the angle where it stops.
    const int random = fijada ? randomFijo : lm::Random::Shared().Range(800, 1199);
    const int random2 = fijada ? random2Fijo : lm::Random::Shared().Range(800, 1199);
    modelo.Tirada(random, random2);
    AnimaPuntero(true);
    if (ZebAnalytics::instance) ZebAnalytics::instance->SendMilestone("spin_wheel", true);
}

void RouletteManager::Update() {
    if (!modelo.Spinning()) return;
    const int tick = modelo.Avanza(lm::Time::DeltaTime(), audioSource.IsPlaying());
    GiraRuedas();
    PlayTick(tick);
    // Avanza clears Spinning on the frame that sets Parado, so this runs once and the next Update
    // returns at its first line.
    if (modelo.Parado()) Termina();
}

void RouletteManager::GiraRuedas() {
    // The model turns counter-clockwise; nodes turn clockwise.
    if (rouletteF) rouletteF->rotation = -modelo.Primera().angulo;
    if (rouletteS) rouletteS->rotation = -modelo.Segunda().angulo;
}

void RouletteManager::PlayTick(int tick) {
    if (tick == 0) return;
    audioSource.clip = tick == 1 ? kDing1 : kDing2;
    audioSource.Play();
}

// The old tweens are killed and the pose reset first, since the pointer may be caught anywhere
// between 0 and -14 degrees. The call with false is what ends the swing and the pulse.
void RouletteManager::AnimaPuntero(bool girando) {
    if (marker) {
        lm::Tweens::KillTarget(marker);
        marker->rotation = 0;
        if (girando) lm::Tweens::Rotate(marker, -14, 0.07f).SetLoops(-1, lm::LoopType::Yoyo);
    }
    if (spinbutton) {
        lm::Tweens::KillTarget(spinbutton);
        spinbutton->scale = {1, 1};
        if (girando) lm::Tweens::Scale(spinbutton, 0.92f, 0.25f).SetLoops(-1, lm::LoopType::Yoyo);
    }
}

// Both sectors are read now, from the stopping angles. The routines start together, but the second
// waits for the first tap before it shows its prize.
void RouletteManager::Termina() {
    AnimaPuntero(false);
    StartRoutine(Presentacion(true, modelo.SectorPrimera()), "PresentacionPrimera");
    StartRoutine(Presentacion(false, modelo.SectorSegunda()), "PresentacionSegunda");
}

// Eases a local copy of the angle, so the model keeps the one it stopped at. A wheel at 350 is in
// sector 0 and eases to 360; on the first wheel that sector shows label 6, on the second label 0.
lm::Routine RouletteManager::Presentacion(bool primera, int sector) {
    co_await lm::WaitSeconds(0.5f);
    lm::Node* rueda = primera ? rouletteF : rouletteS;
    float angulo = primera ? modelo.Primera().angulo : modelo.Segunda().angulo;
    const float objetivo = roulette::ObjetivoMasCercano(angulo, sector);
    while (!roulette::AcercaAlObjetivo(angulo, objetivo, lm::Time::DeltaTime())) {
        if (rueda) rueda->rotation = -angulo;
        co_await lm::NextFrame();
    }
    // The loop ends before drawing its last step, so the exact target is set here.
    if (rueda) rueda->rotation = -angulo;
    co_await lm::WaitSeconds(0.5f);

    const auto& etiquetas = primera ? etiquetasF : etiquetasS;
    const size_t indice =
        static_cast<size_t>(primera ? roulette::EtiquetaPrimera(sector) : roulette::EtiquetaSegunda(sector));
    const player::PremioRuleta premio = etiquetas.at(indice);
    if (primera) {
        Mostrar(Nodo("roulette_fadef"), true);
        Mostrar(Nodo("roulette_fadep"), true);
        CopiaEtiqueta(Nodo("reward_spotf"), premio, {0, -84});
        Mostrar(Nodo("reward_spotf"), true);
    } else {
        co_await lm::WaitUntil([this] { return recogido; });
        // Collected before this prize was shown: it was not sent, so it is not shown as won either.
        if (enviado) co_return;
        CopiaEtiqueta(Nodo("reward_spotp"), premio, {0, -84});
        Mostrar(Nodo("reward_spotp"), true);
        Mostrar(Nodo("reward_spotf"), false);
    }
    MuestraPremio(primera, premio);
}

lm::Node* RouletteManager::CopiaEtiqueta(lm::Node* spot, const player::PremioRuleta& premio, lm::Vec2 pos) {
    if (!spot) return nullptr;
    if (lm::Node* anterior = spot->Child("premio")) anterior->Destroy();
    lm::Node* copia = roulette_layout::Etiqueta(spot, "premio", pos, 80);
    copia->SetText(std::to_string(premio.cantidad));
    roulette_layout::PonIcono(copia->Child("icono"), premio.icono);
    copia->scale = {0.2f, 0.2f};
    lm::Tweens::Scale(copia, 1, 0.35f).SetEase(lm::Ease::OutBack);
    return copia;
}

void RouletteManager::MuestraPremio(bool primera, const player::PremioRuleta& premio) {
    Mostrar(Nodo("roulette_fadep"), true);
    Mostrar(Nodo("fondo"), true);
    Mostrar(Nodo("tap"), true);
    const std::string cantidad = std::to_string(premio.cantidad);
    Escribe(Nodo("quantity"), cantidad);
    roulette_layout::PonIcono(Nodo("currency"), premio.icono);
    Mostrar(Nodo("quantity"), true);
    Mostrar(Nodo("currency"), true);
    Mostrar(Nodo("chatbox1"), false);
    Escribe(Nodo("chatbox2/cantidad"), cantidad);
    roulette_layout::PonIcono(Nodo("chatbox2/icono"), premio.icono);
    Mostrar(Nodo("chatbox2"), true);
    Mostrar(Nodo("boton"), true);
    if (lm::Node* q = Nodo("quantity")) lm::Tweens::PunchScale(q, {0.25f, 0.25f}, 0.4f);
    if (SoundManager::instance) SoundManager::instance->PlayGanaCoins();
    // Recorded along with the display, so the totals posted later hold just the prizes that were
    // shown.
    premios.Registra(primera, premio.cantidad, premio.icono);
}

// The first tap only sets recogido, which frees the second wheel's routine; the next one posts.
// With 50 coins on the first wheel and 3 gems on the second, SendRuleta gets 50, 0, 0, 3 and the
// analytics get 50 and 3.
void RouletteManager::CheckEverythingCollected() {
    if (!recogido) {
        Boton();
        recogido = true;
        return;
    }
    if (enviado) return;  // one prize post a visit, however many taps arrive
    enviado = true;
    Boton();
    if (Services* s = Services::instance) {
        s->SendRuleta(premios.coinsfree, premios.gemasfree, premios.coinspremium, premios.gemaspremium);
        s->TerminaBonoDiario();
    }
    for (const char* n :
         {"tap", "cat", "chatbox2", "quantity", "currency", "reward_spotf", "reward_spotp", "boton"})
        Mostrar(Nodo(n), false);
    if (ZebAnalytics::instance)
        ZebAnalytics::instance->MandaRecompensasRuleta(premios.coinsfree + premios.coinspremium,
                                                       premios.gemasfree + premios.gemaspremium);
    GoHome(false);
}

// The flag saliendo covers both ways out, so closing while the prize reply is awaited does
// nothing. The closed path leaves at once, while the other waits for the reply.
void RouletteManager::GoHome(bool closed) {
    if (saliendo) return;
    saliendo = true;
    Services* s = Services::instance;
    if (s) s->SaleDeLaRuleta();
    if (closed) {
        Boton();
        if (ZebAnalytics::instance) ZebAnalytics::instance->Ruleta_cerrada();
        if (s) s->VeALaIslaQueToque();
        return;
    }
    StartRoutine(VuelveAlaIsla(), "VuelveAlaIsla");
}

lm::Routine RouletteManager::VuelveAlaIsla() {
    Services* s = Services::instance;
    if (!s) co_return;
    // The prize reply is awaited for as long as the HTTP client waits, and a little more; a reply that
    // never comes must not hold the player here.
    const double limite = s->Config().httpTimeoutSeconds + kMargenRespuesta;
    const double desde = lm::Time::RealtimeSinceStartup();
    co_await lm::WaitUntil([s, limite, desde] {
        return !s->Flags().esperandoRespuestaRuleta || lm::Time::RealtimeSinceStartup() - desde >= limite;
    });
    // Redrawn after the wait, so the bar shows the balances as they stand by then.
    RellenaCabecera();
    // Reached with the first flag still set when the time ran out, or with the second when the
    // prize was marked as failed. Either way the notice gets 2.5 seconds before the island.
    if (s->Flags().esperandoRespuestaRuleta || s->Flags().premioRuletaFallido) {
        lm::Log::Warning("RouletteManager: the prize was not confirmed by the server");
        PantallaPendiente::Aviso(I18NDictionary::GetText("ruletaSinRespuesta"));
        co_await lm::WaitRealtime(kAvisoSegundos);
    }
    s->VeALaIslaQueToque();
}

void RouletteManager::IrALaTienda() {
    Boton();
    PantallaPendiente::Abrir(screens::kTienda);
}

// Escape takes the close button's path, so once an exit has begun it changes nothing, though it
// still returns true.
bool RouletteManager::OnKey(std::string_view key) {
    if (key != "Escape") return false;
    GoHome(true);
    return true;
}
