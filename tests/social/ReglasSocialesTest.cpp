// The social rules apart from any screen: suggestions, challenge entries, friend codes, share texts and
// invitation steps.
#include <gtest/gtest.h>

#include "social/ReglasSociales.h"

namespace {

using lm::Json;
using social::Persona;

// Ids count up from 101 while points, held as text, go down from 999. Ranking(3) gives 101, 102
// and 103 with 999, 998 and 997, already in ranking order.
std::vector<Persona> Ranking(int n) {
    std::vector<Persona> r;
    for (int i = 1; i <= n; ++i)
        r.push_back({std::to_string(100 + i), "P" + std::to_string(i), std::to_string(1000 - i)});
    return r;
}

// Builds a challenge entry in which ids, the seen mark and the reward are all text. A null match
// means that side has not played yet. Every entry gets id 7, so a test that has to tell two apart
// must change one.
Json Reto(const std::string& retador, const std::string& retado, Json partidaRetador, Json partidaRetado,
          const std::string& visto = "false") {
    return {{"id", "7"},
            {"challenger_user", {{"id", retador}, {"name", "R"}}},
            {"challenged_user", {{"id", retado}, {"name", "D"}}},
            {"challenger_match", partidaRetador},
            {"challenged_match", partidaRetado},
            {"result_seen", visto},
            {"reward_type", "1"},
            {"reward_amount", "100"}};
}

// Keeps the order, so comparing the result checks the ranking order as well as the selection.
std::vector<std::string> Ids(const std::vector<Persona>& p) {
    std::vector<std::string> ids;
    for (auto& x : p)
        ids.push_back(x.id);
    return ids;
}

TEST(SugerenciasTest, NoFriendsAndTenFreeRankingRowsGiveTheFirstThree) {
    // The player is 1, who is not in the ranking, so no row is skipped and the limit of three
    // alone decides.
    auto s = social::Sugerencias(Ranking(10), {}, "1", Json::array(), Json::array());
    EXPECT_EQ(Ids(s), (std::vector<std::string>{"101", "102", "103"}));
}

TEST(SugerenciasTest, SkipsThePlayerFriendsAndRowsInAChallengeEitherWay) {
    std::vector<Persona> amigos{{"102", "F", "0"}};
    Json hechos = Json::array({Reto("1", "103", {{"points", 5}}, nullptr)});
    Json recibidos = Json::array({Reto("104", "1", {{"points", 5}}, nullptr)});
    // From the top, 101 is the player, 102 a friend, 103 was challenged and 104 sent a challenge.
    // The first three rows left are 105, 106 and 107.
    auto s = social::Sugerencias(Ranking(10), amigos, "101", hechos, recibidos);
    EXPECT_EQ(Ids(s), (std::vector<std::string>{"105", "106", "107"}));
}

TEST(SugerenciasTest, IdsMatchWhole) {
    // A friend "12" does not hide the ranking player "123", nor does a challenge with "12".
    std::vector<Persona> ranking{{"123", "A", "1"}};
    Json hechos = Json::array({Reto("1", "12", {{"points", 5}}, nullptr)});
    auto s = social::Sugerencias(ranking, {{"12", "F", "0"}}, "1", hechos, Json::array());
    EXPECT_EQ(Ids(s), std::vector<std::string>{"123"});
}

// An entry is pending while the challenged side has no match and finished once both sides have
// one.
TEST(RetosTest, StatesOfAnEntry) {
    const Json jugado = {{"points", 500}, {"seed", 42}};
    EXPECT_TRUE(social::RetoPendiente(Reto("2", "1", jugado, nullptr)));
    EXPECT_FALSE(social::RetoPendiente(Reto("2", "1", jugado, jugado)));
    EXPECT_TRUE(social::RetoTerminado(Reto("2", "1", jugado, jugado)));
    // The word null sent as text counts as no match, just like a real null.
    EXPECT_FALSE(social::RetoTerminado(Reto("2", "1", jugado, "null")));
    EXPECT_TRUE(social::RetoNoVisto(Reto("2", "1", jugado, jugado, "false")));
    EXPECT_FALSE(social::RetoNoVisto(Reto("2", "1", jugado, jugado, "true")));
}

// The id passed in decides whose points are tuyos and whose are amigo, so the same 700 to 300
// entry reads 300 to 700 from the other side.
TEST(RetosTest, PointsBySideAndATieIsLost) {
    const Json reto = Reto("1", "2", {{"points", 700}}, {{"points", 300}});
    EXPECT_EQ(social::PuntosDe(reto, "1").tuyos, 700);
    EXPECT_EQ(social::PuntosDe(reto, "2").tuyos, 300);
    EXPECT_EQ(social::PuntosDe(reto, "2").amigo, 700);
    // Winning takes strictly more points: 501 beats 500, while 500 against 500 is lost.
    EXPECT_TRUE(social::RetoGanado({501, 500}));
    EXPECT_FALSE(social::RetoGanado({500, 500}));
    EXPECT_FALSE(social::RetoGanado({499, 500}));
}

TEST(RetosTest, HomePopUpNeverOffersAChallengeAlreadyPlayedBack) {
    const Json jugado = {{"points", 500}, {"seed", 42}};
    Json yaJugado = Reto("2", "1", jugado, jugado);
    Json pendiente = Reto("3", "1", jugado, nullptr);
    // Both entries would otherwise carry id 7, and the last check could not tell which one was
    // chosen.
    pendiente["id"] = "9";
    EXPECT_FALSE(social::PrimerRetoPendiente({yaJugado}).has_value());
    // The finished entry comes first on purpose, so the search has to pass over it and not simply
    // take the first element.
    auto elegido = social::PrimerRetoPendiente({yaJugado, pendiente});
    ASSERT_TRUE(elegido.has_value());
    EXPECT_EQ((*elegido)["id"], "9");
}

TEST(RetosTest, FriendByWholeId) {
    // The id sits inside a nested user object, not on the friend entry itself.
    Json amigos = Json::array({{{"user", {{"id", "123"}, {"name", "A"}}}, {"points", 1}}});
    EXPECT_TRUE(social::EsAmigo(amigos, "123"));
    EXPECT_FALSE(social::EsAmigo(amigos, "12"));
    // An empty id matches nobody.
    EXPECT_FALSE(social::EsAmigo(amigos, ""));
}

// Code 1 means a wrong code and 2 means already friends, while an empty code and 0 both mean the
// friend was added. Cleaning trims both ends, so a field holding only spaces comes out empty.
TEST(CodigoAmigoTest, OutcomesAndWhatIsSent) {
    EXPECT_EQ(social::ResultadoDeCodigo("1"), social::ResultadoCodigo::CodigoIncorrecto);
    EXPECT_EQ(social::ResultadoDeCodigo("2"), social::ResultadoCodigo::YaAmigos);
    EXPECT_EQ(social::ResultadoDeCodigo(""), social::ResultadoCodigo::Agregado);
    EXPECT_EQ(social::ResultadoDeCodigo("0"), social::ResultadoCodigo::Agregado);
    EXPECT_EQ(social::CodigoLimpio("  ab12 "), "ab12");
    EXPECT_EQ(social::CodigoLimpio("   "), "");
    EXPECT_EQ(social::CodigoLimpio(""), "");
}

TEST(InvitacionTest, ShareTextByLanguage) {
    // Catalan and an empty language share the Spanish phrase.
    EXPECT_EQ(social::FraseInvitacion("Catalan"), social::FraseInvitacion("Spanish"));
    EXPECT_EQ(social::FraseInvitacion(""), social::FraseInvitacion("Spanish"));
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // phrase begins with this text.
    EXPECT_EQ(social::FraseInvitacion("English").rfind("Play Bingo Lumora with me", 0), 0u);
    EXPECT_EQ(social::FraseInvitacion("German").rfind("Spielen Sie", 0), 0u);
    const std::string enlace = social::EnlaceInvitacion("https://go.test", "tk1");
    EXPECT_EQ(enlace, "https://go.test/Home?adj_t=tk1&adj_deep_link=bingo%3A%2F%2FHome&adj_label=Bingo");
    EXPECT_EQ(social::TextoInvitacion("English", "ABC123", enlace),
              social::FraseInvitacion("English") + "\n\nABC123\n\n" + enlace);
}

// Steps are reached at exactly 2, 5, 10, 20 and 30 guests. A count in between, such as 7 or 29,
// gives no step and no prize, while 45, past the last one, stays at step 5.
TEST(InvitacionTest, StepsAtTheListedCounts) {
    struct Caso {
        int invitados, pasos;
        const char* premio;
    } casos[] = {{0, 0, ""},   {1, 0, ""},   {2, 1, "1"}, {5, 2, "2"},  {7, 0, ""},
                 {10, 3, "3"}, {20, 4, "4"}, {29, 0, ""}, {30, 5, "5"}, {45, 5, "5"}};
    for (const Caso& c : casos) {
        auto paso = social::PasoDeInvitados(c.invitados);
        EXPECT_EQ(paso.pasos, c.pasos) << c.invitados;
        EXPECT_EQ(paso.premioId, c.premio) << c.invitados;
    }
}

// Control characters are removed and the result is at most 30 bytes. Markup and quotes are kept as
// ordinary text, and the last example, 21 characters long, comes back unchanged.
TEST(NombreVisibleTest, ControlCharactersGoAndLongNamesAreCut) {
    EXPECT_EQ(social::NombreVisible("Ana\n\t\x01"), "Ana");
    const std::string largo(10000, 'x');
    EXPECT_LE(social::NombreVisible(largo).size(), 30u);
    EXPECT_EQ(social::NombreVisible("<b>x</b>'; DROP TABLE"), "<b>x</b>'; DROP TABLE");
}

}  // namespace
