/*
 * Runs the mini-game's rules without drawing anything. Avanza moves time on, the tap methods
 * change the state, and what happened is queued as Evento values until TomaEventos hands them
 * over. A number leaves numberList when its ball is launched, and the ball's id also enters
 * boxBalls if the number is on the card; CheckBox searches that list. Both boosters halt the clock
 * and the balls through ParaParaBooster and restart them through EmpiezaARodar. `fase` carries the
 * game from playing to the captions, the score panel and the next round, or to its end.
 */
#include "economy/MiniGameModel.h"

#include <algorithm>
#include <cmath>

namespace minijuego {

namespace {

// Entry 0 is round 1. A round's roundBalls must not exceed the count of numbers from kMinNumber to
// kMaxNumber, or the loop in PreparaRonda that fills numberList with distinct numbers would never
// end.
constexpr Ronda kRondas[kMaxRounds] = {
    {30, 250, 45, 0, 0, false}, {40, 350, 45, 1, 8, false}, {50, 550, 60, -1, 5, false},
    {50, 750, 60, 2, 5, true},  {40, 950, 60, -1, 3, true},
};

bool Contiene(const std::vector<int>& lista, int n) {
    return std::find(lista.begin(), lista.end(), n) != lista.end();
}

}  // namespace

// A round outside the table is clamped: 0 gives the first round, and anything past the last gives
// the last.
const Ronda& RondaDe(int roundNumber) {
    return kRondas[std::clamp(roundNumber, 1, kMaxRounds) - 1];
}

// Returns the first column whose upper limit reaches the number, so the limits must rise from left
// to right. A number past the last limit gives -1, which each caller replaces with a column of its
// own choosing.
int MiniGameModel::ColumnaDe(int numero) {
    static constexpr int kLimites[5] = {kMaxNumbersB, kMaxNumbersI, kMaxNumbersN, kMaxNumbersG, kMaxNumbersO};
    for (int c = 0; c < 5; ++c)
        if (numero <= kLimites[c]) return c;
    return -1;
}

MiniGameModel::MiniGameModel(int32_t semilla, Punto inicio_, Punto fin_)
    : rng(semilla), inicio(inicio_), fin(fin_) {}

void MiniGameModel::Abre() {
    slowScore = kFastScore / 2;
    roundNumber = 1;
    // PasoReloj cannot end a round until esperaApertura has run out and set this. Later rounds do
    // not clear it, so the opening wait happens once per game.
    roundStarted = false;
    esperaApertura = kInicioRonda;
    fase = Fase::Jugando;
    PreparaRonda();
}

bool MiniGameModel::Reinicia() {
    if (fase != Fase::Perdido && fase != Fase::Ganado) return false;
    Abre();
    return true;
}

// Callers set roundNumber and put `fase` at Jugando first, since the round's data and
// EmpiezaARodar depend on them.
void MiniGameModel::PreparaRonda() {
    boostersVisibles = marcaLibreUsada = bolaDeOroUsada = false;
    marcaLibreActive = bolaDeOroActiva = timeStopped = false;
    numberList.clear();
    boxBalls.clear();
    bolas.clear();
    totalExp = 0;
    Emite({.tipo = Evento::Tipo::Barra, .valor = 0});
    currentPoints = 0;
    boxesChecked = 0;
    captionTrasRonda = false;
    bingoDone = false;
    caption = "puntuacionMinima";
    // A negative crowdSprite keeps the crowd of the round before.
    if (RondaActual().crowdSprite >= 0) crowdSprite = RondaActual().crowdSprite;
    RellenaCarton();
    timer = RondaActual().roundDuration;
    // Has to follow the line that sets `timer`, which it checks. It launches nothing itself, so
    // numberList can still be filled below.
    EmpiezaARodar();
    // Every number of the card is among the round's balls; the rest are drawn from the whole range.
    while (static_cast<int>(numberList.size()) < RondaActual().roundBalls) {
        const int n = rng.Range(kMinNumber, kMaxNumber);
        if (!Contiene(numberList, n)) numberList.push_back(n);
    }
    Emite({.tipo = Evento::Tipo::RondaPreparada});
}

void MiniGameModel::RellenaCarton() {
    // A new number differs from every number written on the card at the time, the last round's numbers
    // still on the boxes not yet redrawn included.
    for (Caja& caja : cajas) {
        int n = 0;
        do {
            n = rng.Range(kMinNumber, kMaxNumber);
        } while (std::any_of(cajas.begin(), cajas.end(), [n](const Caja& c) { return c.numero == n; }));
        const int columna = ColumnaDe(n);
        caja = {n, columna < 0 ? 4 : columna, false, false};
        numberList.push_back(n);
    }
}

void MiniGameModel::EmpiezaARodar() {
    if (!Juega() || timer < 0) return;
    rodando = true;
    esperaBola = kWaitTime;
}

// The free daub is stepped before timeStopped is read, so one that lapses now lets the clock run
// in this same step. The captions come last because they may prepare a new round, which must not
// lose time or balls to this step.
void MiniGameModel::Avanza(float dt) {
    if (esperaApertura > 0) {
        esperaApertura -= dt;
        if (esperaApertura <= 0) roundStarted = true;
    }
    PasoMarcaLibre(dt);
    if (!timeStopped) {
        PasoReloj(dt);
        PasoBolas(dt);
    }
    PasoRodar(dt);
    PasoCaptions(dt);
}

void MiniGameModel::PasoReloj(float dt) {
    if (timer >= 0) timer -= dt;
    if (timer < 0 && roundStarted && Juega()) FinDeRonda();
}

void MiniGameModel::PasoBolas(float dt) {
    for (BolaJuego& b : bolas) {
        if (!b.visible || !b.rueda) continue;
        if (timer > 0) {
            const float dx = b.destino.x - b.posicion.x, dy = b.destino.y - b.posicion.y;
            const float d = std::hypot(dx, dy);
            const float paso = b.maxDistance * dt;
            // This branch also takes a distance of 0, which the division below could not.
            if (d <= paso) {
                b.posicion = b.destino;
            } else {
                b.posicion.x += dx / d * paso;
                b.posicion.y += dy / d * paso;
            }
            if (std::hypot(b.destino.x - b.posicion.x, b.destino.y - b.posicion.y) <= b.minDistance) {
                b.visible = false;
                Emite({.tipo = Evento::Tipo::BolaOculta, .id = b.id});
            }
        }
        // With a timeToRotate of 8 and a step of 0.5 s the ball turns 360 / 8 * 0.5 = 22.5
        // degrees, backwards when `eje` is -1. A timeToRotate of 0 means no spin.
        if (b.timeToRotate > 0) b.angulo = std::fmod(b.angulo + b.eje * 360.0f / b.timeToRotate * dt, 360.0f);
        // CheckBox judges a tap by this time. It stops growing once the ball is hidden or the
        // clock is stopped.
        b.timeInPlay += dt;
    }
}

void MiniGameModel::PasoRodar(float dt) {
    if (!rodando) return;
    esperaBola -= dt;
    while (rodando && esperaBola <= 0) {
        if (timer < 0 || numberList.empty()) {
            rodando = false;
            break;
        }
        LanzaBola(static_cast<size_t>(rng.Range(0, static_cast<int>(numberList.size()) - 1)));
        // Adding instead of assigning keeps the remainder: a wait that ended 0.1 s late makes the
        // next one 0.1 s shorter, and a long step can launch several balls.
        esperaBola += kWaitTime;
    }
}

void MiniGameModel::RuedaNumero(int numero) {
    auto it = std::find(numberList.begin(), numberList.end(), numero);
    if (it != numberList.end()) LanzaBola(static_cast<size_t>(it - numberList.begin()));
}

void MiniGameModel::LanzaBola(size_t indice) {
    BolaJuego b;
    b.id = siguienteId++;
    b.numero = numberList[indice];
    numberList.erase(numberList.begin() + static_cast<std::ptrdiff_t>(indice));
    // A number past the last column keeps the letter of the ball before it.
    const int columna = ColumnaDe(b.numero);
    if (columna >= 0) ultimaColumna = columna;
    b.columna = ultimaColumna;
    b.posicion = inicio;
    b.destino = fin;
    b.timeToRotate = RondaActual().timeToRotate;
    if (RondaActual().ejeAlAzar && rng.Range(0, 1) == 1) b.eje = -1;
    bolas.push_back(b);
    if (std::any_of(cajas.begin(), cajas.end(), [&b](const Caja& c) { return c.numero == b.numero; }))
        boxBalls.push_back(b.id);
    Emite({.tipo = Evento::Tipo::BolaNueva, .id = b.id});
}

// The pointer leads into the `bolas` vector and is valid only until a ball is added or the list is
// cleared.
const BolaJuego* MiniGameModel::Bola(int id) const {
    auto it = std::find_if(bolas.begin(), bolas.end(), [id](const BolaJuego& b) { return b.id == id; });
    return it == bolas.end() ? nullptr : &*it;
}

Toque MiniGameModel::CheckBox(int caja) {
    if (!Juega() || caja < 0 || caja >= kCasillas || cajas[static_cast<size_t>(caja)].marcada)
        return Toque::Nada;
    const int numero = cajas[static_cast<size_t>(caja)].numero;
    for (int id : boxBalls) {
        const BolaJuego* b = Bola(id);
        if (!b) continue;
        if (b->numero == numero) {
            // A fast tap adds 0.5 to the booster bar and a slow one 0.25, so two fast taps or four
            // slow ones fill it.
            const bool rapido = b->timeInPlay <= kFastTapTime;
            const Toque toque = rapido ? Toque::Rapido : Toque::Lento;
            Puntua(caja, rapido ? kFastScore : slowScore, rapido ? 0.5f : 0.25f, toque);
            if (bolaDeOroActiva) {
                // Ended before the event is queued, so a second TerminaBolaDeOro from the screen
                // returns at its first check.
                TerminaBolaDeOro();
                Emite({.tipo = Evento::Tipo::FinBolaDeOro});
            }
            return toque;
        }
        if (marcaLibreActive) {
            cajas[static_cast<size_t>(caja)].marcaLibre = true;
            Puntua(caja, kFastScore, 0.5f, Toque::MarcaLibre);
            TerminaMarcaLibre();
            return Toque::MarcaLibre;
        }
    }
    return Toque::Nada;
}

void MiniGameModel::Puntua(int caja, int puntos, float exp, Toque toque) {
    currentPoints += puntos;
    cajas[static_cast<size_t>(caja)].marcada = true;
    ++boxesChecked;
    Emite({.tipo = Evento::Tipo::Puntos, .caja = caja, .puntos = puntos, .toque = toque});
    SumaExp(exp);
}

void MiniGameModel::SumaExp(float ganancia) {
    totalExp = std::max(0.0f, totalExp + ganancia);
    if (totalExp >= 1) {
        // The bar starts over, but boostersVisibles stays set until the next round.
        totalExp = 0;
        boostersVisibles = true;
        Emite({.tipo = Evento::Tipo::Barra, .valor = 1, .llena = true});
        return;
    }
    Emite({.tipo = Evento::Tipo::Barra, .valor = totalExp});
}

bool MiniGameModel::Bingo() {
    if (!Juega() || bingoDone || !TodoMarcado()) return false;
    currentPoints += kBingoScore;
    bingoDone = true;
    Emite({.tipo = Evento::Tipo::BingoHecho, .puntos = kBingoScore});
    return true;
}

bool MiniGameModel::PuedeUsarBooster(bool usado) const {
    // One booster at a time, while the clock runs, once each a round.
    return Juega() && timer > 0 && boostersVisibles && !usado && !marcaLibreActive && !bolaDeOroActiva;
}

void MiniGameModel::ParaParaBooster() {
    timeStopped = true;
    rodando = false;
}

bool MiniGameModel::MarcaLibre() {
    if (!PuedeUsarBooster(marcaLibreUsada)) return false;
    marcaLibreUsada = true;
    marcaLibreActive = true;
    marcaLibreRestante = kMarcaLibreSegundos;
    ParaParaBooster();
    return true;
}

void MiniGameModel::PasoMarcaLibre(float dt) {
    if (!marcaLibreActive) return;
    marcaLibreRestante -= dt;
    if (marcaLibreRestante <= 0) {
        marcaLibreRestante = 0;
        TerminaMarcaLibre();
    }
}

// Reached both by a used free daub and by a lapsed one. The next ball comes after a full
// kWaitTime, not after what was left of the old wait.
void MiniGameModel::TerminaMarcaLibre() {
    marcaLibreActive = false;
    timeStopped = false;
    EmpiezaARodar();
}

bool MiniGameModel::BolaDeOro() {
    if (!PuedeUsarBooster(bolaDeOroUsada)) return false;
    bolaDeOroUsada = true;
    bolaDeOroActiva = true;
    ParaParaBooster();
    return true;
}

void MiniGameModel::NumeroBolaDeOroUsado(int numero) {
    if (!bolaDeOroActiva) return;
    // The chosen number must not be launched again later. Its ball is added hidden and not
    // rolling, only so that CheckBox can find a match.
    std::erase(numberList, numero);
    BolaJuego b;
    b.id = siguienteId++;
    b.numero = numero;
    const int columna = ColumnaDe(numero);
    b.columna = columna < 0 ? 4 : columna;
    b.visible = false;
    b.rueda = false;
    bolas.push_back(b);
    boxBalls.push_back(b.id);
}

void MiniGameModel::TerminaBolaDeOro() {
    if (!bolaDeOroActiva) return;
    bolaDeOroActiva = false;
    timeStopped = false;
    // The balls come back however the golden ball ended, a lapsed countdown included.
    EmpiezaARodar();
}

void MiniGameModel::FinDeRonda() {
    rodando = false;
    // The target counts in every round but the last: reaching it exactly is enough to pass, while
    // the last round ends as Ganado whatever the score.
    if (roundNumber < kMaxRounds && currentPoints >= RondaActual().maxPoints) {
        fase = Fase::RondaSuperada;
        captionTrasRonda = true;
        caption = "rondaSuperada";
        esperaCaption = kEsperaRondaSuperada;
        pasoCaption = 0;
    } else {
        fase = roundNumber >= kMaxRounds ? Fase::Ganado : Fase::Perdido;
    }
    Emite({.tipo = Evento::Tipo::FinRonda});
}

bool MiniGameModel::CallRestartRound() {
    if (fase != Fase::PanelPuntuacion) return false;
    fase = Fase::SiguienteRonda;
    caption = "jugadoresEliminados";
    esperaCaption = kEsperaEliminados;
    pasoCaption = 0;
    return true;
}

// Each phase shows two captions, with pasoCaption telling which one is up. RondaSuperada then
// stops at the score panel until CallRestartRound; SiguienteRonda goes on to the next round by
// itself.
void MiniGameModel::PasoCaptions(float dt) {
    if (fase != Fase::RondaSuperada && fase != Fase::SiguienteRonda) return;
    esperaCaption -= dt;
    if (esperaCaption > 0) return;
    if (fase == Fase::RondaSuperada) {
        if (pasoCaption == 0) {
            caption = "esperaPuntuaciones";
            esperaCaption = kEsperaPuntuaciones;
            pasoCaption = 1;
        } else {
            fase = Fase::PanelPuntuacion;
        }
        return;
    }
    if (pasoCaption == 0) {
        caption = "proximaRonda";
        esperaCaption = kEsperaProximaRonda;
        pasoCaption = 1;
        return;
    }
    ++roundNumber;
    fase = Fase::Jugando;
    PreparaRonda();
}

// The timer ends slightly below zero, so the result is held at 0.
int MiniGameModel::SegundosMostrados() const {
    // nearbyint rounds to nearest with ties to even in the default rounding mode.
    return std::max(0, static_cast<int>(std::nearbyint(timer)));
}

// Rounds up, so 2.1 s left shows 3, and 0 appears only when the time has run out.
int MiniGameModel::SegundosMarcaLibre() const {
    return std::clamp(static_cast<int>(std::ceil(marcaLibreRestante)), 0,
                      static_cast<int>(kMarcaLibreSegundos));
}

// The swap leaves the queue empty, so each event is delivered once.
std::vector<Evento> MiniGameModel::TomaEventos() {
    std::vector<Evento> salida;
    salida.swap(eventos);
    return salida;
}

}  // namespace minijuego
