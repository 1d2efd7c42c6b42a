/*
 * Fills the classic results screen from the finished match and answers its buttons. Open looks up
 * the nodes and binds the clicks, and Start relies on those pointers to write both scores and
 * switch on one of three looks: win, loss or draw. The outcome comes from
 * ResultadosNewManager::Decide, so both results screens judge a match by the same rule. Scores,
 * names and prizes are read from Services, and the next match or the island is asked of it too.
 */
#include "progression/ResultadosManager.h"

#include <string>

#include "backend/Services.h"
#include "platform/Tween.h"
#include "progression/PantallaPendiente.h"
#include "progression/ResultadosNewManager.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

namespace {

using pantalla::Escribe;
using pantalla::Mostrar;

}  // namespace

ResultadosManager::~ResultadosManager() {}

void ResultadosManager::Open() {
    tuNombre = Find("marcador/tuNombre");
    tusPuntos = Find("marcador/tusPuntos");
    rivalNombre = Find("marcador/rivalNombre");
    rivalPuntos = Find("marcador/rivalPuntos");
    resultado = Find("resultado");
    bandaGanar = Find("bandaGanar");
    bandaPerder = Find("bandaPerder");
    bandaEmpatar = Find("bandaEmpatar");
    brillos = Find("brillos");
    for (int i = 0; i < 4; ++i)
        estrellas[i] = Find("estrella" + std::to_string(i + 1));
    perroGanar = Find("perroGanar");
    perroPerder = Find("perroPerder");
    imagenGanar = Find("marcador/imagenGanar");
    imagenPerder = Find("marcador/imagenPerder");
    rivalGanar = Find("marcador/rivalGanar");
    rivalperder = Find("marcador/rivalperder");
    coins = Find("premio/coins");
    copas = Find("premio/copas");
    nuevaPartidaButton = Find("botones/nuevaPartidaButton");
    rankingButton = Find("botones/rankingButton");
    botonFreeCoins = Find("botones/botonFreeCoins");
    rellenoBoton = Find("botones/nuevaPartidaButton/rellenoBoton");
    // These callbacks hold a plain this, so they may run only while the controller is alive. Each
    // button is tested first, so a layout without it still opens.
    if (nuevaPartidaButton) nuevaPartidaButton->Button().onClick = [this] { EntraNuevaPartida(); };
    if (rankingButton) rankingButton->Button().onClick = [this] { Continuar(); };
    if (botonFreeCoins) botonFreeCoins->Button().onClick = [this] { VerVideo(); };
    if (lm::Node* b = Find("botones/volverButton")) b->Button().onClick = [this] { VolverAHome(); };
}

void ResultadosManager::Start() {
    Services* s = Services::instance;
    if (!s) return;
    Escribe(tuNombre, s->Profile().user);
    Escribe(tusPuntos, std::to_string(s->Match().tusPuntos));
    Escribe(rivalNombre, s->Match().rival);
    Escribe(rivalPuntos, std::to_string(s->Match().puntosRival));
    ZebAnalytics* a = ZebAnalytics::instance;
    // The outcome is worked out from the two scores and not read from the match: 120 against 90 is
    // a win, 90 against 90 a draw.
    const auto estado = ResultadosNewManager::Decide(s->Match().tusPuntos, s->Match().puntosRival);
    if (estado == ResultadosNewManager::Resultado::Ganado) {
        Escribe(resultado, I18NDictionary::GetText("hasGanado"));
        if (SoundManager::instance) SoundManager::instance->PlayAplauso();
        if (a) a->PartidaResultado(true);
        // The builder leaves these nodes active, so each branch has to name them in its show or
        // its hide list. One left out of both would appear with the wrong result.
        for (lm::Node* n : {bandaGanar, brillos, perroGanar, imagenGanar, rivalperder})
            Mostrar(n, true);
        for (lm::Node* n : {bandaPerder, bandaEmpatar, perroPerder, imagenPerder, rivalGanar})
            Mostrar(n, false);
        for (lm::Node* e : estrellas) {
            Mostrar(e, true);
            // The target is relative to the built angle, from 45 to 405. Linear ease and endless
            // incremental loops join the turns without a pause or a jump back.
            if (e)
                lm::Tweens::Rotate(e, e->rotation + 360, 2)
                    .SetEase(lm::Ease::Linear)
                    .SetLoops(-1, lm::LoopType::Incremental);
        }
        Crece(perroGanar);
        Escribe(coins, std::to_string(s->Match().coinsQueGanas));
        Escribe(copas, std::to_string(s->Match().copasQueGanas));
        NuevaPartida();
    } else if (estado == ResultadosNewManager::Resultado::Perdido) {
        Escribe(resultado, I18NDictionary::GetText("hasPerdido"));
        if (SoundManager::instance) SoundManager::instance->PlayPerder();
        if (a) a->PartidaResultado(false);
        for (lm::Node* n : {bandaPerder, perroPerder, imagenPerder, rivalGanar})
            Mostrar(n, true);
        for (lm::Node* n : {bandaGanar, bandaEmpatar, brillos, perroGanar, imagenGanar, rivalperder})
            Mostrar(n, false);
        for (lm::Node* e : estrellas)
            Mostrar(e, false);
        Crece(perroPerder);
        // After a loss the free-coins button takes the play-again button's place if the remote
        // settings allow it; otherwise the centre stays empty. That is why this branch does not
        // start the fill.
        Mostrar(nuevaPartidaButton, false);
        Mostrar(botonFreeCoins, s->Remote().lostActive);
        Mostrar(Find("premio"), false);
    } else {
        Escribe(resultado, I18NDictionary::GetText("hasEmpatado"));
        for (lm::Node* n :
             {bandaGanar, bandaPerder, brillos, perroGanar, perroPerder, imagenGanar, rivalGanar})
            Mostrar(n, false);
        for (lm::Node* e : estrellas)
            Mostrar(e, false);
        // Both loss labels are blank, so in a draw neither side is marked as the winner.
        for (lm::Node* n : {bandaEmpatar, imagenPerder, rivalperder})
            Mostrar(n, true);
        Mostrar(Find("premio"), false);
        if (a) a->PartidaEmpate();
        NuevaPartida();
    }
}

void ResultadosManager::Crece(lm::Node* perro) {
    if (!perro) return;
    // The zero scale is set at once, so the dog stays unseen during the delay and then grows to
    // full size.
    perro->scale = {0, 0};
    lm::Tweens::Scale(perro, 1.0f, 1.0f).SetDelay(1.0f).SetEase(lm::Ease::Linear);
}

void ResultadosManager::NuevaPartida() {
    if (!rellenoBoton) return;
    // A fill still running must be stopped before the reset, or two tweens would drive the same
    // fillAmount. No callback hangs on its end: the match is asked for by the click.
    lm::Tweens::KillTarget(rellenoBoton);
    rellenoBoton->Image().fillAmount = 0;
    lm::Tweens::Fill(rellenoBoton, 1, 10).SetEase(lm::Ease::Linear);
}

void ResultadosManager::Continuar() {
    PantallaPendiente::Abrir(screens::kRanking);
}

void ResultadosManager::EntraNuevaPartida() {
    // Both buttons are locked before the match is requested, so a second tap cannot ask for
    // another one or leave for the ranking. Nothing in this class unlocks them.
    for (lm::Node* b : {rankingButton, nuevaPartidaButton})
        if (b) b->Button().interactable = false;
    if (SoundManager::instance) SoundManager::instance->PlayBeginButton();
    if (Services::instance) Services::instance->GetMatch();
}

void ResultadosManager::VolverAHome() {
    if (Services::instance) Services::instance->VeALaIslaQueToque();
}

void ResultadosManager::VerVideo() {
    // Services is needed as well as the ads object, because the placement comes from the remote
    // settings.
    if (ZebAds::instance && Services::instance)
        ZebAds::instance->VerRewardedAd(Services::instance->Remote().placementLost, false);
}
