#pragma once
// The bingo mini-game's rules and state with no nodes: five rounds of a card of boxes, numbered balls
// rolling along a track, quick and slow taps, the booster bar and its two boosters, the bingo bonus and
// the host's timed captions between rounds. `MiniGameManager` draws it and changes it only through the
// operations below; what it must animate comes out as events.
#include <array>
#include <string>
#include <vector>

#include "common/Xoshiro128.h"
#include "economy/MiniGameAjustes.h"

namespace minijuego {

struct Punto {
    float x = 0, y = 0;
};

// One round of the round table.
struct Ronda {
    float roundDuration;
    int maxPoints;  // the target
    int roundBalls;
    int crowdSprite;     // crowd picture shown from this round on, -1 keeps the last
    float timeToRotate;  // seconds per turn, 0 for no spin
    bool ejeAlAzar;      // each ball turns either way, half and half
};
const Ronda& RondaDe(int roundNumber);  // 1..5

// A ball of the track, or the golden ball's pick (which never rolls).
struct BolaJuego {
    int id = 0;
    int numero = 0;
    int columna = 0;  // B..O as 0..4
    Punto posicion, destino;
    float maxDistance = kMaxDistance;
    float minDistance = kMinDistance;
    float timeInPlay = 0;
    float timeToRotate = 0;
    float eje = 1;  // +1 or -1: which way the ball turns
    float angulo = 0;
    bool visible = true;  // hidden once arrived; its timeInPlay stops growing then
    bool rueda = true;    // false for the golden ball's pick
};

struct Caja {
    int numero = 0;
    int columna = 0;
    bool marcada = false;
    bool marcaLibre = false;  // daubed by the free daub
};

enum class Fase {
    Jugando,          // the round runs (its clock may be stopped by a booster)
    RondaSuperada,    // the host's captions after a passed round
    PanelPuntuacion,  // the score panel waits for the player
    SiguienteRonda,   // the host's captions before the next round
    Perdido,          // the losing panel: the game is over
    Ganado,           // the winning panel: the game is over
};

enum class Toque { Nada, Rapido, Lento, MarcaLibre };

struct Evento {
    enum class Tipo {
        RondaPreparada,  // a round was set up: redraw the card and the texts
        BolaNueva,       // `id` entered the track
        BolaOculta,      // `id` arrived and was hidden
        Puntos,          // box `caja` scored `puntos` (`toque` says how)
        Barra,           // the booster bar moves to `valor`; `llena` when it filled
        BingoHecho,      // the bingo bonus was taken
        FinBolaDeOro,    // a scored tap ended the golden ball: close its panels
        FinRonda,        // the clock ran out: the round's outcome is decided (see Fase)
    };
    Tipo tipo;
    int id = 0;
    int caja = -1;
    int puntos = 0;
    Toque toque = Toque::Nada;
    float valor = 0;
    bool llena = false;
};

class MiniGameModel {
public:
    // `inicio` and `fin` are the track's ends (startingPos and finalPos).
    MiniGameModel(int32_t semilla, Punto inicio, Punto fin);

    // Opening the screen: round 1 is set up, the end of a round is taken 5 seconds later at the earliest.
    void Abre();
    // One step of `dt` seconds: the clock, the balls, the free daub's countdown, the captions.
    void Avanza(float dt);

    // The player's operations. Each says whether it changed anything.
    Toque CheckBox(int caja);
    bool Bingo();
    bool MarcaLibre();
    bool BolaDeOro();
    bool CallRestartRound();
    // Playing again from a final panel: round 1 with a fresh card.
    bool Reinicia();

    // The golden ball: the picked number leaves `numberList` and joins the box balls; its end gives the
    // clock and the balls back.
    void NumeroBolaDeOroUsado(int numero);
    void TerminaBolaDeOro();

    std::vector<Evento> TomaEventos();

    // State, read by the views and tests.
    int roundNumber = 1;
    float timer = 0;
    bool timeStopped = false;
    bool roundStarted = false;
    std::vector<int> numberList;
    std::vector<int> boxBalls;  // ids of the balls on the card, in rolling order
    int boxesChecked = 0;
    bool bingoDone = false;
    int currentPoints = 0;
    int slowScore = 0;
    float totalExp = 0;
    bool marcaLibreActive = false;
    float marcaLibreRestante = 0;
    bool bolaDeOroActiva = false;
    bool boostersVisibles = false;  // the bar filled this round: the two buttons replace it
    bool marcaLibreUsada = false, bolaDeOroUsada = false;
    bool rodando = false;  // balls are being rolled
    Fase fase = Fase::Jugando;
    std::string caption;            // the host's current caption key (birdText)
    bool captionTrasRonda = false;  // birdAfterText shown instead of birdRoundText

    const Ronda& RondaActual() const { return RondaDe(roundNumber); }
    const std::array<Caja, kCasillas>& Cajas() const { return cajas; }
    const std::vector<BolaJuego>& Bolas() const { return bolas; }
    const BolaJuego* Bola(int id) const;
    // Whole seconds of the clock as shown: rounded to the nearest, halves to even.
    int SegundosMostrados() const;
    // Whole seconds of the free daub's countdown as shown ("10" first).
    int SegundosMarcaLibre() const;
    bool TodoMarcado() const { return boxesChecked >= kCasillas; }
    int crowdSprite = 0;
    // The letter of a number by the column bounds; numbers past the last column have none (-1).
    static int ColumnaDe(int numero);

    // Tests: the ball with this number enters the track now (it must be in `numberList`).
    void RuedaNumero(int numero);

private:
    void PreparaRonda();
    void RellenaCarton();
    void EmpiezaARodar();
    void PasoReloj(float dt);
    void PasoBolas(float dt);
    void PasoRodar(float dt);
    void PasoMarcaLibre(float dt);
    void PasoCaptions(float dt);
    void LanzaBola(size_t indice);
    void FinDeRonda();
    void Puntua(int caja, int puntos, float exp, Toque toque);
    void SumaExp(float ganancia);
    void TerminaMarcaLibre();
    bool PuedeUsarBooster(bool usado) const;
    void ParaParaBooster();  // the clock and the balls wait while a booster runs
    bool Juega() const { return fase == Fase::Jugando; }
    void Emite(Evento e) { eventos.push_back(e); }

    lm::Xoshiro128 rng;
    Punto inicio, fin;
    std::array<Caja, kCasillas> cajas{};
    std::vector<BolaJuego> bolas;
    std::vector<Evento> eventos;
    int siguienteId = 1;
    int ultimaColumna = 0;
    float esperaBola = 0;
    float esperaApertura = 0;
    float esperaCaption = 0;
    int pasoCaption = 0;
};

}  // namespace minijuego
