// The ranking rules apart from any screen: rows from replies, the countdown, styling, scrolling, the
// prize tables, a won prize and the challenge states.
#include <gtest/gtest.h>

#include "ranking/RankingModel.h"

namespace {

using lm::Json;
using namespace ranking;

// The gap is cut into whole days, hours and minutes, and leftover seconds are dropped. The first
// case is 191279 seconds, or 2 days, 5 hours, 7 minutes and 59 seconds, and it reads 7m. A gap of
// 59 seconds reads 0m, and an end 4000 seconds in the past reads zero instead of going negative.
TEST(CuentaAtras, FormatsDaysHoursAndMinutesAndAPassedEndReadsZero) {
    struct Caso {
        int64_t fin, ahora;
        const char* texto;
    } casos[] = {
        {1000 + 2 * 86400 + 5 * 3600 + 7 * 60 + 59, 1000, "2 Days 5h 7m"},
        {1000 + 59, 1000, "0 Days 0h 0m"},
        {1000, 1000, "0 Days 0h 0m"},
        {1000, 5000, "0 Days 0h 0m"},
        {86400, 0, "1 Days 0h 0m"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CuentaAtras(c.fin, c.ahora, kFormatoCuentaAtras), c.texto) << c.fin - c.ahora;
    // Placeholders are filled by number, {0} days, {1} hours and {2} minutes, so a text may
    // reorder or repeat them.
    EXPECT_EQ(CuentaAtras(3 * 3600, 0, "{1}h ({0}d) {2}m {1}"), "3h (0d) 0m 3");
}

// Only positions 1 to 3 have a style of their own. Position 0 falls back to Normal just as 4 does.
TEST(Filas, StylingAndScrollFollowThePosition) {
    EXPECT_EQ(EstiloDePosicion(1), EstiloFila::Primero);
    EXPECT_EQ(EstiloDePosicion(2), EstiloFila::Segundo);
    EXPECT_EQ(EstiloDePosicion(3), EstiloFila::Tercero);
    EXPECT_EQ(EstiloDePosicion(4), EstiloFila::Normal);
    EXPECT_EQ(EstiloDePosicion(0), EstiloFila::Normal);
    // The arguments are points, then position. Both must hold for a scroll: some points, and a
    // position past 4.
    EXPECT_FALSE(DesplazaAlJugador(50, 4));  // position 4: already in view
    EXPECT_FALSE(DesplazaAlJugador(0, 40));  // no points: nothing to show
    EXPECT_TRUE(DesplazaAlJugador(50, 5));
    // The index is the player's position minus the first position sent: 12 - 1 = 11, which fits in
    // 20 rows. With 5 rows it falls past the end, and 3 - 5 falls before the start, so both give
    // -1.
    EXPECT_EQ(IndiceDelJugador(12, 1, 20), 11);
    EXPECT_EQ(IndiceDelJugador(12, 1, 5), -1);  // the player lies beyond the rows sent
    EXPECT_EQ(IndiceDelJugador(3, 5, 20), -1);
}

TEST(Filas, BadRowsAreLeftOutAndTextsKeptAsTheyAre) {
    const Json lista = Json::parse(R"([
        null, 7, {"points": 3}, {"user": null},
        {"user": {"id": 5, "name": "<b>Ana</b> & co"}, "points": 40, "position": 9},
        {"user": {"id": "6", "name": "Bo"}, "position": "x"}
    ])");
    // False takes positions from the reply, true numbers the rows in order. The first four entries
    // have no user object and are dropped. The ids 5 and "6" both end up as text.
    auto filas = FilasDeLista(lista, false);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].nombre, "<b>Ana</b> & co");
    EXPECT_EQ(filas[0].userID, "5");
    EXPECT_EQ(filas[0].puntos, "40");
    EXPECT_EQ(filas[0].posicion, 9);
    EXPECT_EQ(filas[1].puntos, "0");
    // Bo is the sixth entry sent but the second one kept, so the fallback counts only the rows
    // that survive.
    EXPECT_EQ(filas[1].posicion, 2);  // no readable position: its place in the list
    // The country list is numbered from 1 in list order.
    auto pais = FilasDeLista(lista, true);
    EXPECT_EQ(pais[0].posicion, 1);
    EXPECT_EQ(pais[1].posicion, 2);
    // Null, or an object where an array belongs, gives no rows instead of an error.
    EXPECT_TRUE(FilasDeLista(nullptr, false).empty());
    EXPECT_TRUE(FilasDeLista(Json::object(), false).empty());
}

TEST(TablaDePremios, GroupsByFirstPositionCutAtTheBlockSize) {
    const Json premios = Json::parse(R"([
        {"position_start": 1, "prize_type": 1, "amount": 1000},
        {"position_start": 1, "prize_type": 2, "amount": 20},
        {"position_start": 1, "prize_type": 3, "amount": 5},
        {"position_start": 2, "prize_type": 1, "amount": 500},
        {"position_start": 4, "prize_type": 1, "amount": 100},
        {"position_start": 3, "prize_type": 9, "amount": 100},
        {"position_start": 3, "prize_type": 2, "amount": "x"},
        {"position_start": 3, "prize_type": 2, "amount": 5}
    ])");
    // Each of the three places gets at most 2 prizes, so the third entry for place 1 is cut. Place
    // 4 has no block. The entries with type 9 and amount "x" are skipped without using up a slot,
    // which leaves 5 as the first prize of place 3.
    auto bloques = TablaDePremios(premios, 2);
    // The size checks are ASSERTs because the lines after them index into the block, which must
    // not happen when it is too short.
    ASSERT_EQ(bloques[0].size(), 2u);
    EXPECT_EQ(bloques[0][1].tipo, 2);
    EXPECT_EQ(bloques[0][1].cantidad, 20);
    ASSERT_EQ(bloques[1].size(), 1u);
    EXPECT_EQ(bloques[1][0].cantidad, 500);
    ASSERT_EQ(bloques[2].size(), 1u);
    EXPECT_EQ(bloques[2][0].cantidad, 5);
    // Fewer than three slots in all: blocks of none, nothing drawn.
    for (const auto& b : TablaDePremios(premios, 2 / 3))
        EXPECT_TRUE(b.empty());
    for (const auto& b : TablaDePremios(nullptr, 3))
        EXPECT_TRUE(b.empty());
}

TEST(PremioGanado, MissingOrZeroAmountsHideTheirSlotAndTheMedalFollowsThePosition) {
    PremioGanado p = LeePremio(Json::parse(R"({"coins": 500, "gems": 0, "ranking_position": 2})"));
    EXPECT_EQ(p.coins, 500);
    EXPECT_EQ(p.gems, 0);
    EXPECT_EQ(p.boosters, 0);
    EXPECT_EQ(p.medalla, 2);
    // Only the first places carry a medal, and position 7 gives 0, meaning none.
    EXPECT_EQ(LeePremio(Json::parse(R"({"coins": -5, "ranking_position": 7})")).medalla, 0);
    EXPECT_EQ(LeePremio(nullptr).coins, 0);
}

// A null match means that side has not played yet. The seen flag and the reward go in as text, so
// the reader has to convert them.
Json Reto(const std::string& id, const std::string& retador, const std::string& retado, Json partidaRetador,
          Json partidaRetado, const char* visto = "false") {
    return {{"id", id},
            {"challenger_user", {{"id", retador}}},
            {"challenged_user", {{"id", retado}}},
            {"challenger_match", partidaRetador},
            {"challenged_match", partidaRetado},
            {"result_seen", visto},
            {"reward_type", "1"},
            {"reward_amount", "200"}};
}

std::vector<FilaRanking> Filas(std::initializer_list<const char*> ids) {
    std::vector<FilaRanking> filas;
    for (const char* id : ids)
        filas.push_back(FilaRanking{"n" + std::string(id), id, "0", 0, {}});
    return filas;
}

TEST(Retos, RowsAreMatchedByTheWholeIdAndTakeTheirSide) {
    auto filas = Filas({"12", "123", "7", "8", "9", "1"});
    const Json hechos = Json::array({Reto("r1", "1", "12", {{"points", 300}}, nullptr),
                                     Reto("r2", "1", "8", {{"points", 300}}, {{"points", 900}})});
    const Json recibidos = Json::array({Reto("r3", "7", "1", {{"points", 450}, {"seed", 77}}, nullptr),
                                        Reto("r4", "9", "1", {{"points", 100}}, {{"points", 600}})});
    // The lists are challenges made, then challenges received, and the last argument is the
    // player's own id. A made challenge is matched to a row by its challenged user, a received one
    // by its challenger.
    PintaRetos(filas, hechos, recibidos, "1");
    EXPECT_EQ(filas[0].reto.estado, EstadoReto::Retado);
    EXPECT_EQ(filas[1].reto.estado, EstadoReto::Libre);  // "123" is not "12"
    // Row "7" challenged the player, whose own match is still null, so the row offers the
    // challenge with the rival's 450 points and seed 77.
    EXPECT_EQ(filas[2].reto.estado, EstadoReto::QueTeReta);
    EXPECT_EQ(filas[2].reto.idReto, "r3");
    EXPECT_EQ(filas[2].reto.puntosReto, 450);
    EXPECT_EQ(filas[2].reto.semillaReto, 77);
    EXPECT_EQ(filas[3].reto.estado, EstadoReto::ResultadosDisponibles);
    EXPECT_EQ(filas[3].reto.puntosTuyos, 300);  // the player made this one
    EXPECT_EQ(filas[3].reto.puntosAmigo, 900);
    EXPECT_EQ(filas[3].reto.cantidadReward, 200);
    EXPECT_EQ(filas[4].reto.estado, EstadoReto::ResultadosDisponibles);
    EXPECT_EQ(filas[4].reto.puntosTuyos, 600);  // the player was challenged here
    EXPECT_EQ(filas[4].reto.puntosAmigo, 100);
    // Row 0 is already challenged, so the first free one is row 1.
    EXPECT_EQ(PrimeraFilaLibre(filas, "1"), 1);
    EXPECT_TRUE(MismoUsuario("12", "12"));
    // Two empty ids do not match, so a row without an id cannot pass for the player's.
    EXPECT_FALSE(MismoUsuario("", ""));
}

TEST(Retos, ASeenResultLeavesTheRowChallengedAndNoFreeRowGivesNone) {
    auto filas = Filas({"4", "1"});
    // Both matches are played, which would normally show results, but the seen flag is "true". The
    // null list of received challenges is accepted as empty.
    PintaRetos(filas, Json::array({Reto("r", "1", "4", {{"points", 1}}, {{"points", 2}}, "true")}), nullptr,
               "1");
    EXPECT_EQ(filas[0].reto.estado, EstadoReto::Retado);
    EXPECT_EQ(PrimeraFilaLibre(filas, "1"), -1);  // the other row is the player's own
}

}  // namespace
