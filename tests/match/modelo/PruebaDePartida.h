#pragma once
// Test set-ups on a match model that play would take long to reach: cells daubed without their balls,
// points added, the points multipliers and the bingo count. The model then runs its own rules on them.
#include <cstdint>

#include "match/modelo/Partida.h"

namespace partida {

struct PruebaDePartida {
    // Screen tests reach the screen's model through a const reader; it is never a const object.
    static Partida& De(const Partida& p) { return const_cast<Partida&>(p); }

    static void MarcaCelda(const Partida& p, int carton, int columna, int indice) {
        De(p)
            .cartones[static_cast<size_t>(carton - 1)]
            .columnas[static_cast<size_t>(columna)][static_cast<size_t>(indice)]
            .marcada = true;
    }
    // Points as a rule adds them: multipliers applied, the score kept at 0 or above, a `puntos` event.
    static void SumaPuntos(const Partida& p, int puntos) { De(p).AcumulaPuntos(puntos); }
    static void Multiplicadores(const Partida& p, bool doble, bool triple) {
        constexpr int64_t kDiezSegundos = 10'000'000;
        De(p).doble = doble ? kDiezSegundos : 0;
        De(p).triple = triple ? kDiezSegundos : 0;
    }
    // The silent check a daub makes (the claim would pay: the gold face; the one-second block).
    static void CompruebaBingo(const Partida& p) { De(p).CompruebaBingo(true); }
    // A booster fired as its box, the stack or the use window fires it.
    static void Dispara(const Partida& p, TipoBooster tipo) { De(p).Dispara(tipo); }
    static void PonCaja(const Partida& p, int caja, int codigo) {
        De(p).cajas[static_cast<size_t>(caja - 1)] = codigo;
    }
    static void Bingos(const Partida& p, int bingos) { De(p).resumen.bingosTotales = bingos; }
    // The rival's simulated score set outright, or a step added as a rule adds it (cap, new-player rule).
    static void Rival(const Partida& p, int puntos) { De(p).rivalAcumulado = puntos; }
    static void SumaRival(const Partida& p, int puntos) { De(p).SumaRival(puntos); }
    // A box turned free by a reward.
    static void CajaGratis(const Partida& p, int caja) {
        De(p).cajaGratis[static_cast<size_t>(caja - 1)] = true;
    }
    // Energy and the bar's rewards as the rules give them.
    static void SumaExp(const Partida& p, double e) { De(p).SumaExp(e); }
    static void RegaloConseguido(const Partida& p) { De(p).RegaloConseguido(); }
    static void BoosterGratis(const Partida& p) { De(p).BoosterGratis(); }
    static void RegaloGratis(const Partida& p) { De(p).RegaloGratis(); }
    static int Regalos(const Partida& p) { return p.numeroRegalos; }
    static void SinCajasGratis(const Partida& p) { De(p).cajaGratis = {}; }
    // The last seconds, when no time can be added any more.
    static void SinTiempoAnadido(const Partida& p) { De(p).noAdmitasBoosterTiempo = true; }
    // A number counted as called without its ball (as the golden ball calls one).
    static void Canta(const Partida& p, int numero) { De(p).Canta(numero); }
};

}  // namespace partida
