#pragma once
// The daily missions' rules, apart from the panel: the daily check that moves the three-day cycle on or
// back to day one, the day selection, what each progress block reads, and collecting a mission's prize.
// All progress lives in the preference store; only collected prizes go to the server.
#include <array>
#include <string>

#include "backend/PreferenceKeys.h"
#include "common/DailyMissions.h"

namespace misiones {

struct Mision {
    int bloque;  // 1..9
    const pref::IntPref* contador;
    int objetivo;
    int posicionEnDia;  // 1..3: its reward state is "misionVolverARecoger" + this
};

inline constexpr std::array<Mision, 9> kMisiones{{
    {1, &pref::misionBingosDiarios, 2, 1},
    {2, &pref::misionBoosterUsadoDiario, 1, 2},
    {3, &pref::misionPartidasJugadasDiarias, 5, 3},
    {4, &pref::misionPartidasGanadasDiarias, 5, 1},
    {5, &pref::misionPuntosPorPartida, 1000, 2},
    {6, &pref::misionPartidasJugadasDiarias, 3, 3},
    {7, &pref::misionBingosDiarios, 3, 1},
    {8, &pref::misionBoosterUsadoDiario, 1, 2},
    {9, &pref::misionPartidasGanadasDiarias, 5, 3},
}};

// Days since 1970-01-01 of a "yyyy-MM-dd" date; false when it is not one.
bool DiaDeFecha(const std::string& fecha, long long& dia);
// Today's local date as "yyyy-MM-dd".
std::string FechaLocalDeHoy();

// The daily check with `hoy` as today ("yyyy-MM-dd"): the same day changes nothing; the day after the last
// one seen moves the cycle on and clears the day's counters; any other day restarts the cycle.
void CheckDailyLogin(const std::string& hoy);
// The day of the cycle to show (1..3); a day reached without the earlier days' prizes collected goes
// back to day 1.
int SeleccionaDia();

struct Bloque {
    std::string texto;  // "v/t", or the completed text
    bool completada = false;
    bool recogible = false;  // completed and its prize not yet collected
    bool enCurso = false;    // some progress, not complete
};
Bloque EstadoDe(const Mision& m, const std::string& textoCompletada);

// The prize of block 1..9.
const lm::missions::MissionPrize& PremioDe(int bloque);
// Records the collected prize of block 1..9: its reward state becomes 2 and the cycle's count grows.
void MarcaRecogida(int bloque);

}  // namespace misiones
