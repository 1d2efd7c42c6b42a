/*
 * Decides when a refill is due by comparing the clock with a single stored time. Comprueba asks
 * and records in one step, so a true answer is given once per period and must be acted on;
 * SegundosRestantes only reads.
 */
#include "economy/RecargaTiradas.h"

#include <cstdio>

#include "backend/PreferenceKeys.h"
#include "platform/Log.h"

RecargaTiradas::RecargaTiradas(Reloj reloj_) : reloj(std::move(reloj_)) {}

std::time_t RecargaTiradas::Ahora() const {
    return reloj ? reloj() : std::time(nullptr);
}

std::string RecargaTiradas::Formatea(std::time_t momento) {
    std::tm local{};
    localtime_r(&momento, &local);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &local);
    return texto;
}

std::optional<std::time_t> RecargaTiradas::Lee(const std::string& texto) {
    std::tm local{};
    int consumido = 0;
    // %n adds nothing to the six fields counted but tells how much was read, so trailing text is
    // rejected.
    if (std::sscanf(texto.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &local.tm_hour, &local.tm_min, &local.tm_sec, &consumido) != 6 ||
        static_cast<size_t>(consumido) != texto.size())
        return std::nullopt;
    // mktime rewrites its argument, so the fields as read are kept for comparison. The hour is not
    // compared: 25:00 already shows as a changed day, and a daylight saving jump may move a valid
    // hour.
    const std::tm leido = local;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    const std::time_t momento = std::mktime(&local);
    // mktime carries impossible fields over (31 February, 25:00): such a text is not a date.
    if (momento == static_cast<std::time_t>(-1) || local.tm_mday != leido.tm_mday ||
        local.tm_mon != leido.tm_mon - 1 || local.tm_min != leido.tm_min || local.tm_sec != leido.tm_sec)
        return std::nullopt;
    return momento;
}

std::optional<std::time_t> RecargaTiradas::Guardada() const {
    if (!pref::tiempo_videos_tragaperras.Exists()) return std::nullopt;
    const std::string texto = pref::tiempo_videos_tragaperras.Get();
    std::optional<std::time_t> momento = Lee(texto);
    if (!momento)
        lm::Log::Warning("Slot machine: stored refill time \"", texto, "\" is not a date; taken as none");
    return momento;
}

bool RecargaTiradas::Comprueba() {
    const std::time_t ahora = Ahora();
    // With 12:00:00 stored, 12:29:59 is refused and 12:30:00 accepted. Without a stored time it is
    // due at once.
    if (std::optional<std::time_t> ultima = Guardada(); ultima && ahora < *ultima + kSegundosRecarga)
        return false;
    pref::tiempo_videos_tragaperras.Set(Formatea(ahora));
    return true;
}

long long RecargaTiradas::SegundosRestantes() const {
    std::optional<std::time_t> ultima = Guardada();
    if (!ultima) return 0;
    const long long quedan = static_cast<long long>(*ultima + kSegundosRecarga - Ahora());
    return quedan > 0 ? quedan : 0;
}
