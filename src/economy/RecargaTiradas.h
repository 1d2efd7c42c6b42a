#pragma once
// The slot machine's free spins refill: back to 5 (set, not added) once 30 minutes have passed since the
// last refill, stored on the device under "tiempo_videos_tragaperras" as local date and time text. The
// clock is the caller's, so tests can move it.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

class RecargaTiradas {
public:
    using Reloj = std::function<std::time_t()>;
    static constexpr int kSegundosRecarga = 30 * 60;

    // Without a clock the device's is used.
    explicit RecargaTiradas(Reloj reloj = {});

    // The refill check: true when the spins are to be set back to 5 now, in which case now has been
    // stored as the last refill. A stored time that is not a date counts as none (and is logged).
    bool Comprueba();
    // Seconds left until the next refill; 0 when it is due.
    long long SegundosRestantes() const;
    // The minutes part of that time.
    int MinutosRestantes() const { return static_cast<int>(SegundosRestantes() / 60 % 60); }

    std::time_t Ahora() const;
    // The stored form of a moment (local time, "YYYY-MM-DD HH:MM:SS") and back; none for other text.
    static std::string Formatea(std::time_t momento);
    static std::optional<std::time_t> Lee(const std::string& texto);

private:
    std::optional<std::time_t> Guardada() const;
    Reloj reloj;
};
