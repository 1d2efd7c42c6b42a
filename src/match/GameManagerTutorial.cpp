// The guided first match: introduction pages, the called-number and first-bingo pages, booster tips.
#include "backend/PreferenceKeys.h"
#include "match/BolaDeOroManager.h"
#include "match/GameManager.h"
#include "match/PauseManager.h"
#include "match/TextosPartida.h"
#include "platform/Time.h"
#include "services/VariablesRemotas.h"

namespace {
// Finds a page by its number under TutorialGroup. The result can be null, and the callers in this
// file test it or pass it to MostrarPagina, which accepts null.
lm::Node* Pagina(lm::Node* root, int n) {
    return root->Find("TutorialGroup/tutorial" + std::to_string(n));
}
}  // namespace

// Shows or hides a page at once, without a fade. The x position is reset because IrAPagina leaves
// old pages at -1400.
void GameManager::MostrarPagina(lm::Node* pagina, bool visible) {
    if (!pagina) return;
    pagina->SetActive(visible);
    pagina->opacity = visible ? 1.0f : 0.0f;
    if (visible) pagina->position.x = 0;
}

void GameManager::MuestraGrupoTutorial(bool visible) {
    if (lm::Node* grupo = Find("TutorialGroup")) {
        grupo->SetActive(visible);
        // Full opacity is restored even when hiding, since Tutorial starts its fade from zero and
        // a later page must not inherit a half-faded group.
        grupo->opacity = 1;
    }
}

// Lights one of the three dots and dims the others to 0.3; passing 0 dims them all.
void GameManager::PuntosTutorial(int encendido) {
    for (int i = 1; i <= 3; ++i)
        if (lm::Node* p = Find("TutorialGroup/puntos" + std::to_string(i)))
            p->opacity = i == encendido ? 1.0f : 0.3f;
}

void GameManager::TextoPagina(int n, const char* clave) {
    if (lm::Node* t = Find("TutorialGroup/tutorial" + std::to_string(n) + "/texto"))
        t->SetText(Traduce(clave));
}

// Slides the previous page out while the new one fades in, then advances pasoTutorial, which keeps
// it equal to the page on view. Meant for n from 2 up, as it looks for page n - 1.
void GameManager::IrAPagina(int n) {
    lm::Node* nueva = Pagina(Root(), n);
    lm::Node* vieja = Pagina(Root(), n - 1);
    if (nueva) {
        nueva->SetActive(true);
        nueva->position.x = 0;
        nueva->opacity = 0;
        lm::Tweens::Fade(nueva, 1, 0.5f).SetUpdate(true);
    }
    if (vieja) {
        lm::Node* v = vieja;
        lm::Tweens::MoveX(v, -1400, 0.5f).SetUpdate(true).OnComplete([v] { v->SetActive(false); });
    }
    ++pasoTutorial;
}

// The same pages serve the introduction and the tips during play, so secuenciaTutorial decides
// what the button means. During play, page 3 is the first-bingo page, and its button also makes
// the claim.
void GameManager::BotonPaginaTutorial(int pagina) {
    if (secuenciaTutorial) {
        SiguienteTutorial();
        return;
    }
    if (pagina == 3)
        TutorialBingo();
    else
        TutorialSiguiente();
}

void GameManager::SiguienteTutorial() {
    switch (pasoTutorial) {
        case 1:
            PuntosTutorial(2);
            IrAPagina(2);
            return;
        case 2:
            PuntosTutorial(3);
            IrAPagina(3);
            // On the first run the introduction ends after page 3: step 9 has no case, so the next
            // press falls through to the closing code. When pref::Tutorial is already 1 the step
            // stays 3 and the pages go on to 8.
            if (!pref::Tutorial.Exists() || pref::Tutorial.Get() != 1) pasoTutorial = 9;
            return;
        case 3:
            PuntosTutorial(0);
            IrAPagina(4);
            return;
        case 4:
        case 5:
        case 6:
        case 7:
            IrAPagina(pasoTutorial + 1);
            return;
        default:
            break;
    }
    for (int i = 1; i <= 9; ++i)
        MostrarPagina(Pagina(Root(), i), false);
    MuestraGrupoTutorial(false);
    secuenciaTutorial = false;
    // A repeat viewing goes back to the pause window and does not start a match. This has to be
    // read before the preference is set below.
    if (pref::Tutorial.Get() == 1) {
        if (pauseManager) pauseManager->Mostrar(0);
        return;
    }
    pref::Tutorial.Set(1);
    lm::Time::SetTimeScale(1);
    ArrancaPartida();
}

void GameManager::Tutorial() {
    pasoTutorial = 1;
    secuenciaTutorial = true;
    for (int i = 1; i <= 9; ++i) {
        lm::Node* p = Pagina(Root(), i);
        if (!p) continue;
        // A slide still running from an earlier viewing would switch its page off when it
        // completes, so tweens are killed before the pages are reset.
        lm::Tweens::KillTarget(p);
        p->position.x = 0;
        if (i >= 2) MostrarPagina(p, false);
    }
    // Pages 2 and 3 get other texts during play, from CheckCasillas and FirstBingo, so the
    // introduction's own texts are put back each time.
    TextoPagina(2, "tutorial2");
    TextoPagina(3, "tutorial3");
    PuntosTutorial(1);
    MuestraGrupoTutorial(true);
    MostrarPagina(Pagina(Root(), 1), true);
    if (lm::Node* grupo = Find("TutorialGroup")) {
        // Comes after MuestraGrupoTutorial, which sets the opacity to 1 and would undo the start
        // of the fade.
        grupo->opacity = 0;
        lm::Tweens::Fade(grupo, 1, 0.5f).SetUpdate(true);
    }
}

// Points at a called number on card 1, then freezes the match until the page's button is pressed.
// It leaves at once if the number is not on that card, Tutorial2 is 1 or the chosen casino is not
// 1.
lm::Routine GameManager::CheckCasillas(ParNumero bola) {
    bool enCarton1 = false;
    for (const ParNumero& p : numerosCarton)
        enCarton1 = enCarton1 || p == bola;
    if (!enCarton1 || pref::Tutorial2.Get() == 1 || pref::casinoElegido.Get() != 1) co_return;
    co_await lm::WaitSeconds(1.0f);
    Casilla* celda = GetCasilla(bola.letra, bola.numero, 1);
    // Another page or the end may have come first; then the next number on the card is pointed at.
    if (!celda || celda->yaPulsada || gameEnded || pref::Tutorial2.Get() == 1 || lm::Time::TimeScale() == 0)
        co_return;
    // Kept so that TutorialSiguiente can press this cell when the page closes.
    casillaBoton = celda;
    if (lm::Node* mano = Find("TutorialGroup/tutorialHand")) {
        mano->SetActive(true);
        mano->SetWorldPosition(celda->HandPos() + lm::Vec2{40, 70});
        if (lm::Node* t = mano->Child("casillaTutorialText")) t->SetText(std::to_string(bola.numero));
        if (lm::Node* brillo = Find("TutorialGroup/tutorialShine")) {
            brillo->SetActive(true);
            brillo->SetWorldPosition(celda->HandPos());
        }
    }
    MuestraGrupoTutorial(true);
    MostrarPagina(Pagina(Root(), 2), true);
    TextoPagina(2, "tutorialNumeroCantado");
    lm::Time::SetTimeScale(0);
}

// Closes whatever page is open, records it in TutorialPaso and lets time run again, starting the
// match if it had not begun.
void GameManager::TutorialSiguiente() {
    bool ultimaFueLlamada = false;
    for (int i = 1; i <= 9; ++i) {
        lm::Node* p = Pagina(Root(), i);
        if (!p || !p->ActiveSelf()) continue;
        pref::TutorialPaso.Set(i, 1);
        MostrarPagina(p, false);
        // Overwritten by each active page, so it is true only if the last one found was page 2,
        // the called number.
        ultimaFueLlamada = i == 2;
    }
    MostrarPagina(Find("TutorialGroup/firstBingo"), false);
    if (lm::Node* mano = Find("TutorialGroup/tutorialHand")) mano->SetActive(false);
    if (lm::Node* brillo = Find("TutorialGroup/tutorialShine")) brillo->SetActive(false);
    MuestraGrupoTutorial(false);
    if (!GetGameStarted()) ArrancaPartida();
    lm::Time::SetTimeScale(1);
    if (!gameEnded) tiempoParado = false;
    if (ultimaFueLlamada && casillaBoton) {
        Casilla* c = casillaBoton;
        // Cleared before the press, so that the same cell is not pressed again by a later closing.
        casillaBoton = nullptr;
        c->PulsaCasilla();
    }
}

lm::Routine GameManager::FirstBingo() {
    co_await lm::WaitSeconds(0.3f);
    if (pref::primerBingo.Get() != 0) co_return;
    // primerBingo goes from 0 to 1 here and from 1 to 2 in BingoScreen, so each page gets one
    // chance. It advances even if the conditions below keep this page from showing.
    pref::primerBingo.Set(1);
    if (pref::Tutorial3.Get() == 1 || pref::casinoElegido.Get() != 1 || gameEnded) co_return;
    MuestraGrupoTutorial(true);
    MostrarPagina(Pagina(Root(), 3), true);
    TextoPagina(3, "tutorialPrimerBingo");
    lm::Time::SetTimeScale(0);
}

void GameManager::TutorialBingo() {
    MostrarPagina(Pagina(Root(), 3), false);
    pref::Tutorial3.Set(1);
    MuestraGrupoTutorial(false);
    lm::Time::SetTimeScale(1);
    // The model pays the claim when its check's block ends (at once when it has).
    Reclama();
}

lm::Routine GameManager::BingoScreen() {
    co_await lm::WaitSeconds(1.2f);
    // Requires exactly 1, so this page comes only after FirstBingo has run its part.
    // TutorialSiguiente closes it and restores the time scale.
    if (pref::primerBingo.Get() != 1 || gameEnded) co_return;
    pref::primerBingo.Set(2);
    MuestraGrupoTutorial(true);
    MostrarPagina(Find("TutorialGroup/firstBingo"), true);
    lm::Time::SetTimeScale(0);
}

void GameManager::TutorialSenalarBooster() {
    pref::TutorialSenalarBooster.Set(1);
    // Works as a switch: one call freezes time and shows the tip, the next hides it and lets time
    // run.
    tutorialBooster = !tutorialBooster;
    lm::Time::SetTimeScale(tutorialBooster ? 0.0f : 1.0f);
    // The order must match the numeric values of PilaArriba, because the index is compared with it
    // directly; only the picture for the top of the stack is shown.
    const char* objetos[4] = {"bolaDeOroObject", "marcaLibreObject", "doblePuntosObject", "timeObject"};
    for (int i = 0; i < 4; ++i)
        if (lm::Node* o = Find(std::string("TutorialGroup/tutorialSe_alarBooster/") + objetos[i]))
            o->SetActive(modelo && i == static_cast<int>(modelo->PilaArriba()));
    MostrarPagina(Find("TutorialGroup/tutorialSe_alarBooster"), tutorialBooster);
    MuestraGrupoTutorial(tutorialBooster);
}

void GameManager::TutorialSenalar() {
    MostrarPagina(Find("TutorialGroup/tutorialSe_alarBooster"), false);
    MuestraGrupoTutorial(false);
    // Reset so that the next call to TutorialSenalarBooster opens the tip and does not close it.
    tutorialBooster = false;
    lm::Time::SetTimeScale(1);
    // The tip's button fires the booster on top of the stack, as the stack itself does.
    if (!VariablesRemotas::NuevoGamePlay()) DispararBoosterActivo();
}

// Opens a tip and stops the clock through tiempoParado, leaving the time scale alone. With no tip
// it returns early and the clock is not stopped.
void GameManager::AbreTutorialBooster(lm::Node* tip) {
    if (!tip) return;
    avisoBooster = tip;
    if (lm::Node* holder = Find("boosterTutorial")) holder->SetActive(true);
    tip->SetActive(true);
    tip->opacity = 0;
    lm::Tweens::Fade(tip, 1, 0.5f);
    if (lm::Node* b = tip->Child("cerrar")) b->Button().interactable = true;
    tiempoParado = true;
}

// Closes the tip but does not restart the clock; that is left to each caller, since only some of
// them resume play directly.
void GameManager::CierraTutorialBooster(const char* nombre) {
    lm::Node* tip = Find(std::string("boosterTutorial/") + nombre);
    if (!tip) return;
    if (lm::Node* b = tip->Child("cerrar")) b->Button().interactable = false;
    lm::Node* holder = Find("boosterTutorial");
    lm::Tweens::KillTarget(tip);
    if (avisoBooster == tip) avisoBooster = nullptr;
    // The holder closes at once so that taps reach the match again; the tip fades on its own.
    tip->SetActive(false);
    tip->opacity = 0;
    if (holder) {
        bool otro = false;
        // The tip is already inactive here, so it does not count itself; the holder stays open
        // only for another active tip.
        for (auto& h : holder->Children())
            otro = otro || h->ActiveSelf();
        if (!otro) holder->SetActive(false);
    }
}

// Returns true only if the tip was opened. The preference is set after the tip is found, so a
// missing node does not use up the first time.
bool GameManager::ActivaTutorialBolaDeOro() {
    if (pref::PrimeraVezBolaDeOro.Get() != 0) return false;
    lm::Node* tip = Find("boosterTutorial/tutorialBolaDeOro");
    if (!tip) return false;
    pref::PrimeraVezBolaDeOro.Set(1);
    if (lm::Node* primer = Find("boosterTutorial/tutorialPrimerBoost")) primer->SetActive(false);
    AbreTutorialBooster(tip);
    return true;
}

void GameManager::CierraTutorialBolaDeOro() {
    // Read before closing, because CierraTutorialBooster clears avisoBooster. A second press then
    // finds it null and does not call Init again.
    const bool abierto = avisoBooster != nullptr;
    CierraTutorialBooster("tutorialBolaDeOro");
    // The offer is drawn once, when the tip closes, so that its choice countdown never runs out unseen.
    if (abierto && bolaDeOroManager) bolaDeOroManager->Init();
}

// PrimeraVezMarcaLibre is 0 before the first time, 1 once the tip has been requested and 2 when it
// is finished with or skipped.
void GameManager::ActivaTutorialMarcaLibre() {
    if (pref::PrimeraVezMarcaLibre.Get() == 0 && !VariablesRemotas::BoostersObligatorios()) {
        pref::PrimeraVezMarcaLibre.Set(1);
        AbreTutorialBooster(Find("boosterTutorial/tutorialMarcaLibre"));
        return;
    }
    pref::PrimeraVezMarcaLibre.Set(2);
}

void GameManager::CierraTutorialMarcaLibre() {
    CierraTutorialBooster("tutorialMarcaLibre");
    if (!VariablesRemotas::TutorialGuiado()) MarcaLibre();
    if (pref::PrimeraVezMarcaLibre.Get() == 1) {
        pref::PrimeraVezMarcaLibre.Set(2);
        // Any earlier countdown is stopped first, so that two do not run at once.
        marcaLibreRutina.Stop();
        marcaLibreRutina = StartRoutine(CuentaAtrasMarcaLibre(), "CuentaAtrasMarcaLibre");
    }
}

void GameManager::ActivaTutorialTiempo() {
    if (pref::PrimeraVezTiempo.Get() != 0) return;
    pref::PrimeraVezTiempo.Set(1);
    AbreTutorialBooster(Find("boosterTutorial/tutorialTiempo"));
}

void GameManager::CierraTutorialTiempo() {
    CierraTutorialBooster("tutorialTiempo");
    // After the end the clock must remain stopped, so a tip closed late does not restart it;
    // CierraTutorialX2 keeps the same rule.
    if (!gameEnded) tiempoParado = false;
}

void GameManager::ActivaTutorialX2() {
    if (pref::PrimeraVezPuntos.Get() != 0) return;
    // Marked before opening, so the tip is requested only once.
    pref::PrimeraVezPuntos.Set(1);
    AbreTutorialBooster(Find("boosterTutorial/tutorialX2"));
}

void GameManager::CierraTutorialX2() {
    CierraTutorialBooster("tutorialX2");
    if (!gameEnded) tiempoParado = false;
}
