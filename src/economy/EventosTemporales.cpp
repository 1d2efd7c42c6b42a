/*
 * Judges the season from a calendar day, keeps the answer in two flags that screens read through
 * the static instance, and stores the matching icon name as a preference. The flags are worked out
 * in Start, so a change of day during the run goes unnoticed unless a check is called again.
 */
#include "economy/EventosTemporales.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/PreferenceKeys.h"
#include "platform/Log.h"

EventosTemporales* EventosTemporales::instance = nullptr;

namespace {
constexpr std::string_view kIconoNormal = "default";
constexpr std::string_view kIconoNavidad = "Navidad";
constexpr std::string_view kIconoVerano = "Verano";
}  // namespace

EventosTemporales::EventosTemporales() {
    // The first object keeps the role; a second one neither takes it over nor clears it on
    // destruction.
    if (!instance) instance = this;
}

EventosTemporales::~EventosTemporales() {
    if (instance == this) instance = nullptr;
}

void EventosTemporales::Start() {
    if (segunCalendario) {
        CompruebaNavidad();
        CompruebaVerano();
    }
    // The checks write an icon only inside their own season, so this is what puts the default back
    // once a season has ended.
    if (!esNavidad && !esVerano) ChangeIcon(kIconoNormal);
}

std::optional<std::tm> EventosTemporales::FechaConfigurada(const char* texto) {
    std::tm fecha{};
    int consumido = 0;
    // The end offset is filled in only after all three numbers are read, so the count is tested
    // first; the offset then rejects trailing text.
    if (!texto ||
        std::sscanf(texto, "%4d-%2d-%2d%n", &fecha.tm_year, &fecha.tm_mon, &fecha.tm_mday, &consumido) != 3 ||
        texto[consumido] != '\0' || fecha.tm_mon < 1 || fecha.tm_mon > 12 || fecha.tm_mday < 1 ||
        fecha.tm_mday > 31)
        return std::nullopt;
    fecha.tm_year -= 1900;
    fecha.tm_mon -= 1;
    return fecha;
}

std::tm EventosTemporales::Hoy() const {
    if (hoy) return hoy();
    // Operators (and the headless runs) can judge the seasons on another day than today.
    if (const char* texto = std::getenv("LUMORA_SEASON_DATE")) {
        if (std::optional<std::tm> fecha = FechaConfigurada(texto)) return *fecha;
        lm::Log::Warning("LUMORA_SEASON_DATE \"", texto, "\" is not a YYYY-MM-DD date; today is used");
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void EventosTemporales::CompruebaNavidad() {
    std::tm fecha = Hoy();
    int mes = fecha.tm_mon + 1;
    esNavidad = mes == 12 || (mes == 1 && fecha.tm_mday < 7);
    if (esNavidad) ChangeIcon(kIconoNavidad);
}

void EventosTemporales::CompruebaVerano() {
    int mes = Hoy().tm_mon + 1;
    esVerano = mes >= 6 && mes <= 8;
    if (esVerano) ChangeIcon(kIconoVerano);
}

void EventosTemporales::ChangeIcon(std::string_view name) {
    // An unset preference reads as the default, so a first run outside the seasons writes nothing.
    if (pref::icon.GetOr(kIconoNormal) != name) pref::icon.Set(name);
}
