// The deal: invariants for any seed, casino, card count and games-played value, and agreement with
// what the match screen itself deals.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <set>

#include "MatchFixture.h"
#include "match/Deal.h"
#include "match/RepartoPartida.h"

namespace {

std::vector<int> Seeds() {
    // The edges of the 32-bit range, zero, and one seed the server hands out.
    return {0, -1, INT_MIN, INT_MAX, 73519};
}

}  // namespace

// Covers 1575 deals: 5 seeds, 15 casinos, 3 card counts and 7 games-played values. The assertions
// are fatal, so the first broken rule stops the test, and the trace names the combination that
// broke it.
TEST(Deal, InvariantsForEverySeedCasinoCardsAndGamesPlayed) {
    const char* letras[5] = {"B", "I", "N", "G", "O"};
    for (int seed : Seeds())
        for (int casino = 1; casino <= 15; ++casino)
            for (int cards = 1; cards <= 3; ++cards)
                for (int gp = 0; gp <= 6; ++gp) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " casino " << casino << " cards "
                                                    << cards << " gp " << gp);
                    auto j = nlohmann::json::parse(DealJson(seed, casino, cards, gp));
                    std::vector<int> balls = j["balls"];
                    ASSERT_EQ(balls.size(), 75u);
                    // 75 different values with lowest 1 and highest 75 can only be the numbers 1
                    // to 75, each once.
                    std::set<int> distintas(balls.begin(), balls.end());
                    ASSERT_EQ(distintas.size(), 75u);
                    ASSERT_EQ(*distintas.begin(), 1);
                    ASSERT_EQ(*distintas.rbegin(), 75);

                    std::vector<std::string> boosters = j["boosters"];
                    ASSERT_EQ(boosters.size(), 10u);
                    // The ten boosters depend on the casino: bolaDeOro may appear from casino 3
                    // and doblePuntos from casino 5. At most three of the ten may be boosterTiempo
                    // in any casino.
                    if (casino < 3) {
                        ASSERT_EQ(std::count(boosters.begin(), boosters.end(), "bolaDeOro"), 0);
                    }
                    if (casino < 5) {
                        ASSERT_EQ(std::count(boosters.begin(), boosters.end(), "doblePuntos"), 0);
                    }
                    ASSERT_LE(std::count(boosters.begin(), boosters.end(), "boosterTiempo"), 3);

                    ASSERT_EQ(j["screen"], cards == 1 ? "Game1Carton" : "GameMulticarton");
                    // The multi-card screen is dealt three cards even when two are played, so a
                    // count of 2 also expects 3 here. The marks further down stay on the cards in
                    // play.
                    ASSERT_EQ(j["cartones"].size(), cards == 1 ? 1u : 3u);
                    for (auto& carton : j["cartones"]) {
                        std::set<int> numeros;
                        for (int col = 0; col < 5; ++col) {
                            std::vector<int> c = carton[letras[col]];
                            // The middle column has one number fewer, since the centre of a bingo
                            // card is free.
                            ASSERT_EQ(c.size(), col == 2 ? 4u : 5u);
                            for (int n : c) {
                                // Each column owns fifteen numbers: column 0 holds 1 to 15 and
                                // column 2 holds 31 to 45.
                                ASSERT_GE(n, col * 15 + 1);
                                ASSERT_LE(n, col * 15 + 15);
                                numeros.insert(n);
                            }
                        }
                        // Four columns of five and one of four make 24, so a smaller set means a
                        // number repeated within the card.
                        ASSERT_EQ(numeros.size(), 24u);
                    }

                    // Pre-placement: per visible card one star, chest and coin per cycle, never twice on a
                    // cell.
                    int ciclos = gp <= 0 ? 0 : gp <= 3 ? 1 : 2;
                    std::set<std::tuple<int, std::string, int>> celdas;
                    std::map<int, int> porCarton;
                    for (auto& m : j["marks"]) {
                        int card = m["card"];
                        ASSERT_GE(card, 1);
                        ASSERT_LE(card, cards);
                        // The insert reports false when the same card, column and index came
                        // before, which would put two marks on one cell.
                        ASSERT_TRUE(celdas.insert({card, m["column"], m["index"]}).second);
                        ++porCarton[card];
                    }
                    // With 4 games played and two cards there are two cycles, so each card must
                    // carry six marks.
                    for (int card = 1; card <= cards; ++card)
                        ASSERT_EQ(porCarton[card], ciclos * 3);

                    // Only card-1 numbers move, and only towards the front: every other number keeps
                    // the order it was drawn in.
                    lm::Random rng(seed);
                    // Rebuilds the draw as it was before any number moved. This works only while
                    // the draw takes the first values of the seed's random sequence.
                    std::vector<int> original = RepartoPartida::GenerarListadoDeNumeros(rng);
                    std::set<int> carton1;
                    for (int col = 0; col < 5; ++col)
                        for (int n : j["cartones"][0][letras[col]])
                            carton1.insert(n);
                    // Leaving out card 1's numbers on both sides makes the orders comparable. If a
                    // draw of 7, 40, 12, 61 has only 12 on card 1 and becomes 12, 7, 40, 61, both
                    // sides still read 7, 40, 61.
                    std::vector<int> a, b;
                    for (int n : original)
                        if (!carton1.count(n)) a.push_back(n);
                    for (int n : balls)
                        if (!carton1.count(n)) b.push_back(n);
                    ASSERT_EQ(a, b);
                }
}

// Measures the effect instead of the rule: the share of card-1 numbers among the first 24 balls,
// over 300 seeds or 7200 balls. The seeds are fixed, so the result is the same on each run.
TEST(Deal, AboutThreeInTenOfCardOneNumbersArePulledForward) {
    int enPrimeras = 0, total = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        auto j = nlohmann::json::parse(DealJson(seed, 5, 1, 0));
        std::vector<int> balls = j["balls"];
        std::set<int> carton1;
        for (const char* l : {"B", "I", "N", "G", "O"})
            for (int n : j["cartones"][0][l])
                carton1.insert(n);
        for (int i = 0; i < 24; ++i)
            enPrimeras += carton1.count(balls[i]);
        total += 24;
    }
    // Without pulling, 24 of 75 balls would be card-1 numbers (32 %); pulling about 30 % of them raises it.
    double parte = double(enPrimeras) / total;
    // The lower bound lies well above the 32 % of an unchanged draw, so the test fails if no
    // number is pulled. The upper bound catches pulling too many.
    EXPECT_GT(parte, 0.40);
    EXPECT_LT(parte, 0.60);
}

// Opens a real match and compares it piece by piece with the JSON for the same seed, casino, cards
// and games played. A change to the deal has to reach both, or this test fails.
TEST_F(MatchTest, TheScreenDealsWhatDealPrints) {
    struct Caso {
        int seed, casino, cards, gp;
    };
    for (Caso c : {Caso{777, 1, 1, 0}, Caso{-5, 7, 2, 2}, Caso{INT_MAX, 15, 3, 6}, Caso{31, 4, 1, 4}}) {
        SCOPED_TRACE(c.seed);
        TearDown();
        SetUp();
        GameManager* gm =
            Abre({.cartones = c.cards, .casino = c.casino, .seed = c.seed, .gamesPlayed = c.gp});
        ASSERT_NE(gm, nullptr);
        auto j = nlohmann::json::parse(DealJson(c.seed, c.casino, c.cards, c.gp));
        EXPECT_EQ(gm->listadoDeNumeros, j["balls"].get<std::vector<int>>());
        std::vector<std::string> lista;
        ASSERT_NE(gm->Modelo(), nullptr);
        // The model holds enum values while the JSON holds names, so they are converted before
        // comparing.
        for (TipoBooster t : gm->Modelo()->ListaBoosters())
            lista.push_back(NombreTipoBooster(t));
        EXPECT_EQ(lista, j["boosters"].get<std::vector<std::string>>());
        const char* letras[5] = {"B", "I", "N", "G", "O"};
        for (size_t k = 0; k < j["cartones"].size(); ++k)
            for (int col = 0; col < 5; ++col) {
                std::vector<int> celdas;
                // Columna counts cards from 1 but columns from 0, hence the + 1 on the card alone.
                for (Casilla* cel : gm->Columna(static_cast<int>(k) + 1, col))
                    celdas.push_back(cel->numero);
                EXPECT_EQ(celdas, j["cartones"][k][letras[col]].get<std::vector<int>>());
            }
        for (auto& m : j["marks"]) {
            // The column letter becomes an index through its place in BINGO, so N gives 2.
            Casilla* cel =
                gm->Columna(m["card"], std::string("BINGO").find(m["column"].get<std::string>()))[m["index"]];
            EXPECT_TRUE(cel->Marcada);
            std::string kind = m["kind"];
            if (kind == "star") {
                // A star also starts out daubed, unlike a chest or a coin, which has to be tapped.
                EXPECT_TRUE(cel->casillaEstrella && cel->yaPulsada);
            }
            if (kind == "chest") {
                EXPECT_TRUE(cel->TieneCofre());
            }
            if (kind == "coin") {
                EXPECT_TRUE(cel->TieneCoin());
            }
        }
    }
}
