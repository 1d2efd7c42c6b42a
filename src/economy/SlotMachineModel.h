#pragma once
// The slot machine's rules with no nodes: the outcome of a spin drawn with fixed odds, the prizes' table,
// and the reel sequence (all three spin, then stop one by one, then the win panel) stepped by time.
// `SlotMachineManager` draws it and keeps the spins count in the player's state.
#include <string_view>
#include <vector>

#include "common/Xoshiro128.h"

namespace tragaperras {

// The prizes, also the symbol index into the reel artwork (same order).
enum Premios : int {
    CAMISETA = 0,
    CINCOCASH = 1,
    DOSGEMAS = 2,
    UNAGEMA = 3,
    UNTICKET = 4,
    TIRADAS = 5,
    TRESTICKETS = 6,
    UNBOOSTER = 7,
    DOSBOOSTER = 8,
    TRESBOOSTER = 9,
    TELETRANSPORTE = 10,
    CASH = 11,
    UNCASH = 12,
    SPECIALLUMORA = 13,
};
inline constexpr int kSimbolos = 14;
inline constexpr int kTiradasRecarga = 5;

// What one prize is worth to the visit's cash counter.
int CashDePremio(int premio);
// The analytics text of a won prize ("10Cash", …); empty for a symbol that is never won.
std::string_view EventoDePremio(int premio);
// The caption key of the win panel, chosen by the first reel's symbol.
std::string_view ClaveDeTitulo(int simbolo);

// One spin's outcome: the three reels' symbols and, on a win, the prize all three show.
struct Resultado {
    int slot1 = 0, slot2 = 0, slot3 = 0;
    bool ganar = false;
    int premioFinal = 0;
};
// Draws one outcome: every draw a fresh uniform integer 0..99 (or the reels' ranges on a loss).
Resultado SorteaResultado(lm::Xoshiro128& rng);

// The reel sequence's timings, in seconds of game time.
inline constexpr float kGiro = 3;           // all three reels spin
inline constexpr float kEntreParadas = 1;   // between one reel stopping and the next
inline constexpr float kAntesDelPanel = 2;  // after the last reel of a win, before its panel

class SlotMachineModel {
public:
    enum class Evento {
        ParaRodillo1,  // reel 1 stops on slot1
        ParaRodillo2,
        ParaRodillo3,
        Premio,  // the win panel: the prize's cash has been added
        Fin,     // the spin is over: one spin is taken, the home button comes back
    };

    // A spin starts only with spins left and the previous one wholly over (its panel included).
    bool PuedeTirar(int tiradas) const { return tiradas > 0 && !EnCurso(); }
    // Starts a spin of that outcome; false (nothing changes) when one may not start.
    bool Tirada(int tiradas, const Resultado& resultado);
    // Advances the sequence by `dt` seconds; the events passed, in order.
    std::vector<Evento> Avanza(float dt);

    bool EnCurso() const { return enCurso; }
    const Resultado& Actual() const { return actual; }
    bool gira = false, gira2 = false, gira3 = false;
    int CashGanado() const { return cashGanado; }

private:
    Resultado actual;
    bool enCurso = false;
    int paso = 0;  // events given so far in this spin
    float tiempo = 0;
    int cashGanado = 0;
};

}  // namespace tragaperras
