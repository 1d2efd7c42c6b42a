/*
 * Converts backend JSON into rows, challenge states and prizes, and answers small questions about
 * positions, without keeping any state between calls. Rows start in FilasDeLista or
 * FilasDeAmigosRed, can be joined by UneAmigos, and receive their challenges from PintaRetos.
 * Those joins and challenges depend on MismoUsuario, for which an empty id is nobody. Missing or
 * unusable fields lead to a default value or a skipped entry rather than an error.
 */
#include "ranking/RankingModel.h"

#include <algorithm>

#include "backend/ReplyJson.h"

namespace ranking {

// Entries without a user object are skipped and do not use up a number: if the second of three is
// broken, the other two are numbered 1 and 2. When numerarEnOrden is false, that same count only
// stands in for a missing position.
std::vector<FilaRanking> FilasDeLista(const lm::Json& lista, bool numerarEnOrden) {
    std::vector<FilaRanking> filas;
    const lm::Json& entradas = reply::ArrayOrEmpty(lista);
    filas.reserve(entradas.size());
    for (const lm::Json& entrada : entradas) {
        const lm::Json& user = reply::Field(entrada, "user");
        if (!user.is_object()) continue;
        FilaRanking fila;
        fila.nombre = reply::Text(reply::Field(user, "name"));
        fila.userID = reply::Text(reply::Field(user, "id"));
        const std::string puntos = reply::Text(reply::Field(entrada, "points"));
        fila.puntos = puntos.empty() ? "0" : puntos;
        const int orden = static_cast<int>(filas.size()) + 1;
        fila.posicion = numerarEnOrden ? orden : reply::IntOr(reply::Field(entrada, "position"), orden);
        filas.push_back(std::move(fila));
    }
    return filas;
}

// Splits the remaining seconds into days, hours and minutes for {0}, {1} and {2}. With 93784
// seconds left the parts are 1, 2 and 3, and the last 4 seconds are dropped. A period already over
// gives zeros, not negative numbers.
std::string CuentaAtras(int64_t fin, int64_t ahora, std::string_view formato) {
    const int64_t resto = std::max<int64_t>(0, fin - ahora);
    const std::string partes[] = {std::to_string(resto / 86400), std::to_string(resto % 86400 / 3600),
                                  std::to_string(resto % 3600 / 60)};
    std::string texto(formato);
    for (int i = 0; i < 3; ++i) {
        const std::string marca = "{" + std::to_string(i) + "}";
        // Replaces each occurrence, so a translation may repeat or reorder the marks. The inserted
        // text is digits only and can never form a new mark, so the search ends.
        for (size_t at = texto.find(marca); at != std::string::npos; at = texto.find(marca, at + 1))
            texto.replace(at, marca.size(), partes[i]);
    }
    return texto;
}

// Position 0, which friends' rows carry, falls into the normal style along with everything beyond
// third place.
EstiloFila EstiloDePosicion(int posicion) {
    switch (posicion) {
        case 1:
            return EstiloFila::Primero;
        case 2:
            return EstiloFila::Segundo;
        case 3:
            return EstiloFila::Tercero;
        default:
            return EstiloFila::Normal;
    }
}

// Positions 1 to 4 need no scrolling, and a position of 0 for an unranked player fails the same
// test.
bool DesplazaAlJugador(int64_t puntos, int posicion) {
    return puntos > 0 && posicion >= 5;
}

// Assumes that the positions in the list are consecutive. With a first position of 1 and 100 rows,
// position 12 gives 11, while 0 and 120 both give -1. The subtraction is done in 64 bits so that
// extreme values cannot overflow.
int IndiceDelJugador(int posicion, int primera, size_t filas) {
    const int64_t indice = static_cast<int64_t>(posicion) - primera;
    return indice >= 0 && indice < static_cast<int64_t>(filas) ? static_cast<int>(indice) : -1;
}

// Groups the prizes by starting position, so position 2 goes to block 1. Each block keeps at most
// porBloque entries, the earliest ones.
std::array<std::vector<CasillaPremio>, 3> TablaDePremios(const lm::Json& premios, size_t porBloque) {
    std::array<std::vector<CasillaPremio>, 3> bloques;
    for (const lm::Json& entrada : reply::ArrayOrEmpty(premios)) {
        const int desde = reply::IntOr(reply::Field(entrada, "position_start"), 0);
        const int tipo = reply::IntOr(reply::Field(entrada, "prize_type"), 0);
        // The fallback of -1 makes the test below reject a missing amount, while an amount of 0 is
        // accepted.
        const int64_t cantidad = reply::Int64Or(reply::Field(entrada, "amount"), -1);
        if (desde < 1 || desde > 3 || tipo < 1 || tipo > 3 || cantidad < 0) continue;
        auto& bloque = bloques[static_cast<size_t>(desde - 1)];
        if (bloque.size() < porBloque) bloque.push_back({tipo, cantidad});
    }
    return bloques;
}

// Negative amounts become 0. A medal is given only for positions 1 to 3, so position 4 and a
// missing position both give 0.
PremioGanado LeePremio(const lm::Json& premio) {
    PremioGanado p;
    p.coins = std::max<int64_t>(0, reply::Int64Or(reply::Field(premio, "coins"), 0));
    p.gems = std::max<int64_t>(0, reply::Int64Or(reply::Field(premio, "gems"), 0));
    p.boosters = std::max<int64_t>(0, reply::Int64Or(reply::Field(premio, "boosters"), 0));
    const int posicion = reply::IntOr(reply::Field(premio, "ranking_position"), 0);
    p.medalla = posicion >= 1 && posicion <= 3 ? posicion : 0;
    return p;
}

// Two empty ids are not the same user. Without this rule, friends who have no game account yet
// would all match one another.
bool MismoUsuario(std::string_view a, std::string_view b) {
    return !a.empty() && a == b;
}

namespace {

// A challenge whose two matches are both played and whose result the player has not yet seen.
bool ResultadoPendiente(const lm::Json& reto) {
    // Both matches must be present and result_seen must read exactly "false"; any other value
    // means there is no result waiting.
    return !reply::Field(reto, "challenger_match").is_null() &&
           !reply::Field(reto, "challenged_match").is_null() &&
           reply::Text(reply::Field(reto, "result_seen")) == "false";
}

// The points arrive by role, challenger and challenged, and are turned into the player's and the
// friend's. With 300 for the challenger and 450 for the challenged, a player who was challenged
// gets 450 as puntosTuyos and 300 as puntosAmigo.
void TomaResultados(DatosReto& d, const lm::Json& reto, const std::string& miId) {
    d.estado = EstadoReto::ResultadosDisponibles;
    d.idReto = reply::Text(reply::Field(reto, "id"));
    d.tipoReward = reply::IntOr(reply::Field(reto, "reward_type"), 0);
    d.cantidadReward = reply::Int64Or(reply::Field(reto, "reward_amount"), 0);
    const int64_t retador = reply::Int64Or(reply::Field(reply::Field(reto, "challenger_match"), "points"), 0);
    const int64_t retado = reply::Int64Or(reply::Field(reply::Field(reto, "challenged_match"), "points"), 0);
    const bool soyRetador =
        MismoUsuario(reply::Text(reply::Field(reply::Field(reto, "challenger_user"), "id")), miId);
    d.puntosTuyos = soyRetador ? retador : retado;
    d.puntosAmigo = soyRetador ? retado : retador;
    d.reto = reto;
}

// Visits all rows with the id, not just the first, and gives paint the row's own challenge data to
// change.
template <typename Paint>
void ParaCadaFila(std::vector<FilaRanking>& filas, const std::string& id, Paint paint) {
    for (FilaRanking& fila : filas)
        if (MismoUsuario(fila.userID, id)) paint(fila.reto);
}

}  // namespace

// Sent challenges are painted first and received ones second, so when the same person appears in
// both lists the received one decides the row's state. Within one list, the later entry wins.
void PintaRetos(std::vector<FilaRanking>& filas, const lm::Json& hechos, const lm::Json& recibidos,
                const std::string& miId) {
    for (const lm::Json& reto : reply::ArrayOrEmpty(hechos)) {
        const std::string otro = reply::Text(reply::Field(reply::Field(reto, "challenged_user"), "id"));
        ParaCadaFila(filas, otro, [&](DatosReto& d) {
            if (ResultadoPendiente(reto)) {
                TomaResultados(d, reto, miId);
            } else {
                // Starting from a fresh DatosReto removes the id, points and reward left by an
                // earlier challenge.
                d = DatosReto{};
                d.estado = EstadoReto::Retado;
            }
        });
    }
    for (const lm::Json& reto : reply::ArrayOrEmpty(recibidos)) {
        const std::string otro = reply::Text(reply::Field(reply::Field(reto, "challenger_user"), "id"));
        ParaCadaFila(filas, otro, [&](DatosReto& d) {
            if (ResultadoPendiente(reto)) {
                TomaResultados(d, reto, miId);
                return;
            }
            // The points and the seed come from the match the challenger has played; either is 0
            // when absent.
            const lm::Json& partida = reply::Field(reto, "challenger_match");
            d = DatosReto{};
            d.estado = EstadoReto::QueTeReta;
            d.idReto = reply::Text(reply::Field(reto, "id"));
            d.puntosReto = reply::Int64Or(reply::Field(partida, "points"), 0);
            d.semillaReto = reply::Int64Or(reply::Field(partida, "seed"), 0);
        });
    }
}

// Returns the lowest index, so the best placed free rival comes first, or -1 when there is none.
// With an empty miId no row is excluded as the player's own.
int PrimeraFilaLibre(const std::vector<FilaRanking>& filas, const std::string& miId) {
    for (size_t i = 0; i < filas.size(); ++i)
        if (filas[i].reto.estado == EstadoReto::Libre && !MismoUsuario(filas[i].userID, miId))
            return static_cast<int>(i);
    return -1;
}

// An entry without an id is skipped, because the points and the picture that arrive later are
// matched by idRed. The userID stays empty until the server names the account.
std::vector<FilaRanking> FilasDeAmigosRed(const lm::Json& respuesta) {
    std::vector<FilaRanking> filas;
    for (const lm::Json& e : reply::ArrayOrEmpty(reply::Field(respuesta, "data"))) {
        FilaRanking f;
        f.idRed = reply::Text(reply::Field(e, "id"));
        if (f.idRed.empty()) continue;
        f.nombre = reply::Text(reply::Field(e, "name"));
        filas.push_back(std::move(f));
    }
    return filas;
}

// The game's rows come first and win over a network row with the same userID or idRed. With u1
// from the game, and network friends 7 (already known as u1) and 8, the result is u1 and 8. Added
// rows are compared too, so a repeated network id enters once. The first list is taken by value,
// so the caller's vector is not changed.
std::vector<FilaRanking> UneAmigos(std::vector<FilaRanking> delJuego, const std::vector<FilaRanking>& deRed) {
    for (const FilaRanking& red : deRed) {
        const bool yaEsta = std::any_of(delJuego.begin(), delJuego.end(), [&](const FilaRanking& f) {
            return MismoUsuario(f.userID, red.userID) || MismoUsuario(f.idRed, red.idRed);
        });
        if (!yaEsta) delJuego.push_back(red);
    }
    return delJuego;
}

}  // namespace ranking
