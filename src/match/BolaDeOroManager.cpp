/*
 * Runs a timed choice among up to four numbered balls, followed by a timed window to daub the
 * chosen number. Construye builds the nodes, and Open finds them again by name before Init can do
 * anything. Init fills the balls from the match model or the mini-game, stops the clock and starts
 * the choice countdown; BolaPulsada records the pick, swaps the panels and starts the daub
 * countdown. Termina hides both panels and lets the clock run again. In a match the model decides
 * when the golden ball ends and the countdowns only show the time, while in the mini-game a
 * countdown running out ends it.
 */
#include "match/BolaDeOroManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "match/Casilla.h"
#include "match/ColoresPartida.h"
#include "match/GameManager.h"
#include "match/LectorNumeros.h"
#include "match/MatchLayout.h"
#include "match/TextosPartida.h"
#include "match/modelo/Partida.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"

namespace ui = lm::ui;

namespace {
// The column goes in as a one-character string because the JSON library would store a plain char
// as a number.
nlohmann::json CeldaTraza(const Casilla& c) {
    return {{"card", c.carton},
            {"column", std::string(1, Bola::Caracter(c.letra))},
            {"index", c.indice},
            {"number", c.numero}};
}
}  // namespace

// Both panels start inactive and share one position, since only one stage is meant to be in view.
// The node names given here are the ones Open looks up, so a rename has to be made in both places.
lm::Node* BolaDeOroManager::Construye(lm::Node* root) {
    lm::Node* grupo = ui::Empty(root, "BolaDeOro", {}, {1080, 1920});
    // The choice sits over the rack and the board so that the cards stay in reach.
    lm::Node* holder = match_layout::Panel(grupo, "holder", {0, -600}, {1040, 430}, Traduce("bolaDeOro"));
    holder->SetActive(false);
    for (int i = 0; i < 4; ++i) {
        // The nodes are named from 1 but indexed from 0. The spacing centres the row: index 0
        // lands at x -375 and index 3 at -375 + 750 = 375.
        lm::Node* b = match_layout::ConstruyeBola(holder, "bola" + std::to_string(i + 1), 170);
        b->position = {-375.f + i * 250, 40};
        b->Button();
        b->Image().shape = lm::Shape::Ellipse;
        b->image->color = colores::kOro.WithAlpha(0.0f);
    }
    ui::Label(holder, "cuentaAtrasText", {440, -150}, {110, 80}, "10", 60, colores::kOro);
    ui::Label(holder, "sinCandidatos", {0, 40}, {900, 120}, Traduce("sinNumerosLibres"), 46, colores::kBlanco)
        ->SetActive(false);
    lm::Node* ahora = match_layout::Panel(grupo, "marcaAhora", {0, -600}, {1040, 430}, Traduce("marcaAhora"));
    ahora->SetActive(false);
    match_layout::ConstruyeBola(ahora, "bolaMarcaAhora", 190)->position = {-130, 40};
    match_layout::ConstruyeBola(ahora, "bolaMarcaAhora2", 190)->position = {130, 40};
    ui::Label(ahora, "cuentaAtrasText2", {440, -150}, {110, 80}, "5", 60, colores::kOro);
    return grupo;
}

void BolaDeOroManager::Open() {
    holder = Find("BolaDeOro/holder");
    marcaAhora = Find("BolaDeOro/marcaAhora");
    if (!holder || !marcaAhora) return;
    // Emptied first so that opening again leaves four balls, with each index still equal to its
    // place in the offer.
    bolas.clear();
    for (int i = 0; i < 4; ++i) {
        lm::Node* n = holder->Child("bola" + std::to_string(i + 1));
        auto b = std::make_unique<Bola>(n);
        b->bolaEspecial = true;
        // The index is captured by value because it is what identifies the pick, both in the list
        // of balls and in the entry sent to the model.
        if (n->button) n->button->onClick = [this, i] { BolaPulsada(i); };
        bolas.push_back(std::move(b));
    }
    bolaMarcaAhora = std::make_unique<Bola>(marcaAhora->Child("bolaMarcaAhora"));
    bolaMarcaAhora2 = std::make_unique<Bola>(marcaAhora->Child("bolaMarcaAhora2"));
    bolaMarcaAhora->bolaEspecial = bolaMarcaAhora2->bolaEspecial = true;
    cuentaAtrasText = holder->Child("cuentaAtrasText");
    cuentaAtrasText2 = marcaAhora->Child("cuentaAtrasText2");
}

// Null while a mini-game is attached. The methods below use this to tell the two modes apart.
GameManager* BolaDeOroManager::Partida() const {
    return miniJuego ? nullptr : PartidaDeEscena(*this);
}

// The upper bound is exclusive, so 0 to 4 holds exactly four values and a count of 4 is accepted,
// while 0 to 3 with a count of 4 throws. An empty range throws even for a count of 0.
std::vector<int> BolaDeOroManager::GenerateRandom(int count, int min, int max, lm::Xoshiro128& rng) {
    if (min >= max || count < 0 || (max - min > 0 && max - min < count))
        throw std::invalid_argument("Range " + std::to_string(min) + " to " + std::to_string(max) + " (" +
                                    std::to_string(max - min) + " values), or count " +
                                    std::to_string(count) + " is illegal");
    return partida::IndicesAlAzar(rng, count, min, max);
}

std::vector<int> BolaDeOroManager::GenerateRandom(int count, int min, int max) {
    return GenerateRandom(count, min, max, lm::Random::Shared());
}

void BolaDeOroManager::BuscaCasillasLibres() {
    casillasLibres.clear();
    if (miniJuego) casillasLibres = miniJuego->CasillasLibres();
}

// Shows the model's offer slot by slot, so ball i stands for offer i when it is pressed. A number
// of 0 marks an empty slot, and its ball is hidden. The result is the model's candidate count, not
// the number of balls shown.
int BolaDeOroManager::OfertaDelModelo(const partida::Partida& modelo) {
    GameManager* gm = Partida();
    Casilla** mostradas[4] = {&uno, &dos, &tres, &cuatro};
    for (size_t i = 0; i < 4; ++i) {
        const int numero = modelo.OfertaBolaDeOro()[i];
        Casilla* c = numero
                         ? gm->GetCasilla(Bola::LetraDe(numero), numero, modelo.CartonesOfertaBolaDeOro()[i])
                         : nullptr;
        *mostradas[i] = c;
        if (c)
            bolas[i]->SetNumber(c->numero, c->letra);
        else
            bolas[i]->nodo->SetActive(false);
    }
    return modelo.CandidatosBolaDeOro();
}

// With more than three free cells it draws four distinct indexes; with one to three it shows them
// all in order, so two cells fill balls 0 and 1 and hide 2 and 3. With none it leaves the balls
// and the four cell pointers untouched, and Init deals with that case.
int BolaDeOroManager::OfertaDelMiniJuego() {
    BuscaCasillasLibres();
    size_t n = casillasLibres.size();
    Casilla** mostradas[4] = {&uno, &dos, &tres, &cuatro};
    if (n > 3) {
        numerosrandom = GenerateRandom(4, 0, static_cast<int>(n));
        for (int i = 0; i < 4; ++i) {
            Casilla* c = casillasLibres[numerosrandom[i]];
            *mostradas[i] = c;
            bolas[i]->SetNumber(c->numero, c->letra);
        }
    } else if (n > 0) {
        for (size_t i = 0; i < 4; ++i) {
            if (i < n) {
                *mostradas[i] = casillasLibres[i];
                bolas[i]->SetNumber(casillasLibres[i]->numero, casillasLibres[i]->letra);
            } else {
                *mostradas[i] = nullptr;
                bolas[i]->nodo->SetActive(false);
            }
        }
    }
    return static_cast<int>(n);
}

void BolaDeOroManager::MuestraPanel(lm::Node* panel) {
    // A fade-out still running on this panel would otherwise switch it off when it completed, just
    // after it was shown.
    lm::Tweens::KillTarget(panel);
    panel->SetActive(true);
    panel->opacity = 0;
    lm::Tweens::Fade(panel, 1, 0.3f);
}

void BolaDeOroManager::OcultaPanel(lm::Node* panel) {
    if (!panel || !panel->ActiveSelf()) return;
    lm::Tweens::KillTarget(panel);
    // The panel stays active until the fade completes, so its balls can still be pressed
    // meanwhile; the flags checked in BolaPulsada turn those presses away.
    lm::Tweens::Fade(panel, 0, 0.3f).OnComplete([panel] { panel->SetActive(false); });
}

void BolaDeOroManager::Init() {
    if (!holder) return;
    GameManager* gm = Partida();
    const partida::Partida* modelo = gm ? gm->Modelo() : nullptr;
    if (gm && !modelo) return;
    // An earlier round may have hidden some balls, so all are switched on before the offer hides
    // those it does not need.
    for (auto& b : bolas)
        b->nodo->SetActive(true);
    // In a match the offer is the model's; the mini-game draws its own.
    const size_t n = static_cast<size_t>(modelo ? OfertaDelModelo(*modelo) : OfertaDelMiniJuego());
    const bool doble = modelo && modelo->BolaDeOroDoble();
    if (lm::Trace::Enabled()) {
        nlohmann::json oferta = nlohmann::json::array();
        // With no candidates the cell pointers may still be those of an earlier offer, hence the
        // check on n.
        for (Casilla* c : {uno, dos, tres, cuatro})
            if (c && n > 0) oferta.push_back(CeldaTraza(*c));
        lm::Trace::Emit("match", {{"event", "goldenball"},
                                  {"phase", "offer"},
                                  {"double", doble},
                                  {"candidates", n},
                                  {"offer", oferta}});
    }
    bolaDeOroactiva = true;
    MuestraPanel(holder);
    if (GameManager* gm = Partida())
        gm->tiempoParado = true;
    else if (miniJuego)
        miniJuego->SetParado(true);
    bolaYapulsada = false;
    boladoble = doble;
    // A countdown left from an earlier round would write to the same text and could end this round
    // early.
    corutinaElegir.Stop();
    if (lm::Node* aviso = holder->Child("sinCandidatos")) aviso->SetActive(n == 0);
    if (n == 0) {
        // Every cell in play is daubed: say so briefly and give the clock back.
        for (auto& b : bolas)
            b->nodo->SetActive(false);
        corutinaElegir = StartRoutine(SinCandidatos(), "SinCandidatos");
        return;
    }
    corutinaElegir = StartRoutine(CuentaAtrasElegir(), "CuentaAtrasElegir");
}

// In a match this only blanks the countdown, as the model ends the round; in the mini-game it
// closes the panel after 1.5 seconds.
lm::Routine BolaDeOroManager::SinCandidatos() {
    if (cuentaAtrasText) cuentaAtrasText->SetText("");
    co_await lm::WaitSeconds(1.5f);
    if (!Partida()) Termina();
}

lm::Routine BolaDeOroManager::CuentaAtrasElegir() {
    cuentaAtrasText->SetText("10");
    co_await lm::WaitSeconds(1.0f);
    float t = 9;
    while (t > 0) {
        co_await lm::NextFrame();
        t -= lm::Time::DeltaTime();
        // Rounding up keeps a number on screen until its second is over: 8.98 shows 9. The lower
        // limit matters after a long frame, when t could be -1.5 and would otherwise show -1.
        cuentaAtrasText->SetText(std::to_string(std::max(0, static_cast<int>(std::ceil(t)))));
    }
    cuentaAtrasText->SetText("0");
    if (!Partida()) TerminaBolaDeOro();  // in a match the model ends it at the same moment
}

lm::Routine BolaDeOroManager::CuentaAtrasMarcar() {
    cuentaAtrasText2->SetText("5");
    co_await lm::WaitSeconds(1.0f);
    float t = 5;
    while (t > 0) {
        co_await lm::NextFrame();
        t -= lm::Time::DeltaTime();
        cuentaAtrasText2->SetText(std::to_string(std::max(0, static_cast<int>(std::ceil(t)))));
    }
    cuentaAtrasText2->SetText("0");
    if (!Partida()) TerminaBolaDeOro();
}

void BolaDeOroManager::BolaPulsada(int i) {
    if (!bolaDeOroactiva || i < 0 || i >= static_cast<int>(bolas.size()) || !bolas[i]->nodo->ActiveSelf())
        return;
    Bola& elegida = *bolas[i];
    ParNumero par{elegida.letra, elegida.numero};
    GameManager* gm = Partida();
    if (!boladoble && bolaYapulsada) return;
    // The model has to accept the pick before anything on screen changes; if it refuses, the
    // choice stays open as it was.
    if (gm && !gm->AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::elegirBolaDeOro, i))) return;
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "goldenball"},
                                  {"phase", "pick"},
                                  {"ball", i + 1},
                                  {"column", std::string(1, Bola::Caracter(par.letra))},
                                  {"number", par.numero},
                                  {"extra", boladoble}});
    // The first pick of a double fills the second slot and leaves the choice open, with its
    // countdown still running. Picking 12 and then 40 ends with 12 in numeroSeleccionado2 and 40
    // in numeroSeleccionado. Hiding the ball keeps it from being picked twice, and clearing the
    // flag makes the next press the final one.
    if (boladoble) {
        if (auto* sm = SoundManager::instance) sm->PlayTapWood();
        bolaMarcaAhora2->SetNumber(par.numero, par.letra);
        if (gm) gm->IntroducirNumeroUsado(par);
        letraSeleccionada2 = par.letra;
        numeroSeleccionado2 = par.numero;
        if (gm && gm->lector) gm->lector->CantaNumero(par.numero);
        elegida.nodo->SetActive(false);
        boladoble = false;
        return;
    }
    bolaYapulsada = true;
    letraSeleccionada = par.letra;
    numeroSeleccionado = par.numero;
    // If it kept running, the choice countdown would end the golden ball in the mini-game while
    // the player was still daubing.
    corutinaElegir.Stop();
    OcultaPanel(holder);
    MuestraPanel(marcaAhora);
    bolaMarcaAhora->SetNumber(par.numero, par.letra);
    // The local flag has already been cleared by the first pick, so the model is asked whether
    // this is a double.
    bolaMarcaAhora2->nodo->SetActive(gm && gm->Modelo() && gm->Modelo()->BolaDeOroDoble());
    if (gm) gm->MostrarOcultarBolas(false);
    corutinaMarcar.Stop();
    corutinaMarcar = StartRoutine(CuentaAtrasMarcar(), "CuentaAtrasMarcar");
    if (gm) {
        if (gm->lector) gm->lector->CantaNumero(par.numero);
        gm->IntroducirNumeroUsado(par);
    } else if (miniJuego) {
        miniJuego->BolaElegida(par);
    }
}

void BolaDeOroManager::TerminaBolaDeOro() {
    Termina();
}

// May be called more than once: after the first time the active flag is down and it returns at
// once. Hiding both panels works at either stage, because OcultaPanel ignores one that is not
// active.
void BolaDeOroManager::Termina() {
    GameManager* gm = Partida();
    // In a match the view follows the model: the double's first daub only turns the double off there.
    if (gm && gm->Modelo() && gm->Modelo()->BolaDeOroActiva()) return;
    if (!bolaDeOroactiva) return;
    bolaDeOroactiva = false;
    if (gm) {
        gm->MostrarOcultarBolas(true);
        // A match that has ended keeps its clock stopped.
        if (!gm->gameEnded) gm->tiempoParado = false;
    } else if (miniJuego) {
        miniJuego->SetParado(false);
    }
    OcultaPanel(holder);
    OcultaPanel(marcaAhora);
    corutinaMarcar.Stop();
    corutinaElegir.Stop();
}
