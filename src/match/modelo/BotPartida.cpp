/*
 * Chooses one input at a time from a read-only view of the match, in a fixed order: window, golden
 * ball, free daub, then claims, due daubs and boosters while the clock runs. Human delays are kept
 * as moments on the model's clock, with -1 for a wait not yet begun, so Decide must be called
 * again as time advances. It changes nothing in the match itself: the caller applies the input and
 * hands a refused one to Reintenta. JuegaSolo is that loop without a screen.
 */
#include "match/modelo/BotPartida.h"

#include <algorithm>

namespace partida {

namespace {
// Reintenta counts a refusal before it compares, so a daub is put back five times and dropped at
// the sixth refusal.
constexpr int kIntentosMarca = 6;
int CeldasColumna(int columna) {
    return columna == 2 ? 4 : 5;
}
}  // namespace

BotPartida::BotPartida(Opciones o) : opciones(o), rng(o.semilla) {}

// With the default options the delay is 0.35 to 1.3 s, and about one daub in ten takes up to 2.5 s
// more, so 3.8 s at the longest.
float BotPartida::Demora() {
    float d = rng.Range(opciones.demoraMin, opciones.demoraMax);
    if (rng.Value() < opciones.probDespiste) d += rng.Range(1.0f, 2.5f);
    return d;
}

std::optional<Entrada> BotPartida::Cuenta(std::optional<Entrada> e) {
    if (e) ++decisiones;
    return e;
}

// A reaction: the first look sets when, a later look acts once that time came.
std::optional<Entrada> BotPartida::Espera(double& cuando, double ahora, float min, float max) {
    if (cuando < 0) cuando = ahora + rng.Range(min, max);
    if (ahora < cuando) return std::nullopt;
    // Back to -1 so that the next wait draws a new delay. The empty Entrada returned here is just
    // a yes; the callers build the real input.
    cuando = -1;
    return Entrada{};
}

std::optional<Entrada> BotPartida::Decide(const Partida& p) {
    if (p.Terminada() || p.Acabada()) return std::nullopt;
    const double ahora = p.Tiempo();
    if (p.VentanaAbierta()) return Cuenta(Ventana(p, ahora));
    // Once the window is gone its wait is cleared, or a half-finished one would make the bot
    // answer the next window at once. The golden ball and the free daub do the same below.
    ventanaEn = -1;
    if (p.BolaDeOroActiva()) return Cuenta(BolaDeOro(p, ahora));
    oroEn = -1;
    if (p.MarcaLibreActiva()) return Cuenta(MarcaLibre(p, ahora));
    libreEn = -1;
    if (!p.Empezada() || p.Parado()) return std::nullopt;
    // The first look is drawn once play is running: 6 to 18 s ahead with the default interval of
    // 12.
    if (boosterEn < 0) boosterEn = ahora + opciones.intervaloBooster * rng.Range(0.5f, 1.5f);
    PlanificaMarcas(p);
    if (p.ReclamoDisponible() && !p.ReclamoPendiente()) {
        if (Espera(reclamoEn, ahora, 0.25f, 0.8f)) return Cuenta(Entrada::De(TipoEntrada::reclamar));
    } else {
        reclamoEn = -1;
    }
    auto due = std::min_element(marcas.begin(), marcas.end(),
                                [](const Marca& a, const Marca& b) { return a.cuando < b.cuando; });
    if (due != marcas.end() && due->cuando <= ahora) {
        Marca m = *due;
        // Taken off the list before the check, so a cell daubed in the meantime is simply
        // forgotten and the turn passes to the boosters.
        marcas.erase(due);
        if (p.PuedeMarcar(m.carton, m.columna, m.indice)) {
            ultima = m;
            return Cuenta(Entrada::Marcar(m.carton, m.columna, m.indice));
        }
    }
    return Cuenta(Booster(p, ahora));
}

void BotPartida::Reintenta(const Partida& p, const Entrada& e) {
    // Just the last daub is queued again. Other inputs are decided afresh from the match's state
    // on a later call.
    if (e.tipo != TipoEntrada::marcar || ultima.carton != e.a || ultima.columna != e.b ||
        ultima.indice != e.c)
        return;
    if (++ultima.intentos >= kIntentosMarca) return;
    ultima.cuando = p.Tiempo() + 0.2;
    marcas.push_back(ultima);
}

void BotPartida::PlanificaMarcas(const Partida& p) {
    // Each new call is looked at once: the cells that hold it get a daub after a human delay.
    const std::vector<int>& cantados = p.NumerosCantados();
    // bolasVistas stays between calls, so a number is planned once, and numbers called while play
    // was stopped are caught up on here.
    for (; bolasVistas < cantados.size(); ++bolasVistas) {
        const int numero = cantados[bolasVistas];
        for (int k = 1; k <= p.CartonesEnJuego(); ++k) {
            int col = 0, idx = 0;
            if (!p.BuscaCelda(k, numero, col, idx) || p.CartonDe(k).columnas[col][idx].marcada) continue;
            marcas.push_back({k, col, idx, p.Tiempo() + Demora()});
            if (rng.Value() < opciones.probError) {
                // A slip of the finger: a number that has not been called yet.
                const int c = rng.Range(1, p.CartonesEnJuego());
                const int columna = rng.Range(0, 4);
                const int indice = rng.Range(0, CeldasColumna(columna) - 1);
                const Celda& celda = p.CartonDe(c).columnas[columna][indice];
                // The number is uncalled when the slip is planned. If it gets called before the
                // slip falls due, the daub counts as a normal one.
                if (!celda.marcada && !p.Cantado(celda.numero))
                    marcas.push_back({c, columna, indice, p.Tiempo() + Demora()});
            }
        }
    }
}

std::optional<Entrada> BotPartida::Ventana(const Partida& p, double ahora) {
    if (!Espera(ventanaEn, ahora, 0.4f, 1.0f)) return std::nullopt;
    // A free use is always taken; a paid one now and then.
    const bool paga = rng.Value() < opciones.probPagar;
    // The chance of paying was drawn above even for a free window, so the generator advances
    // equally in both cases. A window that cannot be used is closed.
    const bool usa = p.VentanaPuedeUsarse() && (p.VentanaGratis() || paga);
    return Entrada::De(usa ? TipoEntrada::usarVentana : TipoEntrada::cerrarVentana);
}

std::optional<Entrada> BotPartida::BolaDeOro(const Partida& p, double ahora) {
    if (!Espera(oroEn, ahora, 0.4f, 1.0f)) return std::nullopt;
    // Picking and daubing share oroEn, which Espera clears, so each step gets its own delay. A
    // double ball comes through here again for its second pick.
    if (!p.BolaDeOroElegida() || p.BolaDeOroSegundaPendiente()) {
        std::vector<int> ofrecidas;
        for (int i = 0; i < 4; ++i)
            if (p.OfertaBolaDeOro()[i] != 0) ofrecidas.push_back(i);
        if (ofrecidas.empty()) return std::nullopt;
        return Entrada::De(
            TipoEntrada::elegirBolaDeOro,
            ofrecidas[static_cast<size_t>(rng.Range(0, static_cast<int>(ofrecidas.size()) - 1))]);
    }
    // The golden number is daubed where it stands undaubed: the model says which cells those are.
    for (int numero : p.ElegidasBolaDeOro()) {
        if (numero == 0) continue;
        for (int k = 1; k <= p.CartonesEnJuego(); ++k) {
            int col = 0, idx = 0;
            if (p.BuscaCelda(k, numero, col, idx) && p.PuedeMarcar(k, col, idx))
                return Entrada::Marcar(k, col, idx);
        }
    }
    return std::nullopt;
}

std::optional<Entrada> BotPartida::MarcaLibre(const Partida& p, double ahora) {
    if (!Espera(libreEn, ahora, 0.4f, 1.0f)) return std::nullopt;
    // Any undaubed cell takes the free daub.
    std::vector<Entrada> libres;
    for (int k = 1; k <= p.CartonesEnJuego(); ++k)
        for (int col = 0; col < 5; ++col)
            for (int i = 0; i < CeldasColumna(col); ++i)
                if (p.PuedeMarcar(k, col, i)) libres.push_back(Entrada::Marcar(k, col, i));
    if (libres.empty()) return std::nullopt;
    return libres[static_cast<size_t>(rng.Range(0, static_cast<int>(libres.size()) - 1))];
}

std::optional<Entrada> BotPartida::Booster(const Partida& p, double ahora) {
    // boosters counts presses the bot decided on, including those the match then refuses.
    if (ahora < boosterEn || boosters >= opciones.maxBoosters) return std::nullopt;
    // The next look is set before anything is chosen, so a look that finds nothing still waits out
    // a full interval.
    boosterEn = ahora + opciones.intervaloBooster * rng.Range(0.5f, 1.5f);
    // The stack's top or one of the boxes, about half and half.
    if (p.PilaDisponible() && rng.Value() < 0.5f) {
        ++boosters;
        return Entrada::De(TipoEntrada::pila);
    }
    const int primera = rng.Range(1, 3);
    for (int k = 0; k < 3; ++k) {
        // Tries the three boxes in a circle from a random one: starting at 3 the order is 3, 1, 2.
        // Code 0 is an empty box.
        const int caja = (primera - 1 + k) % 3 + 1;
        if (p.CodigoCaja(caja) == 0) continue;
        ++boosters;
        return Entrada::De(TipoEntrada::caja, caja);
    }
    if (p.PilaDisponible()) {
        ++boosters;
        return Entrada::De(TipoEntrada::pila);
    }
    return std::nullopt;
}

Partida BotPartida::JuegaSolo(const Configuracion& config, Opciones opciones, double dt) {
    Partida p(config);
    p.SinEventos();
    BotPartida bot(opciones);
    // A bound on frames, whatever the match does: no bot match runs past an hour.
    for (int frame = 0; frame < 216000 && !p.Terminada(); ++frame) {
        // An input can change what the next Decide sees, so up to four are taken at the same model
        // time before the frame advances; the limit also ends a run of refusals.
        for (int n = 0; n < 4; ++n) {
            std::optional<Entrada> e = bot.Decide(p);
            if (!e) break;
            if (!p.Aplica(*e)) bot.Reintenta(p, *e);
        }
        p.Avanza(dt);
    }
    return p;
}

}  // namespace partida
