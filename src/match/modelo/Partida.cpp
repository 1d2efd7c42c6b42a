/*
 * Plays a whole bingo match as a model in whole microseconds. The constructor deals; time then
 * jumps from one due moment to the next through ProximoSuceso, Transcurre and DisparaVencidos,
 * while Aplica takes the player's inputs at the current time and records the accepted ones. What
 * happens is queued as events for whoever shows the match. The draws share one generator, so their
 * order is part of the result: the same set-up and the same inputs at the same times give the same
 * match.
 */
#include "match/modelo/Partida.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace partida {

namespace {
using Us = int64_t;
constexpr Us kSegundo = 1000000;
constexpr Us kEspera = 3500000;  // the clock routine's lead-in before the first ball
// The answer of ProximoSuceso when nothing is due; as the largest value it loses to any real
// moment in the minimum.
constexpr Us kNunca = std::numeric_limits<Us>::max();
constexpr int kPasoRival = 150;
constexpr int kPasosParaBingoRival = 10;
constexpr int kMargenJugadorNuevo = 75;

int CeldasColumna(int columna) {
    return columna == 2 ? 4 : 5;
}
// Fifteen numbers to a column: 15 gives 0, 16 gives 1 and 75 gives 4. The number must be 1 to 75.
int ColumnaDe(int numero) {
    return (numero - 1) / 15;
}
// A negative moment is a timer that is not set, so it does not fall due.
bool Vence(Us cuando, Us ahora) {
    return cuando >= 0 && cuando <= ahora;
}
Us Segundos(double s) {
    return static_cast<Us>(std::llround(s * 1e6));
}
bool Rehusa(std::string* motivo, const char* texto) {
    if (motivo) *motivo = texto;
    return false;
}
}  // namespace

// Picks count different values from min up to, but not including, max, which must be at least
// count apart. With 4 out of 0 to 5, i runs from 2 to 5; a repeated draw is replaced by i itself,
// which cannot be in the list yet because earlier values were smaller.
std::vector<int> IndicesAlAzar(lm::Xoshiro128& rng, int count, int min, int max) {
    std::vector<int> valores;
    for (int i = max - count; i < max; ++i) {
        int v = rng.Range(min, i);
        valores.push_back(std::find(valores.begin(), valores.end(), v) == valores.end() ? v : i);
    }
    // The picks above are not evenly spread over the positions, so the list is shuffled from its
    // end.
    for (int j = static_cast<int>(valores.size()); j >= 2; --j) {
        int x = rng.Range(0, j - 1);
        std::swap(valores[x], valores[j - 1]);
    }
    return valores;
}

// A target of 10000 over 120 s gives 83 points a second, and 125 over 2 s gives 62, not 63. With
// no duration the rate is 0 and the rival makes no steps.
int PuntosRivalPorSegundo(int objetivo, float duracion) {
    if (duracion <= 0) return 0;
    // nearbyint follows the default rounding mode, which sends halves to the even neighbour.
    return static_cast<int>(std::nearbyint(static_cast<double>(objetivo) / static_cast<double>(duracion)));
}

Partida::Partida(const Configuracion& c) : config(c), rng(c.semilla) {
    // Limited before anything else reads it, because the number of cards bounds the loops over
    // cartones and the card checks.
    config.cartones = std::clamp(config.cartones, 1, 3);
    usos = config.usosBooster;
    marcaLibreEsperaPrimeraVez = config.marcaLibreEsperaPrimeraVez;
    stock = config.stockBoosters;
    reloj = Segundos(config.duracion);
    rivalPorSegundo = PuntosRivalPorSegundo(config.objetivoRival, config.duracion);
    // The first rival step comes at 4.5 s, one second after the first ball.
    proximoPasoRival = kEspera + kSegundo;
    Reparte();
}

void Partida::Reparte() {
    // The draws in the order the match screen has always made them.
    listado = RepartoPartida::GenerarListadoDeNumeros(rng);
    listaBoosters = RepartoPartida::GenerarListaDeBoosters(rng, config.casino);
    SeteaCajas();
    // A two-card match still fills three cards, so it takes the same draws from the generator as a
    // three-card one. The third card is left out of play by the checks against config.cartones.
    const int conCeldas = config.cartones == 1 ? 1 : 3;
    std::vector<int> numerosCarton1;
    for (int k = 0; k < conCeldas; ++k) {
        std::vector<int> enOrden;
        NumerosCarton nums = RepartoPartida::LlenarCarton(rng, enOrden);
        if (k == 0) numerosCarton1 = enOrden;
        for (int col = 0; col < 5; ++col)
            for (int i = 0; i < CeldasColumna(col); ++i)
                cartones[k].columnas[col][i].numero = nums.columnas[col][i];
    }
    RepartoPartida::ReordenaNumeros(rng, listado, numerosCarton1);
    marcasPrevias = MarcarCasillasAleatorias(rng, config.partidasJugadas, conCeldas, config.cartones);
    for (const MarcaPrevia& m : marcasPrevias) {
        Celda& celda = cartones[m.carton - 1].columnas[m.columna][m.indice];
        // A star is daubed from the start and counts for patterns at once. A chest or a coin just
        // marks the cell and is collected in Marca when its called number is daubed.
        if (m.tipo == MarcaPrevia::Tipo::estrella) {
            celda.marcada = true;
            celda.estrellaPrevia = true;
        } else if (m.tipo == MarcaPrevia::Tipo::cofre) {
            celda.cofre = true;
        } else {
            celda.moneda = true;
        }
    }
}

void Partida::SeteaCajas() {
    for (int n = 0; n < 3; ++n)
        cajas[n] = config.boostersElegidos[n];
    for (int n = 0; n < 3; ++n) {
        if (cajas[n] >= 1 && cajas[n] <= 4) cajaGratis[n] = false;
        NuevoBooster();
    }
    MuestraPila();  // as dealt: no event, the screen shows the dealt boxes and stack itself
}

void Partida::RefrescaPila() {
    MuestraPila();
    Emite({Evento::Tipo::pila, static_cast<int>(pila.size())});
}

void Partida::MuestraPila() {
    // The stack shows the boosters as of its last refresh (after a reward or a use): a booster taken to
    // refill a box joins the list without coming to the top until then.
    pila = acumulados;
    pilaConBooster = !acumulados.empty();
    if (pilaConBooster) pilaArriba = acumulados.front();
}

void Partida::NuevoBooster() {
    // Also keeps the remainder below from dividing by zero.
    if (listaBoosters.empty()) return;
    ++cuentaBoosters;
    TipoBooster k = listaBoosters[static_cast<size_t>(cuentaBoosters) % listaBoosters.size()];
    // The newest booster goes to the front, so it is the first one the stack shows and the first
    // one RemueveAcumulado finds.
    acumulados.insert(acumulados.begin(), k);
    int destino = 0;
    for (int n = 0; n < 3; ++n)
        if (cajas[n] == 0) {
            destino = n;
            break;
        }
    // A box holds the booster's value plus one, since 0 means empty. destino starts at 0, so with
    // no box empty the booster goes into the first.
    cajas[destino] = static_cast<int>(k) + 1;
    cajaGratis[destino] = false;
}

void Partida::Emite(Evento e) {
    if (guardaEventos) eventos.push_back(e);
}

std::vector<Evento> Partida::TomaEventos() {
    std::vector<Evento> salida;
    // The swap hands over the queue and leaves it empty, so an event is delivered once.
    salida.swap(eventos);
    return salida;
}

// ---------------------------------------------------------------------------------------------------
// Time

Us Partida::ProximoSuceso() const {
    // The conditions here must match those in DisparaVencidos. A moment missing here would be
    // passed over until something else fell due, and one that DisparaVencidos does not clear would
    // come back at the same time and keep AvanzaHastaUs in its loop for good.
    if (terminada) return kNunca;
    Us p = kNunca;
    auto cand = [&p](Us cuando) {
        if (cuando >= 0) p = std::min(p, cuando);
    };
    if (!empezada) cand(kEspera);
    // The clock, the ball's countdown and the multipliers are amounts left, which freeze while
    // play is stopped, so they are turned into moments by adding t. The other timers are fixed
    // moments and go on during a stop.
    if (empezada && relojCorre && !parado) cand(t + std::max<Us>(0, reloj));
    cand(paraEn);
    cand(finEn);
    // The countdown starts after a lead-in: at 10 s, with a start at 11 s and 2 s left, it ends at
    // 13 s.
    if (bolaCuenta >= 0 && !parado) cand(std::max(t, cuentaEmpiezaEn) + std::max<Us>(0, cuentaRestante));
    for (const Bola& b : pool)
        if (b.activa) cand(b.desactivaEn);
    if (!comprueba) cand(compruebaEn);
    if (!parado) {
        if (doble > 0) cand(t + doble);
        if (triple > 0) cand(t + triple);
    }
    if (rapidasHasta > t) cand(rapidasHasta);
    if (marcaLibre) cand(marcaLibreHasta);
    if (oro.activa) {
        cand(oro.elegirHasta);
        cand(oro.marcarHasta);
        cand(oro.sinCandidatosHasta);
    }
    if (ventana.abierta) cand(ventana.cierraEn);
    cand(proximoPasoRival);
    return p;
}

void Partida::Transcurre(Us hasta) {
    // Moves time and uses up the running amounts without firing anything. AvanzaHastaUs does not
    // let it go past the next due moment.
    const Us d = hasta - t;
    if (d <= 0) return;
    if (!parado) {
        if (empezada && relojCorre) {
            reloj -= d;
            // Under 29 s left a pause is refused from then on; a time booster that raises the
            // clock again does not clear the flag.
            if (reloj < 29 * kSegundo) mensajeTerminar = true;
        }
        if (bolaCuenta >= 0) {
            // Just the part after the lead-in counts: going from 10 s to 11.5 s with a start at 11
            // s takes 0.5 s off.
            Us parte = hasta - std::max(t, cuentaEmpiezaEn);
            if (parte > 0) cuentaRestante -= parte;
        }
        if (doble > 0) doble -= d;
        if (triple > 0) triple -= d;
    }
    t = hasta;
}

void Partida::AvanzaHastaUs(Us hasta) {
    // Keeps the sum used by Avanza from falling behind, so the two ways of advancing can be mixed.
    tiempoPedido = std::max(tiempoPedido, static_cast<double>(hasta) / 1e6);
    while (!terminada) {
        // Asked again on each turn, because what was just fired can set, move or cancel other
        // timers.
        Us proximo = ProximoSuceso();
        if (proximo > hasta) break;
        Transcurre(proximo);
        DisparaVencidos();
    }
    // The rest of the span holds no event. After the end of the match t still moves on to the time
    // asked for.
    if (hasta > t) Transcurre(hasta);
}

void Partida::AvanzaHasta(double segundos) {
    AvanzaHastaUs(Segundos(segundos));
}

void Partida::Avanza(double dt) {
    // Frames are summed in seconds and rounded once, so that many short frames do not drift.
    if (dt <= 0) return;
    // Rounding each 1/60 s frame to 16667 microseconds would gain 20 microseconds every second.
    tiempoPedido += dt;
    AvanzaHastaUs(Segundos(tiempoPedido));
}

// Handles what is due at t in a fixed order. One moment can have several things due, and an
// earlier one can change whether a later one applies.
void Partida::DisparaVencidos() {
    if (!empezada && t >= kEspera) Arranca();
    if (empezada && relojCorre && !parado && reloj <= 0) FinDeReloj();
    // One second after the clock runs out play stops for good, and two seconds later the match
    // ends. In that first second the last numbers can still be daubed and claimed.
    if (Vence(paraEn, t)) {
        paraEn = -1;
        parado = true;
        acabada = true;
        finEn = t + 2 * kSegundo;
    }
    if (Vence(finEn, t)) {
        finEn = -1;
        Termina(false);
        return;
    }
    // Pool balls are freed before the next call below, so one released at this very moment can be
    // used for it.
    for (Bola& b : pool)
        if (b.activa && Vence(b.desactivaEn, t)) {
            b.activa = false;
            b.desactivaEn = -1;
        }
    if (bolaCuenta >= 0 && !parado && t >= cuentaEmpiezaEn && cuentaRestante <= 0) {
        pool[bolaCuenta].terminada = true;
        // Cleared first, because LlamaBola sets it again if it calls a ball. If play is stopped or
        // no numbers remain, no countdown is left running.
        bolaCuenta = -1;
        LlamaBola();
    }
    // Ends the one-second block that a check of the cards starts.
    if (!comprueba && Vence(compruebaEn, t)) {
        comprueba = true;
        compruebaEn = -1;
        if (reclamoEnEspera) {
            // A press made during the block after a daub is applied now, not lost.
            reclamoEnEspera = false;
            CompruebaBingo(false);
        }
    }
    if (rapidasHasta >= 0 && t >= rapidasHasta) rapidasHasta = -1;
    if (marcaLibre && Vence(marcaLibreHasta, t)) {
        marcaLibreHasta = -1;
        // With the first-time wait the end of the countdown does not end the free daub: the timer
        // stays off until the player taps a cell. If no cell is free it ends now.
        if (!marcaLibreEsperaPrimeraVez || !HayCeldaLibre())
            QuitaMarcaLibre();
        else
            marcaLibreEsperaPrimeraVez = false;  // waits for the tap, this once
    }
    if (oro.activa) {
        // With nothing to pick, the ball is ended in one go, even a double one.
        if (Vence(oro.sinCandidatosHasta, t)) {
            oro.sinCandidatosHasta = -1;
            TerminaBolaDeOro(true);
        } else if (Vence(oro.elegirHasta, t)) {
            oro.elegirHasta = -1;
            TerminaBolaDeOro(false);
        } else if (Vence(oro.marcarHasta, t)) {
            oro.marcarHasta = -1;
            TerminaBolaDeOro(false);
        }
    }
    if (ventana.abierta && Vence(ventana.cierraEn, t)) CierraVentana(true);
    if (Vence(proximoPasoRival, t)) {
        // Counted from the step's own moment, so the rhythm does not drift. The step is used up
        // even while play is stopped, and PasoRival decides whether it scores.
        proximoPasoRival += kSegundo;
        PasoRival();
    }
}

void Partida::Arranca() {
    LlamaBola();
    empezada = true;
    // Set here again so that the full duration counts from the first ball and not from the
    // lead-in.
    reloj = Segundos(config.duracion);
}

void Partida::FinDeReloj() {
    // With relojCorre off this does not fire again. No more balls are called and no time can be
    // added, while daubs stay open until paraEn a second later.
    relojCorre = false;
    reloj = 0;
    noAdmitasBoosterTiempo = true;
    faseFinal = true;
    paraBolas = true;
    paraEn = t + kSegundo;
}

void Partida::Termina(bool quitada) {
    // Keeps the result and the end event from being given twice.
    if (terminada) return;
    terminada = true;
    acabada = true;
    parado = true;
    resumen.partidaQuitada = quitada;
    Emite({Evento::Tipo::fin, resumen.puntosAcumulados, rivalAcumulado, 0, 0, quitada});
}

void Partida::Suelta() {
    if (acabada) return;
    parado = false;
    // A ball that fell due while play was stopped is called now, on release.
    if (bolaEnCola && empezada && relojCorre) LlamaBola();
}

// ---------------------------------------------------------------------------------------------------
// Balls

void Partida::LlamaBola() {
    if (acabada || paraBolas) return;
    // Remembered for Suelta; without this the chain of balls would break, since the countdown that
    // led here is already cleared.
    if (parado) {
        bolaEnCola = true;
        return;
    }
    bolaEnCola = false;
    // Numbers can also be called by a golden ball, so the called flags are searched instead of
    // trusting the position in the list.
    bool quedan = false;
    for (int n : listado)
        if (!cantado[n]) {
            quedan = true;
            break;
        }
    if (!quedan) {
        paraBolas = true;
        return;
    }
    CantaBola();
}

void Partida::CantaBola() {
    // The rack holds five: the oldest leaves and its pool ball is free again 2.5 s later.
    if (rack.size() >= 5) {
        // The front of the rack is the newest ball and the back the oldest.
        pool[rack.back()].desactivaEn = t + 2500000;
        rack.pop_back();
    }
    int libre = -1;
    for (int i = 0; i < static_cast<int>(pool.size()); ++i)
        if (!pool[i].activa) {
            libre = i;
            break;
        }
    if (libre < 0) return;
    int numero = 0;
    // Goes round the list from where it last stopped and skips numbers a golden ball has already
    // called. LlamaBola made sure that one is left, so the search finds it within one round.
    for (size_t intentos = 0; intentos <= listado.size(); ++intentos) {
        if (numeroActual >= static_cast<int>(listado.size())) numeroActual = 0;
        numero = listado[numeroActual++];
        if (!cantado[numero]) break;
    }
    cantados.push_back(numero);
    cantado[numero] = true;
    Bola& b = pool[libre];
    b.numero = numero;
    b.activa = true;
    b.terminada = false;
    b.desactivaEn = -1;
    rack.insert(rack.begin(), libre);
    // The countdown is 2, 3 or 4 s for one, two or three cards, and half of that with fast balls.
    // With the one-second lead-in, three cards get a ball about every 5 s, or every 3 s when fast.
    Us tiempo = 2 * kSegundo;
    if (config.cartones == 3)
        tiempo += 2 * kSegundo;
    else if (config.cartones == 2)
        tiempo += kSegundo;
    if (BolasRapidas()) tiempo /= 2;
    bolaCuenta = libre;
    cuentaEmpiezaEn = t + kSegundo;
    cuentaRestante = tiempo;
    cuentaTotal = tiempo;
    Emite({Evento::Tipo::bola, numero, static_cast<int>(cantados.size())});
}

void Partida::Canta(int numero) {
    // A number called by the golden ball goes into neither the rack nor the pool, so it has no
    // countdown and earns no speed bonus if it is daubed later as a normal number.
    cantados.push_back(numero);
    if (numero >= 1 && numero <= 75) cantado[numero] = true;
}

// ---------------------------------------------------------------------------------------------------
// Inputs

bool Partida::Aplica(Entrada e, std::string* motivo) {
    if (terminada) return Rehusa(motivo, "the match is over");
    bool hecho = false;
    switch (e.tipo) {
        case TipoEntrada::marcar:
            hecho = Marca(e.a, e.b, e.c, motivo);
            break;
        case TipoEntrada::reclamar:
            hecho = Reclama(motivo);
            break;
        case TipoEntrada::caja:
            hecho = PulsaCaja(e.a, motivo);
            break;
        case TipoEntrada::pila:
            hecho = PulsaPila(motivo);
            break;
        case TipoEntrada::usarVentana:
            hecho = UsaVentana(motivo);
            break;
        case TipoEntrada::cerrarVentana:
            if (!ventana.abierta) return Rehusa(motivo, "no booster window is open");
            CierraVentana(false);
            hecho = true;
            break;
        case TipoEntrada::elegirBolaDeOro:
            hecho = EligeBolaDeOro(e.a, motivo);
            break;
        case TipoEntrada::esperaVentana:
        case TipoEntrada::sigueVentana:
            hecho = EsperaVentana(e.tipo == TipoEntrada::esperaVentana, motivo);
            break;
        case TipoEntrada::pausa:
            if (acabada) return Rehusa(motivo, "the match is over");
            // A free daub keeps play stopped by itself, and resuming from a pause would release
            // that stop.
            if (marcaLibre) return Rehusa(motivo, "no pause during a free daub");
            if (pausa) return Rehusa(motivo, "already paused");
            if (mensajeTerminar) return Rehusa(motivo, "the last seconds offer only the end");
            pausa = true;
            parado = true;
            Emite({Evento::Tipo::pausa, 0, 0, 0, 0, true});
            hecho = true;
            break;
        case TipoEntrada::reanudar:
            if (acabada) return Rehusa(motivo, "the match is over");
            if (!pausa) return Rehusa(motivo, "not paused");
            pausa = false;
            // Released before the event is sent, so the event of a ball that was waiting comes
            // before the one for the end of the pause.
            Suelta();
            Emite({Evento::Tipo::pausa, 0, 0, 0, 0, false});
            hecho = true;
            break;
        case TipoEntrada::abandonar:
            pausa = false;
            Termina(true);
            hecho = true;
            break;
        default:
            return Rehusa(motivo, "unknown input");
    }
    if (hecho) {
        // The accepted inputs with their times are the record of the match. An input counts as
        // accepted even when it cost points, such as an empty claim.
        e.tiempoUs = t;
        entradas.push_back(e);
    }
    return hecho;
}

// Repeats the checks of Marca without changing anything, so the two must be kept in step. True
// means the tap would be taken, not that the number was called. Cards count from 1 here and from 0
// in the array.
bool Partida::PuedeMarcar(int carton, int columna, int indice) const {
    if (carton < 1 || carton > config.cartones || columna < 0 || columna > 4 || indice < 0 ||
        indice >= CeldasColumna(columna))
        return false;
    if (!empezada || acabada || pausa || ventana.abierta) return false;
    return !cartones[carton - 1].columnas[columna][indice].marcada;
}

bool Partida::BuscaCelda(int carton, int numero, int& columna, int& indice) const {
    if (carton < 1 || carton > config.cartones || numero < 1 || numero > 75) return false;
    // The number tells the column, so one column is searched: 47 gives (47 - 1) / 15 = 3. When the
    // number is not found, columna is already set but indice is left as it was.
    columna = ColumnaDe(numero);
    for (int i = 0; i < CeldasColumna(columna); ++i)
        if (cartones[carton - 1].columnas[columna][i].numero == numero) {
            indice = i;
            return true;
        }
    return false;
}

bool Partida::Marca(int carton, int columna, int indice, std::string* motivo) {
    if (carton < 1 || carton > config.cartones || columna < 0 || columna > 4 || indice < 0 ||
        indice >= CeldasColumna(columna))
        return Rehusa(motivo, "no such cell");
    if (!empezada) return Rehusa(motivo, "the match has not started");
    if (acabada) return Rehusa(motivo, "the match is over");
    if (pausa || ventana.abierta) return Rehusa(motivo, "the cards are covered");
    Celda& celda = cartones[carton - 1].columnas[columna][indice];
    if (celda.marcada) return Rehusa(motivo, "the cell is already daubed");
    const int numero = celda.numero;
    // A stop by pause or window was refused above, so what remains is a golden ball, then a free
    // daub. Otherwise the daub follows the normal rules.
    if (parado || marcaLibre) {
        if (oro.activa) {
            bool elegido =
                (oro.numero1 != 0 && numero == oro.numero1) || (oro.numero2 != 0 && numero == oro.numero2);
            int puntos = 0;
            if (elegido) {
                const int antes = resumen.puntosAcumulados;
                SumaExp(0.5);
                AcumulaPuntos(150);
                // Measured as a difference, so the event carries what was really gained,
                // multiplier included.
                puntos = resumen.puntosAcumulados - antes;
            }
            // Ended before the check for patterns, because CompruebaBingo does nothing while play
            // is stopped. A double ball is still on after its first daub, so that check is
            // skipped.
            TerminaBolaDeOro(false);
            // A wrong cell uses up the attempt and stays undaubed, but costs no points.
            if (!elegido) {
                Emite({Evento::Tipo::fallo, carton, columna, indice});
                return true;
            }
            ++resumen.marcasCorrectas;
            celda.marcada = true;
            Emite({Evento::Tipo::marca, carton, columna, indice, puntos, true});
            CompruebaBingo(true);
            return true;
        }
        if (marcaLibre) {
            const int antes = resumen.puntosAcumulados;
            SumaExp(0.5);
            AcumulaPuntos(150);
            celda.marcada = true;
            Emite({Evento::Tipo::marca, carton, columna, indice, resumen.puntosAcumulados - antes, true});
            // Also releases play before CompruebaBingo, for the same reason as the golden ball.
            QuitaMarcaLibre();
            ++resumen.marcasCorrectas;
            CompruebaBingo(true);
            return true;
        }
    }
    if (Cantado(numero)) {
        const int antes = resumen.puntosAcumulados;
        AcumulaPuntos(PuntosDeBola(numero));
        ++resumen.marcasCorrectas;
        celda.marcada = true;
        Emite({Evento::Tipo::marca, carton, columna, indice, resumen.puntosAcumulados - antes, true});
        if (celda.cofre) {
            celda.cofre = false;
            const int r = rng.Range(0, 99);
            // Values 80 to 99 give prize 0, 59 to 79 prize 1, 39 to 58 prize 2, 19 to 38 prize 3
            // and the rest prize 4. Prize 0 changes the match by making a box free; the others are
            // just announced by the event.
            const int premio = r >= 80 ? 0 : r >= 59 ? 1 : r >= 39 ? 2 : r >= 19 ? 3 : 4;
            if (premio == 0) {
                BoosterGratis();
                RefrescaPila();
            }
            Emite({Evento::Tipo::cofre, premio});
        } else if (celda.moneda) {
            celda.moneda = false;
            Emite({Evento::Tipo::moneda});
        }
        CompruebaBingo(true);
        return true;
    }
    // An uncalled number costs 25 points and a quarter of the energy bar. The cell stays undaubed
    // and can still be daubed once its number is called.
    ++resumen.penalizaciones;
    resumen.penalizacionesPuntos -= 25;
    AcumulaPuntos(-25);
    SumaExp(-0.25);
    Emite({Evento::Tipo::fallo, carton, columna, indice});
    return true;
}

int Partida::PuntosDeBola(int numero) {
    for (int i = 0; i < static_cast<int>(pool.size()); ++i) {
        Bola& b = pool[i];
        if (b.numero == 0 || b.numero != numero) continue;
        // Fast balls count as 2 s left, which gives the full bonus at any moment. Otherwise just
        // the ball in countdown has time left, and an older one has 0.
        const Us resto = BolasRapidas() ? 2 * kSegundo : b.terminada || i != bolaCuenta ? 0 : cuentaRestante;
        // In a one-card match a daub with 0.8 s left pays 150, one with 0.3 s left pays 137 and
        // one after the countdown pays 100. Energy and totals are added here too, so this must run
        // once per daub.
        if (resto > kSegundo / 2) {
            SumaExp(0.5);
            ++resumen.bonificacionesVelocidad;
            resumen.marcasCorrectasPuntos += 100;
            resumen.bonificacionesVelocidadPuntos += 50;
            return 150;
        }
        if (!b.terminada && i == bolaCuenta) {
            SumaExp(0.375);
            ++resumen.bonificacionesVelocidad;
            resumen.marcasCorrectasPuntos += 100;
            resumen.bonificacionesVelocidadPuntos += 37;
            return 137;
        }
    }
    SumaExp(0.25);
    resumen.marcasCorrectasPuntos += 100;
    return 100;
}

void Partida::AcumulaPuntos(int p) {
    // Only gains are multiplied, so a penalty costs the same during a multiplier. The summary
    // keeps the extra part: 100 points doubled add 100 there.
    if (doble > 0 && p > 0) {
        resumen.bonificacionesDobles += p;
        p *= 2;
    }
    if (triple > 0 && p > 0) p *= 3;
    // The score stops at 0: with 10 points a penalty of 25 leaves 0, while the event still carries
    // -25.
    resumen.puntosAcumulados = std::max(0, resumen.puntosAcumulados + p);
    Emite({Evento::Tipo::puntos, p, resumen.puntosAcumulados});
}

void Partida::SumaExp(double e, bool deBooster) {
    const int paso = static_cast<int>(std::lround(e * 1000));
    const int causa = deBooster ? 1 : 0;
    // Energy runs from 0 to 1 and does not go below 0.
    double nuevo = std::max(0.0, energia + e);
    if (nuevo < 1) {
        energia = nuevo;
        Emite({Evento::Tipo::energia, static_cast<int>(energia * 1000), paso, causa});
        return;
    }
    // A full bar starts again from 0 and the surplus is lost: 0.9 plus 0.5 leaves 0, not 0.4. The
    // event shows the full bar as 1000 before the reward's own events follow.
    energia = 0;
    Emite({Evento::Tipo::energia, 1000, paso, causa});
    RegaloConseguido();
    RefrescaPila();
}

// ---------------------------------------------------------------------------------------------------
// Patterns and claims

std::vector<std::pair<int, int>> Partida::CalculaCeldasDePatron(Patron patron) {
    // The centre is not a stored cell; this index stands for it and it counts as daubed.
    static constexpr int kCentro = -1;
    auto fila = [](int r) -> std::vector<std::pair<int, int>> {
        if (r == 2) return {{0, 2}, {1, 2}, {3, 2}, {4, 2}, {2, kCentro}};
        // The middle column has four cells, so below the centre its index is one less than the
        // row: row 3 is index 2 and row 4 is index 3.
        int n = r < 2 ? r : r - 1;
        return {{0, r}, {1, r}, {2, n}, {3, r}, {4, r}};
    };
    auto columna = [](int c) -> std::vector<std::pair<int, int>> {
        return {{c, 0}, {c, 1}, {c, 2}, {c, 3}, {c, 4}};
    };
    switch (patron) {
        case Patron::ColumnaB:
            return columna(0);
        case Patron::ColumnaI:
            return columna(1);
        case Patron::ColumnaN:
            return {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, kCentro}};
        case Patron::ColumnaG:
            return columna(3);
        case Patron::ColumnaO:
            return columna(4);
        case Patron::Linea1:
            return fila(0);
        case Patron::Linea2:
            return fila(1);
        case Patron::Linea3:
            return fila(2);
        case Patron::Linea4:
            return fila(3);
        case Patron::Linea5:
            return fila(4);
        case Patron::Diagonal1:
            return {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {2, kCentro}};
        case Patron::Diagonal2:
            return {{0, 4}, {1, 3}, {3, 1}, {4, 0}, {2, kCentro}};
        case Patron::Esquinas:
            return {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
    }
    return {};
}

const std::vector<std::pair<int, int>>& Partida::CeldasDePatron(Patron patron) {
    // Built at the first call and then shared, so the reference returned stays valid.
    static const auto tabla = [] {
        std::array<std::vector<std::pair<int, int>>, kPatrones> t;
        for (int p = 0; p < kPatrones; ++p)
            t[p] = CalculaCeldasDePatron(static_cast<Patron>(p));
        return t;
    }();
    return tabla[static_cast<int>(patron)];
}

// The card counts from 0 here, unlike in the player's inputs.
bool Partida::PatronCompleto(int carton, int patron) const {
    for (auto [col, idx] : CeldasDePatron(static_cast<Patron>(patron)))
        if (idx >= 0 && !cartones[carton].columnas[col][idx].marcada) return false;
    return true;
}

int Partida::CuentaPatrones(bool reclama) {
    int total = 0;
    for (int k = 0; k < config.cartones; ++k) {
        for (int p = 0; p < kPatrones; ++p) {
            // A flagged pattern has been claimed and is left out, so it pays once.
            if (banderas[k][p] || !PatronCompleto(k, p)) continue;
            const auto& celdas = CeldasDePatron(static_cast<Patron>(p));
            ++total;
            // Without a claim this just counts and leaves the match unchanged.
            if (!reclama) continue;
            banderas[k][p] = true;
            Emite({Evento::Tipo::patron, k + 1, p});
            for (auto [col, idx] : celdas) {
                // The centre needs a flag per card because it has no cell. Claiming the middle row
                // and column N on one card pays 100 extra for the centre they share. The marks
                // stay, so a pattern claimed later can also share cells with an earlier one.
                bool& enBingo = idx >= 0 ? cartones[k].columnas[col][idx].enBingo : centroEnBingo[k];
                if (enBingo) {
                    // A cell that joins a second pattern: the multibingo.
                    ++resumen.multibingosTotales;
                    resumen.multibingosTotalesPuntos += 100;
                    ++multibingosSeguidos;
                    AcumulaPuntos(100);
                } else {
                    enBingo = true;
                }
            }
        }
    }
    return total;
}

bool Partida::ReclamoDisponible() const {
    for (int k = 0; k < config.cartones; ++k)
        for (int p = 0; p < kPatrones; ++p)
            if (!banderas[k][p] && PatronCompleto(k, p)) return true;
    return false;
}

bool Partida::Reclama(std::string* motivo) {
    if (!empezada) return Rehusa(motivo, "the match has not started");
    if (acabada) return Rehusa(motivo, "the match is over");
    if (parado) return Rehusa(motivo, "the clock is stopped");
    // During the block the claim is kept and carried out when the block ends, so it is accepted
    // now. One can wait at a time.
    if (!comprueba) {
        if (reclamoEnEspera) return Rehusa(motivo, "a claim is already waiting");
        reclamoEnEspera = true;
        return true;
    }
    CompruebaBingo(false);
    return true;
}

void Partida::CompruebaBingo(bool automatica) {
    if (acabada || parado || !empezada || !comprueba) return;
    comprueba = false;
    // A check after a daub and a claim both start the one-second block.
    compruebaEn = t + kSegundo;
    // After a daub the patterns are just counted to announce that a claim is possible; paying
    // needs the player's own claim.
    const int patrones = CuentaPatrones(!automatica);
    if (automatica) {
        Emite({Evento::Tipo::reclamoDisponible, patrones, 0, 0, 0, patrones > 0});
        return;
    }
    if (patrones == 0) {
        AcumulaPuntos(-25);
        ++resumen.penalizaciones;
        resumen.penalizacionesPuntos -= 25;
        Emite({Evento::Tipo::reclamoVacio});
        SumaExp(-0.25);
        if (resumen.bingosTotales > 12) ProgramaFinPorBingos();
        return;
    }
    // Two patterns in one claim pay 2000. The summary keeps the plain amount, and a multiplier
    // raises just the score.
    AcumulaPuntos(patrones * 1000);
    resumen.bingosTotales += patrones;
    resumen.bingosTotalesPuntos += patrones * 1000;
    int bonus = 0;
    if (multibingosSeguidos > 1) {
        // With three shared cells the bonus is 150, on top of the 100 already paid for each of
        // them.
        bonus = 50 * multibingosSeguidos;
        resumen.multibingosTotalesPuntos += bonus;
        AcumulaPuntos(bonus);
        multibingosSeguidos = 0;
    }
    Emite({Evento::Tipo::bingo, patrones, resumen.bingosTotales, bonus});
    // The claim flagged every complete pattern, so nothing is left to claim.
    Emite({Evento::Tipo::reclamoDisponible, 0, 0, 0, 0, false});
    if (resumen.bingosTotales > 12) ProgramaFinPorBingos();
}

void Partida::ProgramaFinPorBingos() {
    if (finProgramado || acabada) return;
    // From the thirteenth pattern on, the match ends 3.5 s later, set once. The stop after the
    // clock is cancelled, and as parado is not touched, daubs are still taken until then.
    finProgramado = true;
    relojCorre = false;
    paraEn = -1;
    finEn = t + kEspera;
}

// ---------------------------------------------------------------------------------------------------
// Boosters

const char* Partida::MotivoCaja(int n) const {
    // Null means the box can be pressed; otherwise it is the reason for the refusal. PulsaCaja
    // relies on this and handles just the codes let through here.
    if (n < 1 || n > 3) return "no such booster box";
    if (acabada) return "the match is over";
    if (pausa || ventana.abierta) return "the boxes are covered";
    switch (cajas[n - 1]) {
        case 1:
        case 2:
        case 3:
        case 7:
        case 9:
            return nullptr;
        case 4:
        case 5:
        case 6:
            return noAdmitasBoosterTiempo ? "no time can be added now" : nullptr;
        case 8:
            return doble > 0 ? "a multiplier is already on" : nullptr;
        default:
            return "the booster box is empty";
    }
}

bool Partida::PulsaCaja(int n, std::string* motivo) {
    if (const char* no = MotivoCaja(n)) return Rehusa(motivo, no);
    const int codigo = cajas[n - 1];
    const bool gratis = cajaGratis[n - 1];
    auto abre = [&](TipoBooster tipo) {
        ventana = {};
        ventana.abierta = true;
        ventana.tipo = tipo;
        ventana.gratis = gratis;
        ventana.caja = n;
        // With neither a free use nor one to spend the window has no deadline. It stays open until
        // it is closed or AcreditaUsos gives it one.
        ventana.cierraEn = usos > 0 || gratis ? t + 10 * kSegundo : -1;
        parado = true;
        Emite({Evento::Tipo::ventana, static_cast<int>(tipo), n, 0, 0, true});
    };
    switch (codigo) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
            abre(TipoDeCaja(codigo));
            // Nothing is fired yet: the booster event for these codes is sent by UsaVentana.
            return true;
        case 5:
            reloj += 15 * kSegundo;
            Emite({Evento::Tipo::tiempoAnadido, 15});
            break;
        case 7:
            oro.doble = true;
            parado = true;
            IniciaBolaDeOro();
            break;
        case 8:
            // Added to what is left: with 4 s to go the new time is 14 s.
            triple = triple > 0 ? triple + 10 * kSegundo : 10 * kSegundo;
            break;
        default:  // 9
            // A step of 1 fills the bar whatever it held, so the two calls give two rewards.
            SumaExp(1, true);
            SumaExp(1, true);
            break;
    }
    Emite({Evento::Tipo::booster, codigo, n, 0, 0, gratis});
    return true;
}

const char* Partida::MotivoPila() const {
    if (acabada) return "the match is over";
    if (pausa || ventana.abierta) return "the stack is covered";
    if (!PilaDisponible()) return "the booster stack is empty";
    if (pilaArriba == TipoBooster::boosterTiempo && noAdmitasBoosterTiempo) return "no time can be added now";
    return nullptr;
}

bool Partida::PulsaPila(std::string* motivo) {
    if (const char* no = MotivoPila()) return Rehusa(motivo, no);
    // Copied first, because firing the booster refreshes the stack and changes pilaArriba.
    const TipoBooster tipo = pilaArriba;
    Emite({Evento::Tipo::booster, static_cast<int>(tipo) + 1, 0, 2, 0, true});
    Dispara(tipo);
    return true;
}

bool Partida::UsaVentana(std::string* motivo) {
    if (!ventana.abierta) return Rehusa(motivo, "no booster window is open");
    if (ventana.usado) return Rehusa(motivo, "the booster was already taken");
    if (!ventana.gratis && usos <= 0) return Rehusa(motivo, "no booster use left");
    // Set before the booster is fired, so that CierraVentana below knows it was used and can leave
    // play stopped.
    ventana.usado = true;
    if (!ventana.gratis) RestaUsoBooster();
    const int caja = ventana.caja;
    // Sent while the box still holds its code, before it is emptied and refilled below.
    Emite({Evento::Tipo::booster, cajas[caja - 1], caja, 1, 0, ventana.gratis});
    Dispara(ventana.tipo);
    if (config.nuevoGamePlay) {
        cajas[caja - 1] = 0;
        NuevoBooster();
    }
    CierraVentana(false);
    return true;
}

bool Partida::EsperaVentana(bool espera, std::string* motivo) {
    if (!ventana.abierta || ventana.usado) return Rehusa(motivo, "no booster window is open");
    if (espera == ventana.enEspera)
        return Rehusa(motivo, espera ? "the window already waits" : "the window does not wait");
    if (espera && ventana.cierraEn < 0) return Rehusa(motivo, "the window offers nothing");
    // Holding takes the deadline away, and going on gives a full 10 s again, however little was
    // left before.
    ventana.enEspera = espera;
    ventana.cierraEn = espera ? -1 : t + 10 * kSegundo;
    return true;
}

void Partida::CierraVentana(bool porTiempo) {
    if (!ventana.abierta) return;
    // Closed without a use the clock runs again; a golden ball or free daub that was fired keeps it.
    const bool suelta = ventana.tipo == TipoBooster::doblePuntos ||
                        ventana.tipo == TipoBooster::boosterTiempo || porTiempo || !ventana.usado;
    ventana.abierta = false;
    ventana.cierraEn = -1;
    // Released before the closing event, so a ball that was waiting comes first in the queue.
    if (suelta) Suelta();
    Emite({Evento::Tipo::ventana, static_cast<int>(ventana.tipo), ventana.caja, porTiempo ? 1 : 0, 0, false});
}

void Partida::AcreditaUsos(int nuevos, double segundos) {
    // The value is the new total, not an amount to add. An open, unused window gets a new
    // deadline, even if it had none because no uses were left.
    usos = std::max(0, nuevos);
    if (ventana.abierta && !ventana.usado) ventana.cierraEn = t + Segundos(segundos);
}

void Partida::RestaUsoBooster() {
    int libre = -1;
    for (int n = 0; n < static_cast<int>(cajas.size()); ++n)
        if (cajas[n] == 0) {
            libre = n;
            break;
        }
    int codigo = 0;
    // Takes one from the lowest code in stock and puts it in the first empty box. With no stock
    // the box stays empty, and with no empty box the piece of stock is still spent. UsaVentana has
    // already checked that a use is left.
    for (int c = 1; c <= 9 && codigo == 0; ++c)
        if (stock[c] > 0) {
            --stock[c];
            codigo = c;
        }
    --usos;
    if (libre >= 0) cajas[libre] = codigo;
}

void Partida::Dispara(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            if (acabada) return;
            parado = true;
            IniciaBolaDeOro();
            RemueveAcumulado(TipoBooster::bolaDeOro);
            break;
        case TipoBooster::marcaLibre:
            if (acabada) return;
            // Its entry leaves the stack when the free daub ends, in QuitaMarcaLibre, and not here
            // as with the others.
            IniciaMarcaLibre();
            break;
        case TipoBooster::doblePuntos:
            if (acabada || triple > 0) return;
            // A second one adds its 10 s to the time left.
            doble = doble > 0 ? doble + 10 * kSegundo : 10 * kSegundo;
            ++resumen.bonificacionesDoblesPuntos;
            RemueveAcumulado(TipoBooster::doblePuntos);
            break;
        case TipoBooster::boosterTiempo:
            if (acabada || noAdmitasBoosterTiempo) return;
            reloj += 10 * kSegundo;
            RemueveAcumulado(TipoBooster::boosterTiempo);
            Emite({Evento::Tipo::tiempoAnadido, 10});
            break;
    }
}

void Partida::RemueveAcumulado(TipoBooster tipo) {
    auto it = std::find(acumulados.begin(), acumulados.end(), tipo);
    if (it != acumulados.end()) acumulados.erase(it);
    // Refreshed even when nothing was removed, so boosters that joined since the last refresh come
    // into view.
    RefrescaPila();
}

void Partida::IniciaBolaDeOro() {
    const int k = config.cartones;
    const auto libres = CeldasLibresBolaDeOro(rng, k, [this, k](int carton, int numero) {
        int col = 0, idx = 0;
        if (k == 1) carton = 1;
        return BuscaCelda(carton, numero, col, idx) && !cartones[carton - 1].columnas[col][idx].marcada;
    });
    const int n = static_cast<int>(libres.size());
    oro.oferta = {};
    oro.cartonOferta = {};
    // With more than three candidates, four different ones are drawn. With three or fewer all are
    // offered in order and nothing is drawn, so two candidates give two numbers and two empty
    // places holding 0.
    const std::vector<int> elegidos = n > 3 ? IndicesAlAzar(rng, 4, 0, n) : std::vector<int>{};
    for (int i = 0; i < std::min(n, 4); ++i) {
        const auto& [carton, numero] = libres[n > 3 ? elegidos[i] : i];
        oro.oferta[i] = numero;
        oro.cartonOferta[i] = k == 1 ? 1 : carton;
    }
    oro.activa = true;
    oro.candidatos = n;
    parado = true;
    oro.elegida = false;
    // Says that the first of two picks is still to come, while oro.doble says that the ball still
    // has a first daub to give.
    oro.dobleManager = oro.doble;
    oro.elegirHasta = -1;
    oro.sinCandidatosHasta = -1;
    if (n == 0)
        oro.sinCandidatosHasta = t + 1500000;
    else
        oro.elegirHasta = t + 10 * kSegundo;
    Emite({Evento::Tipo::bolaDeOro, n, 0, 0, 0, true});
}

bool Partida::EligeBolaDeOro(int i, std::string* motivo) {
    if (!oro.activa) return Rehusa(motivo, "no golden ball is on");
    if (i < 0 || i > 3 || oro.oferta[i] == 0) return Rehusa(motivo, "no such golden ball");
    if (oro.elegida && !oro.dobleManager) return Rehusa(motivo, "the golden ball was already picked");
    const int numero = oro.oferta[i];
    // The first pick of a double ball goes to numero2 and leaves the choice; the second goes on
    // below as numero1 and starts the 6 s for daubing. Both picks fall within the same 10 s.
    if (oro.dobleManager) {
        oro.numero2 = numero;
        Canta(numero);
        oro.oferta[i] = 0;  // the ball leaves the choice
        oro.dobleManager = false;
        return true;
    }
    oro.elegida = true;
    oro.numero1 = numero;
    oro.elegirHasta = -1;
    oro.marcarHasta = t + 6 * kSegundo;
    // The number counts as called at once, so it can be daubed as a normal one after the golden
    // ball is over.
    Canta(numero);
    return true;
}

void Partida::TerminaBolaDeOro(bool deUnaVez) {
    // The first end of a double ball just clears the flag and leaves the ball on, so the second
    // number can be daubed too. deUnaVez skips that step.
    if (oro.doble) {
        oro.doble = false;
        if (!deUnaVez) return;
    }
    oro.activa = false;
    oro.marcarHasta = oro.elegirHasta = oro.sinCandidatosHasta = -1;
    Suelta();
    Emite({Evento::Tipo::bolaDeOro, 0, 0, 0, 0, false});
}

bool Partida::HayCeldaLibre() const {
    for (int k = 0; k < config.cartones; ++k)
        for (int col = 0; col < 5; ++col)
            for (int i = 0; i < CeldasColumna(col); ++i)
                if (!cartones[k].columnas[col][i].marcada) return true;
    return false;
}

void Partida::IniciaMarcaLibre() {
    parado = true;
    marcaLibre = true;
    // Without the countdown the free daub waits for a tap with no limit.
    marcaLibreHasta = config.cuentaAtrasMarcaLibre ? t + 10 * kSegundo : -1;
    Emite({Evento::Tipo::marcaLibre, 0, 0, 0, 0, true});
    // With every cell daubed no tap can end it: it ends at once.
    if (!HayCeldaLibre()) QuitaMarcaLibre();
}

void Partida::QuitaMarcaLibre() {
    Suelta();
    marcaLibre = false;
    marcaLibreHasta = -1;
    RemueveAcumulado(TipoBooster::marcaLibre);
    Emite({Evento::Tipo::marcaLibre, 0, 0, 0, 0, false});
}

void Partida::RegaloConseguido() {
    ++numeroRegalos;
    bool regalo;
    if (config.primeraPartida) {
        ++callCounter;
        // In the guided match the 1st, 4th and 8th rewards are free boxes and those between are
        // gifts, without a draw.
        regalo = !(callCounter == 1 || callCounter % 4 == 0);
    } else {
        const int r = rng.Range(0, 100);
        // The chance of a gift instead of a free box grows with the count: about 50%, 59%, 69% and
        // then 74%.
        regalo = numeroRegalos == 1   ? r < 50
                 : numeroRegalos == 2 ? r > 40
                 : numeroRegalos == 3 ? r > 30
                                      : r > 25;
    }
    Emite({Evento::Tipo::regalo, numeroRegalos, 0, 0, 0, regalo});
    if (regalo)
        RegaloGratis();
    else
        BoosterGratis();
}

void Partida::BoosterGratis() {
    for (int n = 0; n < 3; ++n) {
        if (cajaGratis[n]) continue;
        cajaGratis[n] = true;
        Emite({Evento::Tipo::cajaGratis, n + 1});
        return;
    }
    // With all three boxes free the reward is decided again and the count goes up. This repeats
    // until a gift comes out, since no box can take another free mark.
    RegaloConseguido();
}

void Partida::RegaloGratis() {
    for (;;) {
        const int k = rng.Range(0, 5);
        Emite({Evento::Tipo::regaloRival, k});
        if (k >= 2 && k <= 4) {
            // Values 2, 3 and 4 take 50, 100 and 150 points from the rival. Values 0 and 1 change
            // nothing here beyond their event.
            SumaRival(-50 * (k - 1));
        } else if (k == 5) {
            // Fast balls are not extended: while they are on, another gift is drawn.
            if (BolasRapidas()) continue;
            rapidasHasta = t + 10 * kSegundo;
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------------------
// Rival

void Partida::PasoRival() {
    if (parado || !empezada) return;
    rivalAcumulador += rivalPorSegundo;
    // At 83 points a second the first step just saves up, and the second gives the rival 166 in
    // one go.
    if (rivalAcumulador >= kPasoRival) {
        SumaRival(rivalAcumulador);
        rivalAcumulador = 0;
        ++rivalPasos;
    }
    // After ten such gains the rival scores a bingo of 1000. The gains are counted even when
    // SumaRival turns one down at the target.
    if (rivalPasos == kPasosParaBingoRival) {
        SumaRival(1000);
        rivalPasos = 0;
    }
}

void Partida::SumaRival(int p) {
    // A step that would pass the target is not taken; what is shown is what the result uses.
    if (rivalAcumulado + p > config.objetivoRival) return;
    rivalAcumulado += p;
    // Keeps the rival behind a new player: with the player at 300, a rival that would reach 330 is
    // set to 225.
    if (config.jugadorNuevo && rivalAcumulado > resumen.puntosAcumulados)
        rivalAcumulado = resumen.puntosAcumulados - kMargenJugadorNuevo;
    Emite({Evento::Tipo::rival, rivalAcumulado, p});
}

}  // namespace partida
