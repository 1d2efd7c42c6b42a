// Match clock, warnings, pause, end of match and card switching.
#include <cmath>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BotonBooster.h"
#include "match/ColoresPartida.h"
#include "match/GameManager.h"
#include "match/LectorNumeros.h"
#include "match/PauseManager.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "services/SoundManager.h"

// Runs the timed side of a bingo match, from the start countdown to the handing over of the
// summary, plus pausing and switching between cards. SigueReloj reads the model's clock, shows it
// through TextoReloj and passes the last minute to SegundosFinales, whose flags stop a warning
// from repeating on later calls. The clock, the pause and both ways of ending share tiempoParado,
// gameEnded and partidaTerminada, and the last of these lets only the first ending deliver a
// summary. The card methods return to the positions and button heights that ColocaCartones
// records, so it has to run before them.
std::string GameManager::TextoReloj(float segundos) {
    if (segundos < 0) segundos = 0;
    int minutos = static_cast<int>(std::floor(segundos / 60));
    // Both parts round down, and the seconds get a leading zero below ten: 65.9 gives 1 and 5,
    // shown as "1:05", while 0.4 already shows "0:00".
    int resto = static_cast<int>(std::floor(std::fmod(segundos, 60.0f)));
    return std::to_string(minutos) + (resto < 10 ? ":0" : ":") + std::to_string(resto);
}

// Starts the voice and the banners as two independent timelines that match only through their
// durations. The banners take 1.1 s for the first and 0.6 s for each of the others, so they start
// at 0, 1.1, 1.7 and 2.3 s; the voice speaks at 0.5, 1.1, 1.7 and 2.3 s. Change one set of times
// and the other must follow.
void GameManager::CuentaAtrasParaComienzo() {
    StartRoutine(CuentaAtrasVoz(), "CuentaAtrasVoz");
    lm::Node* inicio = Find("banners/posicionInicialBanner");
    lm::Node* final_ = Find("banners/posicionFinalBanner");
    lm::Node* fuera = Find("banners/posicionFueraBanner");
    if (!inicio || !final_ || !fuera) return;
    auto& seq = lm::Tweens::NewSequence();
    const char* banners[4] = {"banners/cuentaAtrasEmpezar3", "banners/cuentaAtrasEmpezar2",
                              "banners/cuentaAtrasEmpezar1", "banners/empezarText"};
    for (int i = 0; i < 4; ++i) {
        lm::Node* b = Find(banners[i]);
        // A missing banner adds no gap to the sequence, so the ones after it run ahead of the
        // voice.
        if (!b) continue;
        b->position = inicio->position;
        seq.Append(lm::Tweens::Move(b, final_->position, i == 0 ? 1.0f : 0.5f).SetEase(lm::Ease::OutBack))
            .Append(lm::Tweens::Move(b, fuera->position, 0.1f));
    }
}

lm::Routine GameManager::CuentaAtrasVoz() {
    co_await lm::WaitSeconds(0.5f);
    // The reader is tested again after each wait, because it may have changed while the routine
    // was suspended.
    if (lector) lector->DiTresEmpezar();
    co_await lm::WaitSeconds(0.6f);
    if (lector) lector->DiDosEmpezar();
    co_await lm::WaitSeconds(0.6f);
    if (lector) lector->DiUnoEmpezar();
    co_await lm::WaitSeconds(0.6f);
    if (lector) lector->DiVamos();
}

// Carries the model's clock to the screen. The model decides when time is up; this method only
// reads it and sets the flags the rest of the match looks at.
void GameManager::SigueReloj() {
    if (!GetGameStarted() || partidaTerminada) return;
    // One second after zero the model stops the match: the screen's parts read it here.
    if (modelo->Acabada()) {
        // This check has to stay above the return below: once the end-of-time banner is up,
        // finDeTiempoMostrado ends every later call there, and gameEnded would not be set from
        // here.
        tiempoParado = true;
        gameEnded = true;
    }
    if (finDeTiempoMostrado || modelo->FinPorBingos()) return;
    if (modelo->TiempoAgotado()) {
        MuestraFinDeTiempo();
        return;
    }
    const float reloj = modelo->Reloj();
    // While the clock is stopped a queued ball stays queued, the text keeps its last value and no
    // warning is given.
    if (!tiempoParado) {
        if (bolaEnCola) NextBall();
        if (tiempoText) tiempoText->SetText(TextoReloj(reloj));
        // Only the last minute is passed on, as whole seconds: 29.9 arrives as 29 and sets off the
        // 30-second warning. If added time lifts the clock to 65, the warnings are re-armed only
        // once it is below 60 again.
        if (reloj > 0 && reloj < 60) SegundosFinales(static_cast<int>(std::floor(std::fmod(reloj, 60.0f))));
    }
    // This stands outside the stopped-clock test, so the hand can appear during a pause too.
    if (reloj < 21 && bingoButtonGold && bingoButtonGold->ActiveSelf() && manoBingo)
        manoBingo->SetActive(true);
    TickManosBooster(lm::Time::DeltaTime());
}

void GameManager::MuestraFinDeTiempo() {
    // Set first, since this flag is what makes SigueReloj call this method only once.
    finDeTiempoMostrado = true;
    // Written as fixed text because SigueReloj no longer refreshes the clock after this point.
    if (tiempoText) tiempoText->SetText("0:00");
    if (lm::Node* over = Find("banners/gameOverCartel")) {
        over->SetActive(true);
        lm::Tweens::Fade(over, 1, 1.0f);
    }
    // Only the balls stop here; gameEnded follows when SigueReloj finds the model finished.
    paraBolas = true;
}

// Gives the effects common to the timed warnings. The vibrar argument governs only the device's
// vibration; the screen shake happens either way. A null banner leaves out the movement and keeps
// the rest. The red text and faster music last until SegundosFinales undoes them above 30 seconds.
void GameManager::Aviso(lm::Node* banner, bool vibrar) {
    VibraTodo(false);
    if (tiempoText) tiempoText->Text().color = colores::kRojo;
    if (auto* sm = SoundManager::instance) {
        sm->PlayAvisoTiempo();
        sm->AceleraMusica();
    }
    if (vibrar) lm::Device::Vibrate();
    lm::Node* final_ = Find("banners/posicionFinalBanner");
    lm::Node* fuera = Find("banners/posicionFueraBanner");
    if (banner && final_ && fuera) {
        auto& seq = lm::Tweens::NewSequence();
        seq.Append(lm::Tweens::Move(banner, final_->position, 1.0f).SetEase(lm::Ease::OutBack))
            .Append(lm::Tweens::Move(banner, fuera->position, 0.1f));
    }
}

// Takes whole seconds from 0 to 59 and gives each warning once, guarded by its own flag. The tests
// are separate ifs, not a chain, so a first call with s = 8 gives the 30, 20 and 10 second
// warnings together, and the 45-second emoji as well. The flags for 3, 2 and 1 are not cleared
// here but in KillCuentaAtras, and the emoji flags are not cleared in either.
void GameManager::SegundosFinales(int s) {
    // Clearing rows first: after added time a warning can be given again.
    if (s > 30 && avisoDeTiempo) {
        avisoDeTiempo = false;
        if (auto* sm = SoundManager::instance) sm->DeceleraMusica();
        if (tiempoText) tiempoText->Text().color = colores::kNegro;
    }
    if (s > 20 && aviso20Segundos) {
        aviso20Segundos = false;
        if (tweenPulsoReloj) lm::Tweens::Kill(tweenPulsoReloj, false);
        tweenPulsoReloj = 0;
        // The pulse may be stopped in the middle of a swing, so the normal size has to be put back
        // by hand.
        if (tiempoText) tiempoText->scale = {1, 1};
    }
    if (s > 10 && avisoTiempo10Segundos) avisoTiempo10Segundos = false;

    if (s < 30 && !avisoDeTiempo) {
        avisoDeTiempo = true;
        // No banner is passed because the 30-second one moves differently: it glides in and
        // returns to its starting place, 1.5 s each way, instead of leaving by the outer position.
        Aviso(nullptr, false);
        if (lm::Node* b = Find("banners/quedan30segunos")) {
            lm::Node* inicio = Find("banners/posicionInicialBanner");
            lm::Node* final_ = Find("banners/posicionFinalBanner");
            if (inicio && final_) {
                b->position = inicio->position;
                auto& seq = lm::Tweens::NewSequence();
                seq.Append(lm::Tweens::Move(b, final_->position, 1.5f))
                    .Append(lm::Tweens::Move(b, inicio->position, 1.5f));
            }
        }
    }
    if (s < 21 && !aviso20Segundos) {
        aviso20Segundos = true;
        // The pulse loops without end, so its id is kept; the branch for more than 20 seconds
        // needs it to stop the tween.
        if (tiempoText)
            tweenPulsoReloj = lm::Tweens::Scale(tiempoText, 1.5f, 1.0f).SetLoops(-1, lm::LoopType::Yoyo).Id();
    }
    if (s < 10 && !avisoTiempo10Segundos) {
        avisoTiempo10Segundos = true;
        Aviso(nullptr, false);
    }
    if (s < 4 && !avisoTiempo3Segundos) {
        avisoTiempo3Segundos = true;
        Aviso(Find("banners/cuentaAtras3"), true);
        if (lector) lector->DiTres();
    }
    if (s < 3 && !avisoTiempo2Segundos) {
        avisoTiempo2Segundos = true;
        Aviso(Find("banners/cuentaAtras2"), true);
        if (lector) lector->DiDos();
    }
    if (s < 2 && !avisoTiempo1Segundo) {
        avisoTiempo1Segundo = true;
        Aviso(Find("banners/cuentaAtras1"), true);
        if (lector) lector->DiUno();
    }
    if (s < 45 && !avisoEmoji45) {
        avisoEmoji45 = true;
        // The comparison is strict, so a tie with the rival shows the tear.
        EmojiUsuario(GetPuntos() > PuntosRivalMostrados() ? Emoji::satisfecho : Emoji::lagrima);
    }
    if (s < 5 && !avisoEmoji5) {
        avisoEmoji5 = true;
        EmojiUsuario(GetPuntos() > PuntosRivalMostrados() ? Emoji::satisfecho : Emoji::lagrima);
    }
}

void GameManager::VibraTodo(bool /*vibrafuerte*/) {
    // Shakes the screen's top-level groups; balls, banners and the bar keep still.
    for (auto& hijo : Root()->Children()) {
        const std::string& n = hijo->name;
        if (n == "Rack" || n == "banners" || n == "barra" || n == "Fondo" || !hijo->ActiveSelf()) continue;
        // The last test accepts names that begin with "carton": "carton2" shakes, while
        // "botonCarton2" does not, because rfind with position 0 looks only at the start and case
        // matters.
        if (n != "Cabecera" && n != "cartonGrande" && n.rfind("carton", 0) != 0 && n != "zonaBoosters" &&
            n != "bingoButton")
            continue;
        lm::Vec2 base = hijo->position;
        lm::Tweens::KillTarget(hijo.get(), true);
        lm::Node* nodo = hijo.get();
        lm::Tweens::ShakePosition(nodo, 0.3f, 2, 100).OnComplete([nodo, base] { nodo->position = base; });
    }
}

// Takes the countdown off the screen and re-arms it. Tweens are killed before the nodes are put
// back, otherwise a running move would carry the banner away again.
void GameManager::KillCuentaAtras() {
    lm::Node* inicio = Find("banners/posicionInicialBanner");
    for (const char* n :
         {"banners/cuentaAtras3", "banners/cuentaAtras2", "banners/cuentaAtras1", "banners/juegoTerminado"}) {
        lm::Node* b = Find(n);
        if (!b || !inicio) continue;
        lm::Tweens::KillTarget(b);
        b->position = inicio->position;
    }
    if (lm::Node* over = Find("banners/gameOverCartel")) {
        lm::Tweens::KillTarget(over);
        // The sign is hidden by opacity alone and stays active.
        over->opacity = 0;
    }
    // With these cleared, SegundosFinales can count 3, 2, 1 again if the clock passes through them
    // once more.
    avisoTiempo3Segundos = avisoTiempo2Segundos = avisoTiempo1Segundo = false;
}

ResumenPartida GameManager::Resumen(bool quitada) const {
    ResumenPartida r = LineasDePuntos();
    r.partidaQuitada = quitada;
    return r;
}

// Common last step of both endings; the callers set partidaTerminada beforehand, so it runs once
// for a match. The final screen is switched on before the hook fills it.
void GameManager::EntregaResumen(bool quitada) {
    if (finalScreen) {
        finalScreen->SetActive(true);
        finalScreen->opacity = 1;
    }
    // The summary is taken before the quit entry is applied, so it shows the score as it stood
    // when the player left. The record is saved after that entry.
    ResumenPartida r = Resumen(quitada);
    if (quitada) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::abandonar));
    GuardaRegistro(r);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "end"},
                                  {"quit", quitada},
                                  {"score", r.puntosAcumulados},
                                  {"rival", PuntosRivalMostrados()},
                                  {"daubs", r.marcasCorrectas},
                                  {"bingos", r.bingosTotales},
                                  {"penalties", r.penalizaciones}});
    if (hooks.finalScreenInit)
        hooks.finalScreenInit(r);
    else
        lm::Log::Info("match ended: ", r.puntosAcumulados, " points (no summary attached)");
}

// Normal end of the match. Unlike FuerzaFinPartida it counts towards the missions and hands the
// rival's score to Services, which happens before the summary hook runs.
void GameManager::FinPartida() {
    if (partidaTerminada) return;
    partidaTerminada = true;
    if (panelTerminarJuego) panelTerminarJuego->SetActive(false);
    gameEnded = true;
    tiempoParado = true;
    pref::misionPartidasJugadasDiarias.Add(1);
    if (Services* s = Services::instance) s->SetPuntosRival(PuntosRivalMostrados());
    EntregaResumen(false);
    pref::misionPuntosPorPartida.Set(GetPuntos());
}

// End by quitting. It shares the partidaTerminada guard with FinPartida, so whichever comes second
// does nothing. It also hides the pause window, from which the match may have been left.
void GameManager::FuerzaFinPartida() {
    if (partidaTerminada) return;
    partidaTerminada = true;
    gameEnded = true;
    tiempoParado = true;
    if (panelTerminarJuego) panelTerminarJuego->SetActive(false);
    if (pauseManager) pauseManager->Ocultar(0);
    EntregaResumen(true);
}

void GameManager::PausePulsado() {
    if (MarcaLibreActiva() || gameEnded) return;
    // An already stopped clock (a window, the panel) is not paused again.
    const bool soloElFin = modelo && modelo->OfreceSoloElFin();
    // This has to be read before tiempoParado is set below, or the model would never receive the
    // pause entry.
    if (!soloElFin && !tiempoParado) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::pausa));
    // When the model offers nothing but the end, the finishing panel takes the place of the pause
    // window, and this method leaves the clock's flag alone.
    if (soloElFin) {
        if (panelTerminarJuego) {
            panelTerminarJuego->SetActive(true);
            panelTerminarJuego->opacity = 0;
            lm::Tweens::Fade(panelTerminarJuego, 1, 0.3f);
        }
        return;
    }
    if (pauseManager) pauseManager->Mostrar(0.3f);
    tiempoParado = true;
}

void GameManager::ReanudarJuego() {
    if (gameEnded) return;
    // The model is asked first because PausePulsado can show the window over an already stopped
    // clock without sending a pause entry; there is then nothing to resume in the model.
    if (modelo && modelo->EnPausa()) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::reanudar));
    if (pauseManager) pauseManager->Ocultar(0.01f);
    if (panelTerminarJuego) panelTerminarJuego->SetActive(false);
    tiempoParado = false;
}

// ---------------------------------------------------------------------------------------------------
// Cards

void GameManager::ColocaCartones() {
    // Other layouts are left as they are, and nothing is recorded for them here.
    if (cartonesEnPantalla != 3) return;
    // Two cards sit side by side in the middle; three fill the grid the layout gives.
    if (modo2Cartones) {
        auto mueve = [](lm::Node* carton, lm::Node* tab, lm::Vec2 destino) {
            if (!carton) return;
            // The tab keeps its distance from the card, so it must move first, while the card's
            // old position is still known. A tab 150 above its card ends 150 above the new place.
            if (tab) tab->position = destino + (tab->position - carton->position);
            carton->position = destino;
        };
        mueve(carton1, cartulina1, {-265, 60});
        mueve(carton2, cartulina2, {265, 60});
        // The card buttons go in a row under the two cards.
        for (int i = 1; i <= 2; ++i)
            if (lm::Node* b = Find("botonCarton" + std::to_string(i)))
                b->position = {-420.f + (i - 1) * 130, 400};
        if (lm::Node* completo = Find("botonCartonCompleto")) completo->position = {420, 400};
    }
    // Heights are read after the rearrangement, so with two cards the first two buttons record
    // 400. MueveBotonCarton measures from these values.
    for (int i = 0; i < 3; ++i)
        if (lm::Node* b = Find("botonCarton" + std::to_string(i + 1))) alturaBotones[i] = b->position.y;
    // These are the home positions that RestauraCartones returns to; a missing card gets a default
    // vector that is not used.
    posicionesCartones = {carton1 ? carton1->position : lm::Vec2{}, carton2 ? carton2->position : lm::Vec2{},
                          carton3 ? carton3->position : lm::Vec2{}};
}

void GameManager::MueveBotonCarton(lm::Node* boton, bool alto, bool pulsable) {
    if (!boton) return;
    boton->Button().interactable = pulsable;
    // A pressed-in button sits lower; the buttons that may be pressed stand at full height.
    int i = boton->name.back() - '1';
    float base = i >= 0 && i < 3 ? alturaBotones[i] : boton->position.y;
    // The target is computed from the recorded height and not the current one, so repeated presses
    // do not add up: 400 becomes 422 and stays there. A larger y is lower on the screen.
    lm::Tweens::MoveY(boton, alto ? base : base + 22, 0.3f);
}

// Hides the other cards with their tabs and sets an absolute place and size, so going straight
// from card 2 to card 3 needs no restoring in between. The card left behind stays enlarged, though
// hidden, until RestauraCartones runs.
void GameManager::Enfoca(lm::Node* carton, int numero) {
    // A card shown alone is brought to the middle and enlarged for reading.
    for (int i = 1; i <= 3; ++i) {
        lm::Node* c = i == 1 ? carton1 : i == 2 ? carton2 : carton3;
        lm::Node* tab = i == 1 ? cartulina1 : i == 2 ? cartulina2 : cartulina3;
        if (!c) continue;
        bool este = c == carton;
        c->SetActive(este);
        if (tab) tab->SetActive(este);
        if (este) {
            c->position = {0, 60};
            c->scale = {1.7f, 1.7f};
        }
    }
    (void)numero;
}

void GameManager::RestauraCartones() {
    lm::Node* cs[3] = {carton1, carton2, carton3};
    for (int i = 0; i < 3; ++i) {
        if (!cs[i]) continue;
        cs[i]->scale = {1, 1};
        cs[i]->position = posicionesCartones[i];
    }
}

// Returns to the view with all the cards in play, not to card 1 alone. Positions and sizes are
// restored first, since Enfoca may have enlarged a card. With a single card the buttons are not
// touched.
void GameManager::MuestraCarton1() {
    RestauraCartones();
    if (carton1) carton1->SetActive(true);
    if (cartulina1) cartulina1->SetActive(CartonesEnJuego() > 1);
    bool varios = modo2Cartones || modo3Cartones;
    if (carton2) carton2->SetActive(varios);
    if (cartulina2) cartulina2->SetActive(varios);
    if (carton3) carton3->SetActive(modo3Cartones);
    if (cartulina3) cartulina3->SetActive(modo3Cartones);
    if (varios) {
        for (int i = 1; i <= CartonesEnJuego(); ++i)
            if (lm::Node* b = Find("botonCarton" + std::to_string(i))) b->SetActive(true);
        // The button of the current view is lowered and locked, and the others are raised and can
        // be pressed; MuestraCarton2 and MuestraCarton3 follow the same rule.
        MueveBotonCarton(Find("botonCarton1"), false, false);
        MueveBotonCarton(Find("botonCarton2"), true, true);
        if (modo3Cartones) MueveBotonCarton(Find("botonCarton3"), true, true);
    }
}

void GameManager::MuestraCarton2() {
    if (!modo2Cartones && !modo3Cartones) return;
    Enfoca(carton2, 2);
    MueveBotonCarton(Find("botonCarton1"), true, true);
    MueveBotonCarton(Find("botonCarton2"), false, false);
    if (modo3Cartones) MueveBotonCarton(Find("botonCarton3"), true, true);
}

void GameManager::MuestraCarton3() {
    if (!modo3Cartones) return;
    Enfoca(carton3, 3);
    MueveBotonCarton(Find("botonCarton1"), true, true);
    MueveBotonCarton(Find("botonCarton2"), true, true);
    MueveBotonCarton(Find("botonCarton3"), false, false);
}

// One button both shows and hides the overlay, choosing by its opacity. A press during a fade
// matches neither limit and is ignored, so two opposite fades do not run together. After fading
// out the overlay stays active at zero opacity.
void GameManager::CartonCompleto() {
    if (!GetGameStarted()) return;
    lm::Node* overlay = Find("overlayCartonCompleto");
    if (!overlay) return;
    overlay->SetActive(true);
    if (overlay->opacity <= 0.001f)
        lm::Tweens::Fade(overlay, 1, 0.5f);
    else if (overlay->opacity >= 0.999f)
        lm::Tweens::Fade(overlay, 0, 0.5f);
}
