#include "economy/EventosTemporales.h"

#include <string>

#include "backend/PreferenceKeys.h"

EventosTemporales* EventosTemporales::instance = nullptr;

namespace {
constexpr std::string_view kIconoNormal = "default";
constexpr std::string_view kIconoNavidad = "Navidad";
constexpr std::string_view kIconoVerano = "Verano";
}  // namespace

EventosTemporales::EventosTemporales() {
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
    if (!esNavidad && !esVerano) ChangeIcon(kIconoNormal);
}

std::tm EventosTemporales::Hoy() const {
    if (hoy) return hoy();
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
    if (pref::icon.GetOr(kIconoNormal) != name) pref::icon.Set(name);
}
