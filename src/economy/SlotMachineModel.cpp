/*
 * Decides what a spin gives and when each part of it is seen, without touching any node.
 * SorteaResultado draws the whole outcome at once; SlotMachineModel::Tirada stores it, and
 * repeated calls to Avanza release it as events on a clock that starts at zero with each spin. The
 * prize table supplies the cash, analytics text and caption by prize number.
 */
#include "economy/SlotMachineModel.h"

#include <array>

namespace tragaperras {

namespace {

// The row number is the prize number, so rows follow the Premios order. Prizes 0 and 10 have no
// analytics text because PremioGanado never returns them.
struct Fila {
    std::string_view evento;
    int cash;
    std::string_view titulo;
};

// Several caption keys name prizes other than their symbol's; this pairing is the one shown.
constexpr std::array<Fila, kSimbolos> kTabla{{
    {"", 0, "hasConseguidoUnaCamiseta"},
    {"5Cash", 5, "hasConseguidoCincoCash"},
    {"2Gemas", 0, "hasConseguidoDoblePuntos"},
    {"1Gema", 0, "hasConseguidoBotinDoble"},
    {"1Ticket", 0, "hasConseguidoBalonPegado"},
    {"5Tiradas", 0, "hasConseguidoEmpujar"},
    {"3Ticket", 0, "hasConseguidoIman"},
    {"1Booster", 0, "hasConseguidoMaximaVelocidad"},
    {"2Booster", 0, "hasConseguidoMuro"},
    {"3Booster", 0, "hasConseguidoPotenciaDeChut"},
    {"", 0, "hasConseguidoTeletransporte"},
    {"10Cash", 10, "hasConseguidoQuinteBilletes"},
    {"1Cash", 1, "hasConseguidoUnBillete"},
    {"SpecialLumora", 0, "hasConseguidoUnBaile"},
}};

bool EnTabla(int premio) {
    return premio >= 0 && premio < kSimbolos;
}

int Cien(lm::Xoshiro128& rng) {
    return rng.Range(0, 99);
}

// Half the wins are cash: 37.5% UNCASH, 10% CASH and 2.5% CINCOCASH. SPECIALLUMORA takes 2% and
// the other prizes share 48%. The value in b serves both halves, and d picks within three later
// branches, so changing one threshold can shift several odds.
int PremioGanado(lm::Xoshiro128& rng) {
    const int a = Cien(rng);
    const int b = Cien(rng);
    if (a <= 49) {
        if (b <= 74) return UNCASH;
        return Cien(rng) <= 19 ? CINCOCASH : CASH;
    }
    if (b >= 96) return SPECIALLUMORA;
    const int c = Cien(rng);
    const int d = Cien(rng);
    if (c <= 32) return d <= 74 ? DOSGEMAS : UNAGEMA;
    if (Cien(rng) <= 49) return d >= 33 ? UNBOOSTER : UNTICKET;
    const int f = Cien(rng);
    if (d >= 33) return f <= 24 ? DOSBOOSTER : TRESBOOSTER;
    return f <= 39 ? TIRADAS : TRESTICKETS;
}

}  // namespace

int CashDePremio(int premio) {
    return EnTabla(premio) ? kTabla[static_cast<size_t>(premio)].cash : 0;
}

std::string_view EventoDePremio(int premio) {
    return EnTabla(premio) ? kTabla[static_cast<size_t>(premio)].evento : std::string_view{};
}

std::string_view ClaveDeTitulo(int simbolo) {
    return EnTabla(simbolo) ? kTabla[static_cast<size_t>(simbolo)].titulo : "queSuerteTragaperras";
}

// A spin wins 25% of the time, shows a matching pair around CASH 15% and three different symbols
// 60%.
Resultado SorteaResultado(lm::Xoshiro128& rng) {
    Resultado r;
    if (Cien(rng) <= 24) {
        r.ganar = true;
        r.premioFinal = PremioGanado(rng);
        r.slot1 = r.slot2 = r.slot3 = r.premioFinal;
        return r;
    }
    if (Cien(rng) <= 19) {
        // The middle reel shows the 10-cash symbol between two equal others, none of them 11.
        const int x = rng.Range(0, 9);
        r.slot1 = x;
        r.slot2 = CASH;
        r.slot3 = x;
    } else {
        // The three ranges do not overlap, so a loss can never line up three equal symbols.
        r.slot1 = rng.Range(0, 3);
        r.slot2 = rng.Range(4, 7);
        r.slot3 = rng.Range(8, 11);
    }
    return r;
}

// Resets the sequence but not cashGanado, which adds up over the visit.
bool SlotMachineModel::Tirada(int tiradas, const Resultado& resultado) {
    if (!PuedeTirar(tiradas)) return false;
    actual = resultado;
    enCurso = true;
    paso = 0;
    tiempo = 0;
    gira = gira2 = gira3 = true;
    return true;
}

// Stops fall at 3, 4 and 5 seconds and a win's panel at 7. Times count from the start of the spin,
// so frame lengths add no drift: a single call with dt = 10 on a win returns all five events in
// order.
std::vector<SlotMachineModel::Evento> SlotMachineModel::Avanza(float dt) {
    std::vector<Evento> eventos;
    if (!enCurso) return eventos;
    tiempo += dt;
    // Each step's moment from the start of the spin; a long frame passes several in order.
    const float parada1 = kGiro, parada2 = parada1 + kEntreParadas, parada3 = parada2 + kEntreParadas;
    while (enCurso) {
        if (paso == 0 && tiempo >= parada1) {
            gira = false;
            eventos.push_back(Evento::ParaRodillo1);
        } else if (paso == 1 && tiempo >= parada2) {
            gira2 = false;
            eventos.push_back(Evento::ParaRodillo2);
        } else if (paso == 2 && tiempo >= parada3) {
            gira3 = false;
            eventos.push_back(Evento::ParaRodillo3);
            if (!actual.ganar) {
                // A loss ends here; clearing enCurso leaves the loop before the panel step can be
                // reached.
                enCurso = false;
                eventos.push_back(Evento::Fin);
            }
        } else if (paso == 3 && tiempo >= parada3 + kAntesDelPanel) {
            cashGanado += CashDePremio(actual.premioFinal);
            eventos.push_back(Evento::Premio);
            enCurso = false;
            eventos.push_back(Evento::Fin);
        } else {
            break;
        }
        ++paso;
    }
    return eventos;
}

}  // namespace tragaperras
