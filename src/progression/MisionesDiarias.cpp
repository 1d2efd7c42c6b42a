/*
 * Turns stored counters and login dates into the state of a three-day mission cycle.
 * CheckDailyLogin compares today with the last date seen and then advances or restarts the cycle,
 * SeleccionaDia picks the day from the result, and EstadoDe and MarcaRecogida read and update
 * single missions. The preference store is the only state they share.
 */
#include "progression/MisionesDiarias.h"

#include <cstdio>
#include <ctime>

#include "platform/Preferences.h"

namespace misiones {

namespace {

// Counts years from March, so the leap day falls at the end of a year and month lengths follow one
// formula. For 1970-01-01, y becomes 1969, era 4, yoe 369 and doy 306: 584388 + 134685 + 92 - 3 +
// 306 - 719468 = 0.
long long DiasDesdeCivil(long long y, long long m, long long d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// Clears the day's counters and the three reward states. misionDiariaCompletada stays, because
// SeleccionaDia needs the prizes collected over earlier days.
void ReiniciaDia() {
    for (const pref::IntPref* k :
         {&pref::misionBoosterUsadoDiario, &pref::misionBingosDiarios, &pref::misionPartidasJugadasDiarias,
          &pref::misionPartidasPerdidasDiarias, &pref::misionPartidasGanadasDiarias,
          &pref::misionBoostersGratisDiarios, &pref::misionPuntosPorPartida, &pref::misionVolverARecoger1,
          &pref::misionVolverARecoger2, &pref::misionVolverARecoger3})
        k->Set(0);
}

void ReiniciaCiclo() {
    ReiniciaDia();
    pref::misionDiasConsecutivos.Set(1);
}

}  // namespace

bool DiaDeFecha(const std::string& fecha, long long& dia) {
    int y = 0, m = 0, d = 0;
    // Catches a character after the day: sscanf would then return 4 instead of 3 and the text is
    // refused.
    char sobra = 0;
    if (fecha.size() != 10 || std::sscanf(fecha.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &sobra) != 3)
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    dia = DiasDesdeCivil(y, m, d);
    return true;
}

std::string FechaLocalDeHoy() {
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y-%m-%d", &local);
    return texto;
}

void CheckDailyLogin(const std::string& hoy) {
    if (!lm::Prefs::HasKey(pref::LastLoginDate.Key())) {
        pref::LastLoginDate.Set(hoy);
        ReiniciaCiclo();
    } else {
        pref::misionFechaLastLoginDate.Set(hoy);
        long long ultimo = 0, actual = 0;
        // An unreadable or empty last date never matches today: the cycle restarts.
        const bool leido = DiaDeFecha(pref::LastLoginDate.Get(), ultimo) && DiaDeFecha(hoy, actual);
        if (leido && ultimo == actual) {
            lm::Prefs::Save();
            return;
        }
        // Exactly one day later continues the cycle. A gap of two days, or a clock set back so the
        // difference is negative, restarts it.
        if (leido && actual - ultimo == 1) {
            pref::misionDiasConsecutivos.Add(1);
            ReiniciaDia();
        } else {
            ReiniciaCiclo();
        }
        pref::LastLoginDate.Set(hoy);
    }
    lm::Prefs::Save();
}

// Each day has three missions, so day 2 needs 3 collected prizes and day 3 needs 6. Any other
// combination, such as a fourth day in a row, resets both stored values.
int SeleccionaDia() {
    const int dias = pref::misionDiasConsecutivos.Get();
    const int recogidas = pref::misionDiariaCompletada.Get();
    if (dias == 1) return 1;
    if (dias == 2 && recogidas >= 3) return 2;
    if (dias == 3 && recogidas >= 6) return 3;
    pref::misionDiasConsecutivos.Set(1);
    pref::misionDiariaCompletada.Set(0);
    return 1;
}

Bloque EstadoDe(const Mision& m, const std::string& textoCompletada) {
    Bloque b;
    // With a target of 5, a counter of 0 or less reads "0/5", 3 reads "3/5" and is in progress,
    // and 5 or more is complete.
    const int v = m.contador->Get();
    if (v <= 0) {
        b.texto = "0/" + std::to_string(m.objetivo);
    } else if (v < m.objetivo) {
        b.texto = std::to_string(v) + "/" + std::to_string(m.objetivo);
        b.enCurso = true;
    } else {
        b.texto = textoCompletada;
        b.completada = true;
        b.recogible = pref::misionVolverARecoger.Get(m.posicionEnDia) != 2;
    }
    return b;
}

const lm::missions::MissionPrize& PremioDe(int bloque) {
    return lm::missions::kPrizes.at(static_cast<size_t>(bloque - 1));
}

void MarcaRecogida(int bloque) {
    // The lookup comes before the writes: a block outside 1 to 9 makes at() throw and nothing is
    // stored.
    const Mision& m = kMisiones.at(static_cast<size_t>(bloque - 1));
    pref::misionDiariaCompletada.Add(1);
    pref::misionVolverARecoger.Set(m.posicionEnDia, 2);
    lm::Prefs::Save();
}

}  // namespace misiones
