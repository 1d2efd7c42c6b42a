// The wheel's rules on their own: the sector under the pointer, the easing, the pegs' ticks and the
// speed rule over whole spins.
#include <gtest/gtest.h>

#include <vector>

#include "economy/RouletteModel.h"

using namespace roulette;

// Twelve sectors of 30 degrees, each centred on a multiple of 30. The lower edge belongs to the
// sector and the upper edge to the next, so 15 is already sector 1. Other turns wrap: 720 + 95
// reads as 95, in sector 3 (75 to 105), and -15.1 reads as 344.9, in sector 11.
TEST(RouletteSectors, AngleReadsTheSectorItsRangeHolds) {
    struct Case {
        float angle;
        int sector;
    };
    for (Case c : std::vector<Case>{{0, 0},
                                    {14.9f, 0},
                                    {15, 1},
                                    {44.9f, 1},
                                    {45, 2},
                                    {180, 6},
                                    {344.9f, 11},
                                    {345, 0},
                                    {359.9f, 0},
                                    {-15, 0},
                                    {-15.1f, 11},
                                    {720 + 95, 3}}) {
        EXPECT_EQ(Sector(c.angle), c.sector) << c.angle;
    }
    // The first wheel's labels lie half a turn round; the second wheel's in sector order.
    EXPECT_EQ(EtiquetaPrimera(0), 6);
    // Six places on, modulo 12: 5 gives 11, while 6 wraps round to 0.
    EXPECT_EQ(EtiquetaPrimera(5), 11);
    EXPECT_EQ(EtiquetaPrimera(6), 0);
    EXPECT_EQ(EtiquetaPrimera(11), 5);
    EXPECT_EQ(EtiquetaSegunda(7), 7);
}

TEST(RouletteEasing, GoesTheShortWayAndEndsExactlyOnTheCentre) {
    // The sector's centre is shifted by whole turns until it is nearest to the angle, so targets
    // may leave the 0 to 360 range. From 5 degrees, sector 11 is aimed at as -30, a move of 35,
    // not as 330, a move of 325.
    EXPECT_FLOAT_EQ(ObjetivoMasCercano(350, 0), 360);
    EXPECT_FLOAT_EQ(ObjetivoMasCercano(10, 0), 0);
    EXPECT_FLOAT_EQ(ObjetivoMasCercano(5, 11), -30);
    EXPECT_FLOAT_EQ(ObjetivoMasCercano(200, 7), 210);

    float angulo = 350;
    const float objetivo = ObjetivoMasCercano(angulo, Sector(angulo));
    int frames = 0;
    float antes = angulo;
    while (!AcercaAlObjetivo(angulo, objetivo, 1.0f / 60)) {
        // The angle must grow at each step that has not arrived; a stall or an overshoot that
        // turns back fails here.
        ASSERT_GT(angulo, antes) << "eases forward only";
        antes = angulo;
        ASSERT_LT(++frames, 600);
    }
    // Compared exactly, without float tolerance: the last step has to land on the target itself.
    EXPECT_EQ(angulo, 360.0f);
    EXPECT_EQ(Sector(angulo), 0);
}

// Pegs lie every 30 degrees from 15 and alternate between tick 1 (15, 75, 315) and tick 2 (45,
// 105, 345). Each window is 2 degrees either side with the edges left out, so 13 and 17 are
// silent.
TEST(RouletteTicks, PegWindowsAreOpenIntervals) {
    struct Case {
        float angle;
        int tick;
    };
    for (Case c : std::vector<Case>{{13, 0},
                                    {13.1f, 1},
                                    {15, 1},
                                    {16.9f, 1},
                                    {17, 0},
                                    {75, 1},
                                    {315, 1},
                                    {43, 0},
                                    {45, 2},
                                    {105, 2},
                                    {345, 2},
                                    {346.9f, 2},
                                    {30, 0},
                                    {0, 0}}) {
        EXPECT_EQ(Tick(c.angle), c.tick) << c.angle;
    }
}

TEST(RoulettePrizes, OnlyCoinsAndGemsAreRecorded) {
    Premios dosCoins;
    // The first argument picks the wheel: true fills the "free" fields, false the "premium" ones.
    // The icon name picks coins or gems, and another name such as "Booster" records nothing.
    dosCoins.Registra(true, 250, "CoinRoulette");
    dosCoins.Registra(false, 1500, "CoinRoulette");
    EXPECT_EQ(dosCoins.coinsfree, 250);
    EXPECT_EQ(dosCoins.coinspremium, 1500);
    EXPECT_EQ(dosCoins.gemasfree, 0);
    EXPECT_EQ(dosCoins.gemaspremium, 0);

    Premios otros;
    otros.Registra(true, 5, "Gema");
    otros.Registra(false, 3, "Booster");
    EXPECT_EQ(otros.gemasfree, 5);
    EXPECT_EQ(otros.coinspremium + otros.gemaspremium, 0);
}

TEST(RouletteSpeedRule, BranchesAsWritten) {
    // The rule takes these by reference and updates them, so the calls below build on one another
    // unless `v` is set again.
    int aux = 0, v = 900;
    bool frena = false, stop = false;
    EXPECT_EQ(ReglaDeVelocidad(v, 1.0f, frena, stop, aux), 1);  // ramp: the smaller of aux and v
    EXPECT_EQ(v, 900);
    EXPECT_EQ(aux, 1);
    EXPECT_EQ(ReglaDeVelocidad(v, 4.0f, frena, stop, aux), 890);  // the ramp ends at 4 s
    // One above the turning point of -100, so the fall takes one more step of 10 and ends at -109,
    // the lowest speed possible.
    v = -99;
    EXPECT_EQ(ReglaDeVelocidad(v, 5.0f, frena, stop, aux), -109);
    EXPECT_FALSE(frena);
    // Braking is noticed on the call after the fall: this one finds -109, sets the flag and climbs
    // by 1.
    EXPECT_EQ(ReglaDeVelocidad(v, 5.0f, frena, stop, aux), -108);
    EXPECT_TRUE(frena);
    v = 10;
    EXPECT_EQ(ReglaDeVelocidad(v, 5.0f, frena, stop, aux), 11);
    EXPECT_FALSE(stop);
    // In the same way, 11 is reached by one call and recognised as the stop by the next.
    EXPECT_EQ(ReglaDeVelocidad(v, 5.0f, frena, stop, aux), 11);
    EXPECT_TRUE(stop);
    v = 7;
    EXPECT_EQ(ReglaDeVelocidad(v, 5.0f, frena, stop, aux), 7);  // stopped: unchanged
}

namespace {

// What one wheel did over a whole spin, gathered by Gira and checked by the parameterised test.
struct Fases {
    int framesRampa = 0;
    int primeraTrasRampa = 0;  // the first speed after the ramp
    // Starts at 0, so it records how far the speed went below zero.
    int minima = 0;
    std::vector<int> tras11;  // speeds used from the frame the wheel reached 11
    int frames = 0;
};

// A whole spin at `fps`, wheel `rueda`'s speeds phase by phase.
Fases Gira(float fps, int random, int random2, int rueda) {
    RouletteModel m;
    m.Tirada(random, random2);
    Fases f;
    const float dt = 1.0f / fps;
    bool enRampa = true, visto11 = false;
    int rampaPrevia = 0;
    while (m.Spinning()) {
        // The time the coming step will use, computed beforehand so that the step is assigned to
        // the right phase.
        const float t = m.Tiempo() + dt;
        const int auxAntes = m.Aux();
        m.Avanza(dt, false);
        const int usada = m.VelocidadUsada(rueda);
        ++f.frames;
        if (t < kRampa) {
            // Both wheels take one step each of the shared ramp a frame.
            EXPECT_EQ(m.Aux(), auxAntes + 2);
            // Strict growth holds because the ramp stays below the spin speeds: at 60 frames a
            // second, 240 frames of 2 steps reach about 480, under 800. A slower spin would
            // flatten out and fail here.
            EXPECT_GT(usada, rampaPrevia);
            rampaPrevia = usada;
            ++f.framesRampa;
        } else if (enRampa) {
            enRampa = false;
            f.primeraTrasRampa = usada;
        }
        f.minima = std::min(f.minima, usada);
        const Rueda& r = rueda == 0 ? m.Primera() : m.Segunda();
        if (r.stop && !visto11) visto11 = true;
        if (visto11) f.tras11.push_back(usada);
        // Stops a spin that does not end; the check after the loop then reports it.
        if (f.frames > 100000) break;
    }
    EXPECT_FALSE(m.Spinning());
    EXPECT_TRUE(m.Primera().stop && m.Segunda().stop);
    return f;
}

}  // namespace

class RouletteSpin : public ::testing::TestWithParam<float> {};

TEST_P(RouletteSpin, PhasesOverAWholeSpin) {
    const float fps = GetParam();
    // Gira follows one wheel, so the same spin is run once for each.
    for (int rueda : {0, 1}) {
        // The first wheel is the slower, so it stops first and runs down while the other finishes.
        const Fases f = Gira(fps, 800, 1199, rueda);
        // Time is a sum of float steps, so the ramp may end one frame early or late: about 240
        // frames at 60 a second, 120 at 30.
        EXPECT_NEAR(f.framesRampa, static_cast<int>(kRampa * fps), 1);
        EXPECT_EQ(f.primeraTrasRampa, (rueda == 0 ? 800 : 1199) - 10);
        // Steps of 10 from 800 land on -100 and from 1199 on -101. The lowest speed depends on the
        // last digit, hence a range.
        EXPECT_LE(f.minima, -100);
        EXPECT_GE(f.minima, -109);
        ASSERT_FALSE(f.tras11.empty());
        // Stops at 11: the stopped wheel's run-down by 1 a frame from 10, then rest.
        EXPECT_EQ(f.tras11.front(), 10);
        for (size_t i = 1; i < f.tras11.size(); ++i)
            EXPECT_EQ(f.tras11[i], std::max(0, f.tras11[i - 1] - 1)) << i;
        // The first wheel needs about 201 frames after the ramp (90 down, 111 up) and the second
        // about 242 (130 and 112). That leaves the first time to run down from 10 to 0, which
        // isn't asked of the second.
        if (rueda == 0) {
            EXPECT_EQ(f.tras11.back(), 0);
        }
    }
}

// Speeds change by the frame and the ramp by time, so two frame rates check that the phases hold
// at both.
INSTANTIATE_TEST_SUITE_P(FrameRates, RouletteSpin, ::testing::Values(60.0f, 30.0f));

TEST(RouletteSpinOutcome, RestsOnAWholeSectorAndKeepsTheRampAcrossSpins) {
    RouletteModel m;
    m.Tirada(1000, 900);
    while (m.Spinning())
        m.Avanza(1.0f / 60, false);
    const int aux = m.Aux();
    // About 240 frames of 2 steps each give some 480. The next spin goes on from that value, as
    // the last check shows.
    EXPECT_GT(aux, 400);
    EXPECT_GE(m.SectorPrimera(), 0);
    EXPECT_LT(m.SectorPrimera(), kSectores);
    m.Tirada(1000, 900);
    m.Avanza(1.0f / 60, false);
    EXPECT_EQ(m.Aux(), aux + 2);
}

TEST(RouletteSpinOutcome, BrakingWheelLetsATickEnd) {
    // While the second wheel brakes, a tick still sounding holds the next one back.
    RouletteModel m;
    m.SetAngulos(0, 15.5f + 0.1f);
    m.Tirada(800, 800);
    int conSonido = 0, sinSonido = 0;
    while (m.Spinning()) {
        // Read before the step, because it is the state at the start of the frame that decides.
        const bool frena = m.Segunda().frena;
        // Both calls start from the same state and differ only in whether a tick is still
        // sounding. The copy is dropped after the frame, so the spin itself follows `m`.
        RouletteModel copia = m;
        const int a = m.Avanza(1.0f / 60, true);
        const int b = copia.Avanza(1.0f / 60, false);
        if (frena) {
            conSonido += a != 0;
            sinSonido += b != 0;
        }
    }
    EXPECT_EQ(conSonido, 0);
    // Shows that pegs did pass during the braking, so the zero above comes from the sound and not
    // from a lack of pegs.
    EXPECT_GT(sinSonido, 0);
}
