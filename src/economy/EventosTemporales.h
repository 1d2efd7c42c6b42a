#pragma once
// The seasonal themes, Christmas and summer. They change artwork only (card stars and highlights, the
// home city and host, the summary's city); no prize or rule depends on them. Kept for the whole run.
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/Scene.h"

class EventosTemporales : public lm::Controller {
public:
    static EventosTemporales* instance;

    EventosTemporales();
    ~EventosTemporales() override;

    bool esNavidad = false;
    bool esVerano = false;
    // When set, the themes follow the calendar from the moment the object starts; when clear, the two
    // flags stay as configured.
    bool segunCalendario = true;

    // Runs the calendar checks (when asked to) and settles the icon variant.
    void Start() override;

    bool Navidad() const { return esNavidad; }
    bool Verano() const { return esVerano; }
    // 1 December to 6 January inclusive.
    void CompruebaNavidad();
    // June, July and August.
    void CompruebaVerano();
    // Stores the app icon variant the season asks for ("default", "Navidad", "Verano").
    void ChangeIcon(std::string_view name);

    // The device's local date by default (or the day LUMORA_SEASON_DATE names, YYYY-MM-DD); tests pin it.
    void SetCalendar(std::function<std::tm()> today) { hoy = std::move(today); }

    // Flag reads for screens, false when the object does not exist (tools, tests of single screens).
    static bool NavidadActiva() { return instance && instance->Navidad(); }
    static bool VeranoActivo() { return instance && instance->Verano(); }

    // A YYYY-MM-DD text as a calendar day; none for anything else.
    static std::optional<std::tm> FechaConfigurada(const char* texto);

private:
    std::tm Hoy() const;
    std::function<std::tm()> hoy;
};
