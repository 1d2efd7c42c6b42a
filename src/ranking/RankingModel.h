#pragma once
// The rules of the ranking screens, apart from any node: the rows a ranking list gives, the countdown
// text, the styling a position earns, when the list scrolls to the player, the prize tables, the won
// prize's slots and the challenge state of each row. The views only draw what these say.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace ranking {

// Where a row stands with the player in a challenge; at most one of its buttons is shown.
enum class EstadoReto { Libre, Retado, QueTeReta, ResultadosDisponibles };

struct DatosReto {
    EstadoReto estado = EstadoReto::Libre;
    std::string idReto;
    int64_t puntosReto = 0, semillaReto = 0;  // the challenger's match, when this user challenges the player
    int tipoReward = 0;
    int64_t cantidadReward = 0;
    int64_t puntosTuyos = 0, puntosAmigo = 0;
    lm::Json reto;  // the whole challenge object, for the results window
};

struct FilaRanking {
    std::string nombre, userID, puntos;
    int posicion = 0;  // 0 on friends' rows, which show none
    DatosReto reto;
    std::string idRed;  // the social network's id of a friend found there; empty for the game's own rows
    std::string foto;   // path of the row's picture file; empty for the drawn face
};

// The social network's friend list ("data": "id", "name", "picture"."data"."url") as friends' rows, with
// no points and no game account until the server names one; entries without an id are left out.
std::vector<FilaRanking> FilasDeAmigosRed(const lm::Json& respuesta);
// The game's friends and, after them, the network's friends not already among them.
std::vector<FilaRanking> UneAmigos(std::vector<FilaRanking> delJuego, const std::vector<FilaRanking>& deRed);

// The rows of a ranking list in order. Entries that are not objects or carry no user are left out, so a
// null row draws nothing instead of half a row. `numerarEnOrden` numbers from 1 in list order (the country
// list has no positions); otherwise the server's "position" stands, or the list order when it has none.
std::vector<FilaRanking> FilasDeLista(const lm::Json& lista, bool numerarEnOrden);

// "{0} Days {1}h {2}m" of the time from `ahora` to `fin` (Unix seconds) in `formato`; a passed end reads
// zero everywhere.
std::string CuentaAtras(int64_t fin, int64_t ahora, std::string_view formato);
inline constexpr std::string_view kFormatoCuentaAtras = "{0} Days {1}h {2}m";

enum class EstiloFila { Primero, Segundo, Tercero, Normal };
EstiloFila EstiloDePosicion(int posicion);

// The list scrolls to the player only with points and from position 5 on.
bool DesplazaAlJugador(int64_t puntos, int posicion);
// The index of the player's row in a list whose first row holds position `primera`; -1 when outside.
int IndiceDelJugador(int posicion, int primera, size_t filas);

// One slot of a prize table: its kind (1 coins, 2 gems, 3 booster uses) and amount.
struct CasillaPremio {
    int tipo = 0;
    int64_t cantidad = 0;
};
// The entries for positions 1, 2 and 3, in order, each block cut at `porBloque` slots; entries of other
// positions are left out, and so are entries whose fields are not numbers.
std::array<std::vector<CasillaPremio>, 3> TablaDePremios(const lm::Json& premios, size_t porBloque);

// A won prize as the popup shows it: the amounts that are present and not 0, and the medal (1..3, else 0).
struct PremioGanado {
    int64_t coins = 0, gems = 0, boosters = 0;
    int medalla = 0;
};
PremioGanado LeePremio(const lm::Json& premio);

// The two kinds of pending prize, weekly first.
enum class TipoRanking { Semanal = 0, Mensual = 1 };

// Ids are compared whole: the player "12" is not the player "123".
bool MismoUsuario(std::string_view a, std::string_view b);

// Paints the challenges made and received (the server's challenge lists) over the rows, matched by exact
// user id. `miId` tells which side of a finished challenge is the player's.
void PintaRetos(std::vector<FilaRanking>& filas, const lm::Json& hechos, const lm::Json& recibidos,
                const std::string& miId);
// The first row that is neither challenging the player nor challenged, and not the player's own; -1 when
// none is.
int PrimeraFilaLibre(const std::vector<FilaRanking>& filas, const std::string& miId);

}  // namespace ranking
