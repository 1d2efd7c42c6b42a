#pragma once
// The match as a pure model: its set-up, its rules and its state, advanced by the player's inputs and the
// passing of time. No node, scene, tween or routine: the game's controller (GameManager), the bot and the
// server all run this same code, so a match replays exactly from its set-up and its inputs.
//
// Use:
//   Partida p(configuracion);           // deals: ball order, booster list, cards, pre-placed cells
//   p.Aplica(entrada);                  // an input at the model's current time (refused: false + reason)
//   p.Avanza(dt);                       // time passes: balls, clocks, rival, countdowns
//   p.TomaEventos();                    // what happened since the last call, for views and sounds
//   p.Terminada(), p.Resumen(), p.PuntosRival()
// Time is continuous: what happens depends on when inputs come, not on how the time between them is cut
// into frames, so a replay may advance in one step from one input to the next.
// Every input applied is kept, with its time, in `Entradas()` (see Registro.h for its encoding and the
// replay).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Xoshiro128.h"
#include "match/RepartoPartida.h"

namespace partida {

// What a match is dealt from: everything the rules read that is not an input.
struct Configuracion {
    int32_t semilla = 1;
    int casino = 1;
    int cartones = 1;                         // 1..3 in play
    int partidasJugadas = 0;                  // games played before: the pre-placed cells
    std::array<int, 3> boostersElegidos{};    // box codes 0..9 before the match (0: empty)
    int usosBooster = 0;                      // common booster uses the player holds
    std::array<int, 10> stockBoosters{};      // uses per booster code 1..9 (index 0 unused)
    int objetivoRival = 0;                    // the rival's final score the server named
    bool reto = false;                        // a challenge match
    bool primeraPartida = false;              // the guided first match (its gift rule)
    bool jugadorNuevo = false;                // the rival is kept below a new player's score
    bool nuevoGamePlay = true;                // a box used from the window is refilled from the list
    bool cuentaAtrasMarcaLibre = true;        // the free daub counts down 10 s
    bool marcaLibreEsperaPrimeraVez = false;  // the first time it runs out, the free daub waits for a tap
    float duracion = 90;                      // seconds of running clock
    bool operator==(const Configuracion&) const = default;
};

enum class TipoEntrada : uint8_t {
    marcar = 0,           // a = card 1..3, b = column 0..4, c = index in the column
    reclamar = 1,         // the BINGO button
    caja = 2,             // a = booster box 1..3
    pila = 3,             // the kind button on top of the booster stack
    usarVentana = 4,      // take the booster the use window offers
    cerrarVentana = 5,    // close the use window without using it
    elegirBolaDeOro = 6,  // a = offered ball 0..3
    pausa = 7,
    reanudar = 8,
    abandonar = 9,       // quit the match
    esperaVentana = 10,  // the use window's first-use page is on show: its offer's countdown waits
    sigueVentana = 11,   // that page was read: the offer's 10 s start now
};
constexpr int kTiposEntrada = 12;

struct Entrada {
    TipoEntrada tipo = TipoEntrada::reclamar;
    uint8_t a = 0, b = 0, c = 0;
    int64_t tiempoUs = 0;  // match time, in microseconds, the input was applied at (set by the model)
    bool operator==(const Entrada&) const = default;

    static Entrada Marcar(int carton, int columna, int indice) {
        return {TipoEntrada::marcar, static_cast<uint8_t>(carton), static_cast<uint8_t>(columna),
                static_cast<uint8_t>(indice)};
    }
    static Entrada De(TipoEntrada t, int a = 0) { return {t, static_cast<uint8_t>(a)}; }
};

// Something views, sounds and traces show. `a`..`d` by kind as noted.
struct Evento {
    enum class Tipo : uint8_t {
        bola,               // a = number, b = calls so far
        marca,              // a = card, b = column, c = index, d = points (0 with a miss); acierto
        fallo,              // a wrong daub: a = card, b = column, c = index
        puntos,             // a = points added, b = score
        reclamoDisponible,  // acierto: a claim would pay now (the gold face)
        bingo,              // a = patterns, b = bingos so far, c = multibingo bonus paid with it (0: none)
        patron,             // a = card, b = pattern 0..12 claimed
        cofre,              // a chest opened: a = prize 0 booster, 1 +20, 2 +50, 3 +100 points, 4 gem
        moneda,             // a coin cell daubed
        energia,            // a = energy in thousandths, b = the step (signed), c = 1 from a booster
        regalo,             // a = gift count, acierto = a gift (else a free box)
        regaloRival,        // a = kind 0..5 (2..4 theft, 5 double-speed balls)
        cajaGratis,         // a = box 1..3 turned free
        booster,            // a = code, b = box (0: stack), c = via 0 box, 1 window, 2 stack, acierto = free
        ventana,            // the use window: acierto = open; a = kind, b = box, c = 1 closed by its time
        bolaDeOro,          // acierto = open; a = candidates
        marcaLibre,         // acierto = on
        tiempoAnadido,      // a = seconds
        pausa,              // acierto = paused
        rival,              // a = rival score shown, b = the step taken (before the new-player rule)
        fin,                // acierto = quit; a = score, b = rival
        reclamoVacio,       // a claim with no complete pattern (its penalty comes as `puntos`)
        pila,               // the booster stack was refreshed: a = boosters on it (`Pila()`)
    };
    Tipo tipo = Tipo::bola;
    int a = 0, b = 0, c = 0, d = 0;
    bool acierto = false;
};

// The score lines of the summary (the 14 values of the results, the quit flag last).
struct Resumen {
    int marcasCorrectas = 0, marcasCorrectasPuntos = 0;
    int bonificacionesVelocidad = 0, bonificacionesVelocidadPuntos = 0;
    int bingosTotales = 0, bingosTotalesPuntos = 0;
    int multibingosTotales = 0, multibingosTotalesPuntos = 0;
    int bonificacionesDoblesPuntos = 0, bonificacionesDobles = 0;
    int penalizaciones = 0, penalizacionesPuntos = 0;
    int puntosAcumulados = 0;
    bool partidaQuitada = false;
    bool operator==(const Resumen&) const = default;
};

// One cell of a card.
struct Celda {
    int numero = 0;
    bool marcada = false;  // daubed (or pre-placed star)
    bool enBingo = false;  // part of a claimed pattern
    bool cofre = false, moneda = false;
    bool estrellaPrevia = false;
};

struct Carton {
    std::array<std::array<Celda, 5>, 5> columnas{};  // [column][index]; N uses 0..3
};

// The 13 patterns of a card, in check order.
enum class Patron {
    ColumnaB,
    ColumnaI,
    ColumnaN,
    ColumnaG,
    ColumnaO,
    Linea1,
    Linea2,
    Linea3,
    Linea4,
    Linea5,
    Diagonal1,
    Diagonal2,
    Esquinas
};
constexpr int kPatrones = 13;

// The golden ball's draws, shared with the screens that show one: `count` distinct values in min..max-1
// in random order (the caller checks the range), and the free cells in the order they are offered from,
// (card, number) pairs for which `libre` holds, a card drawn for each (number, letter) pair.
// The rival's points per running second for a target over a match length (halves to the even neighbour).
int PuntosRivalPorSegundo(int objetivo, float duracion);

std::vector<int> IndicesAlAzar(lm::Xoshiro128& rng, int count, int min, int max);
template <class Libre>
std::vector<std::pair<int, int>> CeldasLibresBolaDeOro(lm::Xoshiro128& rng, int cartones, Libre libre) {
    rng.Range(1, 5);
    rng.Range(1, 99);
    rng.Range(1, cartones);
    std::vector<std::pair<int, int>> libres;
    for (int numero = 1; numero <= 99; ++numero)
        for (int letra = 1; letra <= 5; ++letra) {
            int carton = rng.Range(1, cartones);
            if (numero <= 75 && (numero - 1) / 15 == letra - 1 && libre(carton, numero))
                libres.push_back({carton, numero});
        }
    return libres;
}

// The kind a box code 1..4 or 6 opens the use window for.
constexpr TipoBooster TipoDeCaja(int codigo) {
    return codigo == 6 ? TipoBooster::doblePuntos : static_cast<TipoBooster>(codigo - 1);
}

class Partida {
public:
    explicit Partida(const Configuracion& configuracion);
    // Tests set up states a deal seldom reaches (daubed cells, a score, a multiplier) through it; the
    // game, the bot and the server never do.
    friend struct PruebaDePartida;

    // ---- Inputs and time ----
    // Applies an input now. Refused inputs change nothing and are not recorded; `motivo` says why.
    bool Aplica(Entrada entrada, std::string* motivo = nullptr);
    // Advances time by `dt` seconds (the screen's frame).
    void Avanza(double dt);
    // Advances to match time `segundos` (no-op when already past it).
    void AvanzaHasta(double segundos);
    void AvanzaHastaUs(int64_t us);
    std::vector<Evento> TomaEventos();
    // Booster uses credited during the match by a source no replay sees (an advert's reward in the use
    // window): the player now holds `usos`, and the open window offers its booster for `segundos` more.
    // The input list no longer gives this match: its controller keeps no record of it.
    void AcreditaUsos(int usos, double segundos);
    const std::vector<Entrada>& Entradas() const { return entradas; }
    // Events are not kept (server and benchmarks): cheaper.
    void SinEventos() { guardaEventos = false; }

    // ---- Reading ----
    const Configuracion& Config() const { return config; }
    double Tiempo() const { return static_cast<double>(t) / 1e6; }
    int64_t TiempoUs() const { return t; }
    float Reloj() const { return static_cast<float>(reloj) / 1e6f; }  // seconds left on the match clock
    bool Empezada() const { return empezada; }
    bool Terminada() const { return terminada; }
    bool Parado() const { return parado; }
    bool EnPausa() const { return pausa; }
    int Puntos() const { return resumen.puntosAcumulados; }
    const Resumen& ResumenPartida() const { return resumen; }
    int PuntosRival() const { return rivalAcumulado; }  // the simulated score the result uses
    int PuntosRivalMostrados() const { return rivalAcumulado; }
    int CartonesEnJuego() const { return config.cartones; }
    // Card 1..3 as dealt (with two cards in play a third is dealt too, as the screen always did).
    const Carton& CartonDe(int carton) const { return cartones[carton - 1]; }
    const std::vector<int>& OrdenBolas() const { return listado; }
    const std::vector<TipoBooster>& ListaBoosters() const { return listaBoosters; }
    const std::vector<MarcaPrevia>& MarcasPrevias() const { return marcasPrevias; }
    const std::vector<int>& NumerosCantados() const { return cantados; }
    bool Cantado(int numero) const { return numero >= 1 && numero <= 75 && cantado[numero]; }
    bool ReclamoDisponible() const;  // a claim would pay
    bool ReclamoPendiente() const { return reclamoEnEspera; }
    bool MarcaLibreActiva() const { return marcaLibre; }
    bool BolaDeOroActiva() const { return oro.activa; }
    bool BolaDeOroElegida() const { return oro.elegida; }
    // The double golden ball's extra pick is still to be made.
    bool BolaDeOroSegundaPendiente() const { return oro.dobleManager; }
    // The numbers the golden ball offers (up to 4, 0 where none) and those picked (0: none yet).
    const std::array<int, 4>& OfertaBolaDeOro() const { return oro.oferta; }
    std::array<int, 2> ElegidasBolaDeOro() const { return {oro.numero1, oro.numero2}; }
    // The card of each offered number (1 with one card in play), the undaubed cells it was drawn from,
    // and whether it is the double golden ball (two picks, two daubs).
    const std::array<int, 4>& CartonesOfertaBolaDeOro() const { return oro.cartonOferta; }
    int CandidatosBolaDeOro() const { return oro.candidatos; }
    bool BolaDeOroDoble() const { return oro.activa && oro.doble; }
    bool VentanaAbierta() const { return ventana.abierta; }
    bool VentanaGratis() const { return ventana.abierta && ventana.gratis; }
    bool VentanaPuedeUsarse() const { return ventana.abierta && (ventana.gratis || usos > 0); }
    int CodigoCaja(int caja) const { return caja >= 1 && caja <= 3 ? cajas[caja - 1] : 0; }
    bool CajaGratis(int caja) const { return caja >= 1 && caja <= 3 && cajaGratis[caja - 1]; }
    // The kind on top of the booster stack, as its last refresh showed it.
    bool PilaDisponible() const { return pilaConBooster && !acumulados.empty(); }
    TipoBooster PilaArriba() const { return pilaArriba; }
    // The stack's boosters as of its last refresh, newest first.
    const std::vector<TipoBooster>& Pila() const { return pila; }
    // Why a press of box 1..3, or of the stack, would be refused now (nullptr: it would be taken).
    const char* MotivoCaja(int caja) const;
    const char* MotivoPila() const;
    int Usos() const { return usos; }
    float Energia() const { return static_cast<float>(energia); }
    bool Acabada() const { return acabada; }          // no more daubs: the clock ran out, or the end came
    bool TiempoAgotado() const { return faseFinal; }  // the clock reached zero
    bool AdmiteTiempo() const { return !noAdmitasBoosterTiempo; }  // a time booster may still add time
    bool FinPorBingos() const { return finProgramado; }  // the end after the 13th bingo is on its way
    // The last seconds: the pause button offers only the end of the match, and the clock runs on.
    bool OfreceSoloElFin() const { return mensajeTerminar; }
    bool DoblePuntos() const { return doble > 0; }
    bool TriplePuntos() const { return triple > 0; }
    // Running seconds the multipliers have left.
    float RestanteDoblePuntos() const { return static_cast<float>(doble) / 1e6f; }
    float RestanteTriplePuntos() const { return static_cast<float>(triple) / 1e6f; }
    // Seconds left on the free daub's countdown; -1 with none running (it waits for a tap).
    float RestanteMarcaLibre() const {
        return marcaLibre && marcaLibreHasta >= 0 ? static_cast<float>(marcaLibreHasta - t) / 1e6f : -1.0f;
    }
    bool BolasRapidas() const { return t < rapidasHasta; }
    // A daub of this cell would be taken now.
    bool PuedeMarcar(int carton, int columna, int indice) const;
    // The cell that holds `numero` on `carton`, or false.
    bool BuscaCelda(int carton, int numero, int& columna, int& indice) const;
    // The cells of a pattern: (column, index) pairs; the centre is (2, -1).
    static const std::vector<std::pair<int, int>>& CeldasDePatron(Patron patron);

private:
    struct Bola {
        int numero = 0;
        bool activa = false;
        bool terminada = false;
        int64_t desactivaEn = -1;
    };
    struct BolaDeOro {
        bool activa = false, elegida = false, doble = false, dobleManager = false;
        std::array<int, 4> oferta{};
        std::array<int, 4> cartonOferta{};
        int numero1 = 0, numero2 = 0, candidatos = 0;
        int64_t elegirHasta = -1, marcarHasta = -1, sinCandidatosHasta = -1;
    };
    struct Ventana {
        bool abierta = false, gratis = false, usado = false, enEspera = false;
        TipoBooster tipo = TipoBooster::bolaDeOro;
        int caja = 0;
        int64_t cierraEn = -1;
    };

    void Reparte();
    void SeteaCajas();
    void NuevoBooster();
    void Emite(Evento e);

    // Time.
    int64_t ProximoSuceso() const;
    void Transcurre(int64_t hasta);
    void DisparaVencidos();
    void Arranca();
    void LlamaBola();
    void CantaBola();
    void FinDeReloj();
    void Termina(bool quitada);
    void Suelta();  // the clock runs again, and a ball that waited is called
    void Canta(int numero);

    // Daubs and claims.
    bool Marca(int carton, int columna, int indice, std::string* motivo);
    bool Reclama(std::string* motivo);
    bool PulsaPila(std::string* motivo);
    int PuntosDeBola(int numero);
    void AcumulaPuntos(int p);
    void SumaExp(double e, bool deBooster = false);
    void CompruebaBingo(bool automatica);
    int CuentaPatrones(bool reclama);
    bool PatronCompleto(int carton, int patron) const;  // carton 0..2
    static std::vector<std::pair<int, int>> CalculaCeldasDePatron(Patron patron);
    void ProgramaFinPorBingos();
    void BloqueaReclamos();

    // Boosters.
    bool PulsaCaja(int caja, std::string* motivo);
    bool UsaVentana(std::string* motivo);
    bool EsperaVentana(bool espera, std::string* motivo);
    void CierraVentana(bool porTiempo);
    void Dispara(TipoBooster tipo);
    void IniciaBolaDeOro();
    bool EligeBolaDeOro(int bola, std::string* motivo);
    void TerminaBolaDeOro(bool deUnaVez);
    void IniciaMarcaLibre();
    void QuitaMarcaLibre();
    bool HayCeldaLibre() const;
    void RemueveAcumulado(TipoBooster tipo);
    void RefrescaPila();
    void MuestraPila();
    void RegaloConseguido();
    void BoosterGratis();
    void RegaloGratis();
    void RestaUsoBooster();
    void SumaRival(int p);
    void PasoRival();

    Configuracion config;
    lm::Xoshiro128 rng;
    bool guardaEventos = true;
    std::vector<Evento> eventos;
    std::vector<Entrada> entradas;

    // Deal.
    std::vector<int> listado;
    std::vector<TipoBooster> listaBoosters;
    std::vector<MarcaPrevia> marcasPrevias;
    std::array<Carton, 3> cartones{};

    // Clock (microseconds: a replay gives the same results however its time is cut into steps).
    int64_t t = 0;            // match time since the clock routine started
    double tiempoPedido = 0;  // the frames' sum in seconds
    int64_t reloj = 0;        // running clock left
    bool empezada = false, acabada = false, terminada = false, parado = false, pausa = false;
    bool relojCorre = true;  // false once the clock reached zero or the end by bingos is on its way
    bool finProgramado = false, faseFinal = false, mensajeTerminar = false;
    int64_t finEn = -1, paraEn = -1;
    bool noAdmitasBoosterTiempo = false;

    // Balls.
    std::array<Bola, 8> pool{};
    std::vector<int> rack;  // pool slots, newest first
    int bolaCuenta = -1;    // pool slot counting down
    int64_t cuentaEmpiezaEn = -1, cuentaRestante = 0, cuentaTotal = 0;
    std::vector<int> cantados;
    std::array<bool, 76> cantado{};
    int numeroActual = 0;
    bool bolaEnCola = false, paraBolas = false;
    int64_t rapidasHasta = -1;

    // Score and claims.
    Resumen resumen;
    double energia = 0;
    std::array<std::array<bool, kPatrones>, 3> banderas{};
    std::array<bool, 3> centroEnBingo{};
    bool comprueba = true, reclamoEnEspera = false;
    int64_t compruebaEn = -1;
    int multibingosSeguidos = 0;

    // Boosters.
    std::array<int, 8> cajas{};  // box codes; boxes 4..8 take stock the player spent
    std::array<bool, 3> cajaGratis{};
    std::vector<TipoBooster> acumulados;
    std::vector<TipoBooster> pila;                    // `acumulados` as the stack's last refresh showed it
    TipoBooster pilaArriba = TipoBooster::bolaDeOro;  // the kind the stack shows
    bool pilaConBooster = false;
    int cuentaBoosters = 0, numeroRegalos = 0, callCounter = 0;
    int usos = 0;
    std::array<int, 10> stock{};
    int64_t doble = 0, triple = 0;  // running microseconds left
    bool marcaLibre = false, marcaLibreEsperaPrimeraVez = false;
    int64_t marcaLibreHasta = -1;
    BolaDeOro oro;
    Ventana ventana;

    // Rival.
    int rivalAcumulado = 0, rivalAcumulador = 0, rivalPasos = 0, rivalPorSegundo = 0;
    int64_t proximoPasoRival = 0;
};

}  // namespace partida
