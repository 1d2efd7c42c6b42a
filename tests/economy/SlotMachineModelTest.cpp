// The slot machine's rules without the screen: the odds of a million draws, what losing reels may show,
// the prizes' cash, the reel sequence's timing, and the refill of free spins on a clock the test moves.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "backend/PreferenceKeys.h"
#include "economy/RecargaTiradas.h"
#include "economy/SlotMachineModel.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Random.h"

using namespace tragaperras;
using Evento = SlotMachineModel::Evento;

// Covers the draw, the prize tables, the spin sequence and the free-spin refill, each without a
// screen. SorteaResultado picks a Resultado, Tirada accepts one if a spin may start, and Avanza
// turns elapsed time into the events of that spin. The sequence tests build their results by hand,
// so their timing does not depend on chance. RecargaTiradas keeps its last refill time in the
// preferences and compares it with a clock passed in by the test.
TEST(SlotMachineOutcome, AMillionDrawsGiveTheOddsTableAndLosingReelsNeverMatch) {
    // A fixed seed gives the same draws on every run, so the comparison with the odds cannot fail
    // now and then by chance.
    lm::Random rng(20261224);
    constexpr int kTiradas = 1000000;
    std::array<int, kSimbolos> premios{};
    int perdidas = 0;
    for (int i = 0; i < kTiradas; ++i) {
        const Resultado r = SorteaResultado(rng);
        if (r.ganar) {
            ASSERT_TRUE(r.slot1 == r.premioFinal && r.slot2 == r.premioFinal && r.slot3 == r.premioFinal);
            // The prize serves as the index, so it has to stay below kSimbolos.
            ++premios[static_cast<size_t>(r.premioFinal)];
            continue;
        }
        ++perdidas;
        ASSERT_FALSE(r.slot1 == r.slot2 && r.slot2 == r.slot3) << r.slot1 << r.slot2 << r.slot3;
        if (r.slot2 == CASH && r.slot1 == r.slot3) {
            ASSERT_LE(r.slot1, 9);  // the (x, 11, x) form never has x = 11
        } else {
            // The three ranges do not overlap, so no two reels can be equal in this form, as in 1,
            // 5, 9.
            ASSERT_TRUE(r.slot1 <= 3 && r.slot2 >= 4 && r.slot2 <= 7 && r.slot3 >= 8 && r.slot3 <= 11);
        }
    }
    // The winning odds add up to exactly 25 per cent, which leaves the 75 per cent of losing spins
    // checked at the end. A change to one prize must be balanced by another or by the losses.
    const std::map<int, double> esperado = {
        {UNCASH, 9.375},        {DOSGEMAS, 2.97},    {UNBOOSTER, 2.6934}, {CASH, 2.5},
        {TRESBOOSTER, 2.02005}, {UNTICKET, 1.3266},  {UNAGEMA, 0.99},     {TRESTICKETS, 0.79596},
        {DOSBOOSTER, 0.67335},  {CINCOCASH, 0.625},  {TIRADAS, 0.53064},  {SPECIALLUMORA, 0.5},
        {CAMISETA, 0},          {TELETRANSPORTE, 0},
    };
    // With a million draws the standard error is about 0.03 points for the most frequent prize, so
    // a tolerance of 0.1 leaves room for chance and still catches a wrong entry.
    for (const auto& [premio, porcentaje] : esperado)
        EXPECT_NEAR(100.0 * premios[static_cast<size_t>(premio)] / kTiradas, porcentaje, 0.1)
            << "prize " << premio;
    EXPECT_NEAR(100.0 * perdidas / kTiradas, 75.0, 0.1);
}

TEST(SlotMachineOutcome, PrizeTableGivesCashEventsAndCaptions) {
    EXPECT_EQ(CashDePremio(CASH), 10);
    EXPECT_EQ(CashDePremio(CINCOCASH), 5);
    EXPECT_EQ(CashDePremio(UNCASH), 1);
    // A prize that is not cash pays 0, and so does a number that is no prize at all.
    EXPECT_EQ(CashDePremio(DOSGEMAS), 0);
    EXPECT_EQ(CashDePremio(99), 0);
    EXPECT_EQ(EventoDePremio(TRESTICKETS), "3Ticket");
    EXPECT_EQ(EventoDePremio(SPECIALLUMORA), "SpecialLumora");
    EXPECT_EQ(ClaveDeTitulo(DOSGEMAS), "hasConseguidoDoblePuntos");
    EXPECT_EQ(ClaveDeTitulo(14), "queSuerteTragaperras");
}

namespace {

// A win in the shape that the draw test demands: three equal reels, and the final prize the same
// symbol.
Resultado Gana(int premio) {
    return {premio, premio, premio, true, premio};
}

}  // namespace

TEST(SlotMachineSequence, ReelsStopOneBySecondAndAWinShowsItsPanelTwoSecondsLater) {
    SlotMachineModel m;
    // The first argument is the number of spins the player has. The model does not keep that
    // count, so the test passes 5, 4 and 3 itself.
    ASSERT_TRUE(m.Tirada(5, Gana(CASH)));
    EXPECT_TRUE(m.gira && m.gira2 && m.gira3);
    struct Paso {
        float dt;
        std::vector<Evento> eventos;
    };
    // Added up, the steps reach 2.99, 3.01, 4.01, 5.01, 6.91 and 7.11 s. They enclose the first
    // stop at 3 s and the panel at 7 s, with the other reels stopping at 4 s and 5 s.
    const Paso pasos[] = {
        {2.99f, {}},
        {0.02f, {Evento::ParaRodillo1}},
        {1.0f, {Evento::ParaRodillo2}},
        {1.0f, {Evento::ParaRodillo3}},
        {1.9f, {}},
        {0.2f, {Evento::Premio, Evento::Fin}},
    };
    for (const Paso& p : pasos)
        EXPECT_EQ(m.Avanza(p.dt), p.eventos);
    EXPECT_EQ(m.CashGanado(), 10);
    EXPECT_FALSE(m.EnCurso());

    // A losing spin ends as its last reel stops, with no panel and no cash.
    ASSERT_TRUE(m.Tirada(4, {1, 5, 9, false, 0}));
    // One step of ten seconds passes every limit at once and still returns all the events in
    // order, so a very long frame loses none.
    EXPECT_EQ(m.Avanza(10), (std::vector<Evento>{Evento::ParaRodillo1, Evento::ParaRodillo2,
                                                 Evento::ParaRodillo3, Evento::Fin}));
    // The cash is a running total over spins, so it stays at the 10 of the first win.
    EXPECT_EQ(m.CashGanado(), 10);

    ASSERT_TRUE(m.Tirada(3, Gana(DOSGEMAS)));
    m.Avanza(10);
    EXPECT_EQ(m.CashGanado(), 10);  // gems are not cash
}

TEST(SlotMachineSequence, NoSpinStartsWithoutSpinsOrBeforeThePreviousOneIsWhollyOver) {
    SlotMachineModel m;
    EXPECT_FALSE(m.Tirada(0, Gana(CASH)));
    EXPECT_FALSE(m.EnCurso());
    ASSERT_TRUE(m.Tirada(1, Gana(CASH)));
    EXPECT_FALSE(m.Tirada(1, Gana(CINCOCASH)));  // while the reels spin
    m.Avanza(5.5f);                              // every reel stopped, the panel still to come
    EXPECT_FALSE(m.gira || m.gira2 || m.gira3);
    EXPECT_FALSE(m.Tirada(1, Gana(CINCOCASH)));
    // The refused spins must not replace the result being played, or the panel would pay the wrong
    // prize.
    EXPECT_EQ(m.Actual().premioFinal, CASH);
    // 5.5 s and 2 s make 7.5 s, past the panel at 7 s.
    m.Avanza(2);
    EXPECT_EQ(m.CashGanado(), 10);
    EXPECT_TRUE(m.PuedeTirar(1));
}

class RecargaTiradasTest : public ::testing::Test {
protected:
    // The store is reset before and after each test, so the first visit finds no saved time and
    // nothing is left for the tests that follow.
    void SetUp() override { lm::Prefs::SetStore(nullptr); }
    void TearDown() override { lm::Prefs::SetStore(nullptr); }
    std::time_t ahora = 1798000000;
    // The lambda reads ahora at each call, so a test moves the clock by changing that field.
    RecargaTiradas recarga{[this] { return ahora; }};
};

TEST_F(RecargaTiradasTest, RefillsOnTheFirstVisitAndAgainThirtyMinutesAfterTheLast) {
    EXPECT_TRUE(recarga.Comprueba());  // first visit ever: nothing stored
    EXPECT_EQ(RecargaTiradas::Lee(pref::tiempo_videos_tragaperras.Get()), ahora);
    EXPECT_EQ(recarga.MinutosRestantes(), 30);
    ahora += 60;
    EXPECT_FALSE(recarga.Comprueba());
    EXPECT_EQ(recarga.MinutosRestantes(), 29);
    // 60 s and 1739 s make 1799 s, one second short of the 1800 s between refills.
    ahora += 29 * 60 - 1;
    EXPECT_FALSE(recarga.Comprueba());
    EXPECT_EQ(recarga.SegundosRestantes(), 1);
    // The limit itself counts as reached, and the next half hour starts from this moment.
    ahora += 1;  // exactly 30 minutes after the refill
    EXPECT_TRUE(recarga.Comprueba());
    EXPECT_EQ(RecargaTiradas::Lee(pref::tiempo_videos_tragaperras.Get()), ahora);
}

TEST_F(RecargaTiradasTest, AStoredTimeThatIsNotADateCountsAsNoneAndIsLogged) {
    // The texts fail in different ways: empty, a word, a day that February lacks, no seconds, an
    // hour of 25, and a good date with text after it.
    for (const char* texto : {"", "yesterday", "2026-02-30 10:00:00", "2026-12-24 10:00",
                              "2026-12-24 25:00:00", "2026-12-24 10:00:00 extra"}) {
        SCOPED_TRACE(texto);
        EXPECT_FALSE(RecargaTiradas::Lee(texto).has_value());
        pref::tiempo_videos_tragaperras.Set(texto);
        lm::LogCapture log;
        // A bad value repairs itself: the check refills and stores the current time over it.
        EXPECT_TRUE(recarga.Comprueba());
        EXPECT_TRUE(log.Contains(lm::LogLevel::Warning, "not a date"));
        EXPECT_EQ(RecargaTiradas::Lee(pref::tiempo_videos_tragaperras.Get()), ahora);
    }
    EXPECT_EQ(RecargaTiradas::Lee(RecargaTiradas::Formatea(ahora)), ahora);
}
