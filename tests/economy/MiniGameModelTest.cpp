// The bingo mini-game's rules on the plain model: taps and their timing, the booster bar, the boosters,
// the bingo bonus, the five rounds and their outcomes, and what a quick and a slow player come to.
#include "economy/MiniGameModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using minijuego::Evento;
using minijuego::Fase;
using minijuego::MiniGameModel;
using minijuego::Toque;

// One step of simulated time, a sixtieth of a second. The loops below advance the model in these
// steps, so durations are met only to within about a frame.
constexpr float kDt = 1.0f / 60;

// Returns a model whose first round is already running. The fixed seed makes its card and balls
// repeatable, and the two points put the ends of the track 1200 units apart, a length the
// crossing-time check relies on.
MiniGameModel Nuevo(int32_t semilla = 7) {
    MiniGameModel m(semilla, {600, 0}, {-600, 0});
    m.Abre();
    return m;
}

// Advances in whole steps until at least `segundos` have passed, so it can overshoot by about one
// step. Callers leave a margin around any limit they test.
void Avanza(MiniGameModel& m, float segundos) {
    for (float t = 0; t < segundos; t += kDt)
        m.Avanza(kDt);
}

// Returns -1 for a number not on the card. JuegaRonda uses the result as an index straight away,
// so it depends on boxBalls holding only balls with card numbers.
int CajaDe(const MiniGameModel& m, int numero) {
    for (int i = 0; i < minijuego::kCasillas; ++i)
        if (m.Cajas()[static_cast<size_t>(i)].numero == numero) return i;
    return -1;
}

// Looks only at the balls that belong to the card. Bola can give null for an id, so it is tested
// before the number is read.
bool Rodado(const MiniGameModel& m, int numero) {
    return std::any_of(m.boxBalls.begin(), m.boxBalls.end(),
                       [&](int id) { return m.Bola(id) && m.Bola(id)->numero == numero; });
}

// An undaubed box, one whose ball has not rolled when there is one.
int CajaLibre(const MiniGameModel& m) {
    int libre = -1;
    for (int i = 0; i < minijuego::kCasillas; ++i) {
        const auto& c = m.Cajas()[static_cast<size_t>(i)];
        if (c.marcada) continue;
        if (!Rodado(m, c.numero)) return i;
        libre = i;
    }
    return libre;
}

// A player who taps each card ball `reaccion` seconds after it appears, keeps both boosters for the last
// seconds of the round (on boxes whose ball has not come) and claims the bingo.
void JuegaRonda(MiniGameModel& m, float reaccion) {
    while (m.fase == Fase::Jugando) {
        m.Avanza(kDt);
        // Walks a copy of the ids, so the loop stays valid even if CheckBox changes boxBalls.
        for (int id : std::vector<int>(m.boxBalls)) {
            const auto* b = m.Bola(id);
            const int caja = CajaDe(m, b->numero);
            // A ball's id can still be in the list after its box was daubed, so the daub is
            // checked first to avoid tapping that box on every later frame.
            if (!m.Cajas()[static_cast<size_t>(caja)].marcada && b->timeInPlay >= reaccion) m.CheckBox(caja);
        }
        if (m.boostersVisibles && m.timer < 4 && !m.TodoMarcado()) {
            // MarcaLibre starts the booster as it is evaluated, so it comes last in the condition.
            // A card ball must have rolled first, because otherwise the tap returns Nada and the
            // booster stays active with the clock stopped.
            if (!m.marcaLibreUsada && !m.boxBalls.empty() && m.MarcaLibre()) m.CheckBox(CajaLibre(m));
            if (!m.bolaDeOroUsada && !m.marcaLibreActive && !m.TodoMarcado() && m.BolaDeOro()) {
                const int caja = CajaLibre(m);
                // Naming the number first puts its ball among the rolled ones. Without that the
                // following tap would find no ball for the box and score nothing.
                m.NumeroBolaDeOroUsado(m.Cajas()[static_cast<size_t>(caja)].numero);
                m.CheckBox(caja);
            }
        }
        // Once the card is full this runs on every remaining frame of the round. That is harmless,
        // since Bingo pays once and returns false afterwards.
        if (m.TodoMarcado()) m.Bingo();
    }
}

// From the end of a passed round to the start of the next.
void SiguienteRonda(MiniGameModel& m) {
    // Time alone carries the model from RondaSuperada to the score panel, but leaving the panel
    // needs CallRestartRound; after that, time again leads to Jugando. A failed ASSERT here
    // returns from this helper only, not from the test that called it.
    while (m.fase == Fase::RondaSuperada)
        m.Avanza(kDt);
    ASSERT_EQ(m.fase, Fase::PanelPuntuacion);
    ASSERT_TRUE(m.CallRestartRound());
    while (m.fase == Fase::SiguienteRonda)
        m.Avanza(kDt);
    ASSERT_EQ(m.fase, Fase::Jugando);
}

// Plays quickly up to the start of round `ronda`.
void LlegaARonda(MiniGameModel& m, int ronda) {
    // The ASSERT also ends the loop: after a lost round roundNumber would stop growing, and
    // without the early return this would spin forever.
    while (m.roundNumber < ronda) {
        JuegaRonda(m, 0.8f);
        ASSERT_EQ(m.fase, Fase::RondaSuperada)
            << "round " << m.roundNumber << " seed scored " << m.currentPoints;
        SiguienteRonda(m);
    }
}

TEST(MiniGameModel, ATapBeforeItsBallRolledDoesNothing) {
    MiniGameModel m = Nuevo();
    const int numero = m.Cajas()[0].numero;
    // Makes sure the starting state is the one under test: if the ball had already rolled, the tap
    // below would rightly score.
    ASSERT_FALSE(Rodado(m, numero));
    EXPECT_EQ(m.CheckBox(0), Toque::Nada);
    EXPECT_EQ(m.currentPoints, 0);
    EXPECT_EQ(m.boxesChecked, 0);
    EXPECT_FALSE(m.Cajas()[0].marcada);
    EXPECT_FLOAT_EQ(m.totalExp, 0);
    // Once its ball rolls the same box scores.
    m.RuedaNumero(numero);
    EXPECT_EQ(m.CheckBox(0), Toque::Rapido);
    EXPECT_EQ(m.currentPoints, minijuego::kFastScore);
}

// Each row uses a fresh model, rolls the ball of box 0 and taps after `espera` seconds. The two
// middle rows sit just under and just over kFastTapTime, and the last taps long after the ball has
// left, which must still count as slow.
TEST(MiniGameModel, ATapIsQuickOrSlowByItsBallsTimeInPlayFrozenOnceTheBallLeft) {
    struct Caso {
        float espera;
        Toque toque;
        int puntos;
    };
    const Caso casos[] = {
        {0.5f, Toque::Rapido, minijuego::kFastScore},
        {minijuego::kFastTapTime - 0.05f, Toque::Rapido, minijuego::kFastScore},
        {minijuego::kFastTapTime + 0.1f, Toque::Lento, minijuego::kFastScore / 2},
        {12.0f, Toque::Lento, minijuego::kFastScore / 2},  // long gone off the track
    };
    for (const Caso& caso : casos) {
        MiniGameModel m = Nuevo();
        const int numero = m.Cajas()[0].numero;
        m.RuedaNumero(numero);
        // No ball has rolled before this one, so the front of boxBalls is the ball of box 0.
        const int id = m.boxBalls.front();
        Avanza(m, caso.espera);
        if (caso.espera > 10) {
            // Hidden at the track's end: its time stopped there, a little over the crossing time.
            const auto* b = m.Bola(id);
            EXPECT_FALSE(b->visible);
            // The track runs from 600 to -600, so its length of 1200 divided by the speed gives
            // the crossing time in seconds. The tolerance below absorbs the frame steps.
            const float crossing = 1200 / minijuego::kMaxDistance;
            EXPECT_NEAR(b->timeInPlay, crossing, 0.1f);
            EXPECT_GT(b->timeInPlay, minijuego::kFastTapTime);
        }
        EXPECT_EQ(m.CheckBox(0), caso.toque) << caso.espera;
        EXPECT_EQ(m.currentPoints, caso.puntos) << caso.espera;
        EXPECT_EQ(m.slowScore, minijuego::kFastScore / 2);
    }
}

// A quick tap adds 0.5 and a slow one 0.25; reaching 1 empties the bar and shows the boosters. In
// the last row the quick tap comes first: 0.5, 0.75, then 1.0 resets to 0, and the two remaining
// slow taps leave 0.5.
TEST(MiniGameModel, TheBoosterBarFillsByHalvesAndQuartersAndShowsBothBoostersWhenFull) {
    struct Caso {
        std::vector<bool> rapidos;
        float exp;
        bool boosters;
    };
    const Caso casos[] = {
        {{true}, 0.5f, false},
        {{false, false, false}, 0.75f, false},
        {{true, false}, 0.75f, false},
        {{true, true}, 0.0f, true},
        {{true, false, false}, 0.0f, true},
        {{false, false, false, false, true}, 0.5f, true},  // the next fill starts from empty
    };
    for (const Caso& caso : casos) {
        MiniGameModel m = Nuevo();
        // Throws away the events from opening the game, so the count at the end covers only what
        // these taps caused.
        m.TomaEventos();
        // Every ball rolls at once; the quick taps come first, the slow ones after their balls aged.
        for (size_t i = 0; i < caso.rapidos.size(); ++i)
            m.RuedaNumero(m.Cajas()[i].numero);
        for (size_t i = 0; i < caso.rapidos.size(); ++i)
            if (caso.rapidos[i]) {
                EXPECT_EQ(m.CheckBox(static_cast<int>(i)), Toque::Rapido);
            }
        // One large step ages all the rolled balls past the quick limit together, so every tap
        // after it is slow.
        m.Avanza(minijuego::kFastTapTime + 0.1f);
        for (size_t i = 0; i < caso.rapidos.size(); ++i)
            if (!caso.rapidos[i]) {
                EXPECT_EQ(m.CheckBox(static_cast<int>(i)), Toque::Lento);
            }
        EXPECT_FLOAT_EQ(m.totalExp, caso.exp);
        EXPECT_EQ(m.boostersVisibles, caso.boosters);
        // An empty bar can mean either untouched or just filled. Counting the events flagged as
        // full tells the two apart and shows that a fill is announced once.
        int llenas = 0;
        for (const Evento& e : m.TomaEventos())
            if (e.tipo == Evento::Tipo::Barra && e.llena) ++llenas;
        EXPECT_EQ(llenas, caso.boosters ? 1 : 0);
    }
}

TEST(MiniGameModel, FreeDaubWithNoCardBallRolledWaitsAndThenDaubsAnyBoxForQuickPoints) {
    MiniGameModel m = Nuevo();
    // Shows the boosters directly, without filling the bar, so totalExp still starts from zero.
    m.boostersVisibles = true;
    ASSERT_TRUE(m.MarcaLibre());
    EXPECT_TRUE(m.timeStopped);
    EXPECT_EQ(m.SegundosMarcaLibre(), 10);
    // With no card ball rolled the tap is ignored without using up the booster, which stays active
    // for a later tap.
    EXPECT_EQ(m.CheckBox(3), Toque::Nada);
    EXPECT_TRUE(m.marcaLibreActive);
    EXPECT_EQ(m.currentPoints, 0);
    // The clock and the balls wait while it runs; its own countdown does not.
    const float reloj = m.timer;
    Avanza(m, 3);
    EXPECT_FLOAT_EQ(m.timer, reloj);
    EXPECT_TRUE(m.Bolas().empty());
    EXPECT_EQ(m.SegundosMarcaLibre(), 7);
    // With a card ball rolled, a box whose ball has not come takes the free daub.
    m.RuedaNumero(m.Cajas()[0].numero);
    // Only the ball of box 0 has rolled, so box 5 can score only through the free daub. It pays
    // and fills the bar like a quick tap.
    EXPECT_EQ(m.CheckBox(5), Toque::MarcaLibre);
    EXPECT_EQ(m.currentPoints, minijuego::kFastScore);
    EXPECT_FLOAT_EQ(m.totalExp, 0.5f);
    EXPECT_FALSE(m.marcaLibreActive);
    EXPECT_FALSE(m.timeStopped);
    EXPECT_FALSE(m.MarcaLibre()) << "once a round";
}

TEST(MiniGameModel, FreeDaubLapsesAfterTenSecondsAndTheBallsComeBack) {
    MiniGameModel m = Nuevo();
    m.boostersVisibles = true;
    ASSERT_TRUE(m.MarcaLibre());
    // Goes slightly past the ten seconds so that the lapse does not hinge on rounding. The extra
    // second afterwards gives the restarted balls time to roll.
    Avanza(m, 10.05f);
    EXPECT_FALSE(m.marcaLibreActive);
    EXPECT_FALSE(m.timeStopped);
    Avanza(m, 1);
    EXPECT_FALSE(m.Bolas().empty());
}

TEST(MiniGameModel, TheGoldenBallsPickJoinsTheBoxBallsAndEndsOnItsTapOrItsCountdown) {
    MiniGameModel m = Nuevo();
    m.boostersVisibles = true;
    ASSERT_TRUE(m.BolaDeOro());
    EXPECT_TRUE(m.timeStopped);
    EXPECT_FALSE(m.MarcaLibre()) << "one booster at a time";
    const int numero = m.Cajas()[4].numero;
    m.NumeroBolaDeOroUsado(numero);
    // The picked number leaves the list of balls still to come, so it cannot roll a second time.
    EXPECT_EQ(std::count(m.numberList.begin(), m.numberList.end(), numero), 0);
    Avanza(m, 3);  // the mark-now countdown: the clock is stopped, so the pick stays quick
    EXPECT_EQ(m.CheckBox(4), Toque::Rapido);
    EXPECT_FALSE(m.bolaDeOroActiva);
    EXPECT_FALSE(m.timeStopped);
    bool fin = false;
    for (const Evento& e : m.TomaEventos())
        fin |= e.tipo == Evento::Tipo::FinBolaDeOro;
    EXPECT_TRUE(fin);
    Avanza(m, 1);
    EXPECT_FALSE(m.Bolas().empty()) << "rolling restarts";

    // A countdown that lapses without a tap gives the balls back too.
    MiniGameModel n = Nuevo();
    n.boostersVisibles = true;
    ASSERT_TRUE(n.BolaDeOro());
    n.NumeroBolaDeOroUsado(n.Cajas()[0].numero);
    // The countdown's end is called directly here rather than reached by advancing time.
    n.TerminaBolaDeOro();
    Avanza(n, 1);
    EXPECT_FALSE(n.timeStopped);
    // At least two balls are required, so the picked ball alone would not prove that rolling has
    // restarted.
    EXPECT_GE(n.Bolas().size(), 2u);
}

// The checks run on the first frame of each round, before any ball has rolled, so numberList still
// holds the whole round's balls and the clock shows its full duration. SiguienteRonda stops
// exactly there.
TEST(MiniGameModel, EveryCardNumberIsAmongTheBallsOfEveryRound) {
    MiniGameModel m = Nuevo(11);
    for (int ronda = 1; ronda <= minijuego::kMaxRounds; ++ronda) {
        ASSERT_EQ(m.roundNumber, ronda);
        const auto& r = m.RondaActual();
        EXPECT_EQ(static_cast<int>(m.numberList.size()), r.roundBalls);
        // A set drops duplicates, so equal sizes mean that no number appears twice among the
        // balls.
        EXPECT_EQ(std::set<int>(m.numberList.begin(), m.numberList.end()).size(), m.numberList.size());
        std::set<int> carton;
        for (const auto& c : m.Cajas()) {
            EXPECT_NE(std::count(m.numberList.begin(), m.numberList.end(), c.numero), 0) << c.numero;
            EXPECT_GE(c.numero, minijuego::kMinNumber);
            EXPECT_LE(c.numero, minijuego::kMaxNumber);
            EXPECT_EQ(c.columna, MiniGameModel::ColumnaDe(c.numero));
            carton.insert(c.numero);
        }
        EXPECT_EQ(carton.size(), static_cast<size_t>(minijuego::kCasillas));
        EXPECT_FLOAT_EQ(m.timer, r.roundDuration);
        // The last round has no successor: it ends in a final phase, and SiguienteRonda would fail
        // waiting for the score panel.
        if (ronda < minijuego::kMaxRounds) {
            JuegaRonda(m, 0.8f);
            SiguienteRonda(m);
        }
    }
}

TEST(MiniGameModel, RoundTwosBingoOnlyOnceEveryNewBoxIsDaubed) {
    MiniGameModel m = Nuevo(3);
    LlegaARonda(m, 2);
    EXPECT_FALSE(m.Bingo());
    for (int i = 0; i < minijuego::kCasillas; ++i) {
        EXPECT_FALSE(m.Cajas()[static_cast<size_t>(i)].marcada);
        m.RuedaNumero(m.Cajas()[static_cast<size_t>(i)].numero);
        ASSERT_NE(m.CheckBox(i), Toque::Nada);
        // The last box is left out because the card is full after it, and the claim would succeed
        // there and take the bonus before the checks below.
        if (i < minijuego::kCasillas - 1) {
            EXPECT_FALSE(m.Bingo()) << i + 1 << " daubed";
        }
    }
    const int antes = m.currentPoints;
    EXPECT_TRUE(m.Bingo());
    EXPECT_FALSE(m.Bingo());
    EXPECT_EQ(m.currentPoints, antes + minijuego::kBingoScore);
}

TEST(MiniGameModel, RoundsOneToFourBelowTargetLoseAndRoundFiveAlwaysWins) {
    for (int ronda = 1; ronda <= minijuego::kMaxRounds; ++ronda) {
        // A new model for each round, played well up to that round and then almost idle, so each
        // outcome depends on the round number alone.
        MiniGameModel m = Nuevo(5);
        LlegaARonda(m, ronda);
        // One quick tap, far below any target.
        m.RuedaNumero(m.Cajas()[0].numero);
        m.CheckBox(0);
        while (m.fase == Fase::Jugando)
            m.Avanza(kDt);
        EXPECT_EQ(m.fase, ronda < minijuego::kMaxRounds ? Fase::Perdido : Fase::Ganado) << "round " << ronda;
        // Ten more seconds must change nothing: both final phases wait for Reinicia, which goes
        // back to round 1.
        Avanza(m, 10);
        EXPECT_EQ(m.roundNumber, ronda) << "the game stops on a final panel";
        EXPECT_TRUE(m.Reinicia());
        EXPECT_EQ(m.roundNumber, 1);
        EXPECT_EQ(m.fase, Fase::Jugando);
    }
}

TEST(MiniGameModel, TapsDuringRoundChangesAndPanelsScoreNothingAndNoTapScoresTwice) {
    MiniGameModel m = Nuevo(9);
    m.RuedaNumero(m.Cajas()[0].numero);
    EXPECT_EQ(m.CheckBox(0), Toque::Rapido);
    EXPECT_EQ(m.CheckBox(0), Toque::Nada) << "the same box twice in one frame";
    EXPECT_EQ(m.currentPoints, minijuego::kFastScore);

    JuegaRonda(m, 0.8f);
    ASSERT_EQ(m.fase, Fase::RondaSuperada);
    const int puntos = m.currentPoints;
    // Tries every box and button and expects nothing to happen. It runs in three phases: the
    // passed round, the score panel and the change to the next round.
    auto tocaTodo = [&m] {
        for (int i = 0; i < minijuego::kCasillas; ++i)
            EXPECT_EQ(m.CheckBox(i), Toque::Nada);
        EXPECT_FALSE(m.Bingo());
        EXPECT_FALSE(m.MarcaLibre());
        EXPECT_FALSE(m.BolaDeOro());
    };
    tocaTodo();
    EXPECT_FALSE(m.CallRestartRound()) << "the score panel is not shown yet";
    while (m.fase == Fase::RondaSuperada)
        m.Avanza(kDt);
    tocaTodo();
    EXPECT_EQ(m.currentPoints, puntos);
    EXPECT_TRUE(m.CallRestartRound());
    // The first call has already moved the phase on, so a repeated tap is refused and cannot skip
    // a round.
    EXPECT_FALSE(m.CallRestartRound());
    tocaTodo();
    Avanza(m, minijuego::kEsperaEliminados + minijuego::kEsperaProximaRonda + 0.1f);
    EXPECT_EQ(m.roundNumber, 2) << "one round further, not two";
    EXPECT_EQ(m.currentPoints, 0);
}

TEST(MiniGameModel, TheHostsCaptionsFollowTheirTimings) {
    MiniGameModel m = Nuevo(9);
    JuegaRonda(m, 0.8f);
    ASSERT_EQ(m.fase, Fase::RondaSuperada);
    EXPECT_EQ(m.caption, "rondaSuperada");
    EXPECT_TRUE(m.captionTrasRonda);
    // The waits step around each limit. They reach 0.1 seconds before the first caption ends, then
    // 0.1 after; next 0.1 before the score panel is due, then 0.1 after. Both sides of each change
    // are checked without resting on an exact frame.
    Avanza(m, minijuego::kEsperaRondaSuperada - 0.1f);
    EXPECT_EQ(m.caption, "rondaSuperada");
    Avanza(m, 0.2f);
    EXPECT_EQ(m.caption, "esperaPuntuaciones");
    Avanza(m, minijuego::kEsperaPuntuaciones - 0.2f);
    EXPECT_EQ(m.fase, Fase::RondaSuperada);
    Avanza(m, 0.2f);
    EXPECT_EQ(m.fase, Fase::PanelPuntuacion);
    m.CallRestartRound();
    EXPECT_EQ(m.caption, "jugadoresEliminados");
    Avanza(m, minijuego::kEsperaEliminados + 0.05f);
    EXPECT_EQ(m.caption, "proximaRonda");
    Avanza(m, minijuego::kEsperaProximaRonda);
    EXPECT_EQ(m.fase, Fase::Jugando);
    EXPECT_FALSE(m.captionTrasRonda);
}

TEST(MiniGameModel, TheClockShowsWholeSecondsRoundedHalvesToEven) {
    MiniGameModel m = Nuevo();
    // Ties go to the even second, so 2.5 shows 2 while 3.5 shows 4. A clock slightly below zero
    // still shows 0.
    const std::pair<float, int> casos[] = {{30, 30},   {2.5f, 2}, {3.5f, 4},
                                           {3.49f, 3}, {0.5f, 0}, {-0.01f, 0}};
    for (auto [timer, segundos] : casos) {
        m.timer = timer;
        EXPECT_EQ(m.SegundosMostrados(), segundos) << timer;
    }
}

TEST(MiniGameModel, BallsSpinAsTheRoundTableSays) {
    MiniGameModel m = Nuevo(2);
    Avanza(m, 2);
    for (const auto& b : m.Bolas())
        EXPECT_FLOAT_EQ(b.angulo, 0) << "no spin in round 1";
    LlegaARonda(m, 4);
    // Long enough for several balls to roll. With this seed both directions turn up among them,
    // which the count of two distinct axis values needs.
    Avanza(m, 12);
    std::set<float> ejes;
    for (const auto& b : m.Bolas()) {
        EXPECT_FLOAT_EQ(b.timeToRotate, 5);
        ejes.insert(b.eje);
    }
    EXPECT_EQ(ejes.size(), 2u) << "round 4 turns either way";
}

TEST(MiniGameModel, ColumnsFollowTheBounds) {
    // Each column spans fifteen numbers, so 60 is the last of column 3 and 61 the first of column
    // 4. A number past 75 has no column and gives -1.
    const std::pair<int, int> casos[] = {{1, 0},  {15, 0}, {16, 1}, {30, 1}, {45, 2},
                                         {60, 3}, {61, 4}, {75, 4}, {76, -1}};
    for (auto [numero, columna] : casos)
        EXPECT_EQ(MiniGameModel::ColumnaDe(numero), columna) << numero;
}

// The tuning: a quick player clears rounds 1 to 4 on every card tried; a slow one is out in round 3.
TEST(MiniGameModel, AQuickPlayerReachesEveryTargetAndASlowOneIsOutInRoundThree) {
    const int partidas = 40;
    for (int semilla = 1; semilla <= partidas; ++semilla) {
        // Both players get the same seed, so the same starting card, and only their reaction time
        // sets them apart. The loop ends by itself once a round is lost or the last one is won.
        MiniGameModel rapido = Nuevo(semilla);
        while (rapido.fase == Fase::Jugando) {
            JuegaRonda(rapido, 1.2f);
            if (rapido.fase == Fase::RondaSuperada) SiguienteRonda(rapido);
        }
        EXPECT_EQ(rapido.fase, Fase::Ganado) << semilla << ": out in round " << rapido.roundNumber;

        MiniGameModel lento = Nuevo(semilla);
        while (lento.fase == Fase::Jugando) {
            // Reacting half a second after the quick limit makes each ordinary tap a slow one. The
            // boosters are still used near the end of a round, so the slow player's defeat
            // includes their help.
            JuegaRonda(lento, minijuego::kFastTapTime + 0.5f);
            if (lento.fase == Fase::RondaSuperada) SiguienteRonda(lento);
        }
        EXPECT_EQ(lento.fase, Fase::Perdido) << semilla;
        EXPECT_EQ(lento.roundNumber, 3) << semilla;
        EXPECT_LT(lento.currentPoints, minijuego::RondaDe(3).maxPoints);
    }
}

}  // namespace
