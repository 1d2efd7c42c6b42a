// Casino states, hand placement and first-view presentations for the screen's island and the progress.
#include <gtest/gtest.h>

#include <string>

#include "progression/EstadoIsla.h"

namespace {

// One letter per casino: O open and tappable, L dimmed with its lock, F dimmed under fog, D dimmed.
std::string Casinos(const EstadoIsla& e) {
    // The string gets one letter per casino in list order, so a position in it is also a casino's
    // index. The unlock order test relies on that.
    std::string s;
    for (const auto& c : e.casinos) {
        // Each letter stands for a full combination of flags. Mixed ones, such as open with a lock
        // or dimmed with both lock and fog, fall through to '?', which no expected string
        // contains.
        if (c.abierto && c.interactivo && !c.candado && !c.niebla)
            s += 'O';
        else if (!c.abierto && !c.interactivo && c.candado && !c.niebla)
            s += 'L';
        else if (!c.abierto && !c.interactivo && !c.candado && c.niebla)
            s += 'F';
        else if (!c.abierto && !c.interactivo && !c.candado)
            s += 'D';
        else
            s += '?';
    }
    return s;
}

// One island seen at one progress value. The marker and the two turns are compared just when mano
// is true, so in the other rows they are filler.
struct Caso {
    int isla, u;
    const char* casinos;
    bool nubes;
    bool mano;
    int marcador;
    float giroY, giroZ;
};

// u counts casinos over all islands, five to an island: u / 5 + 1 is the current island P and u %
// 5 the open casinos K on it. So u = 7 is island 2 with two open, and u = 15 gives P = 4, which
// leaves islands 1 to 3 all complete.
TEST(EstadoIsla, CasinoStatesAndHandByIslandAndProgress) {
    const Caso casos[] = {
        {2, 0, "FFFFF", true, false, -1, 0, 0},  // before the first match: islands ahead all locked
        {3, 0, "FFFFF", true, false, -1, 0, 0},
        {1, 1, "OLFFF", true, true, -1, 0, 0},  // K = 1 keeps the laid-out hand
        {1, 2, "OOLFF", true, true, 1, 0, 0},
        {1, 3, "OOOLD", false, true, 2, 180, 0},  // fog and clouds gone from K = 3
        {1, 4, "OOOOL", false, true, 3, 0, 0},
        {1, 5, "OOOOO", false, true, 4, 180, -30},  // island complete
        {2, 5, "LFFFF", true, false, -1, 0, 0},     // island reached, none open
        {3, 5, "FFFFF", true, false, -1, 0, 0},
        {2, 7, "OOLFF", true, true, 1, 0, 0},
        {3, 14, "OOOOL", false, true, 3, 0, 0},
        {3, 15, "OOOOO", false, true, 4, 180, -30},
        {1, 15, "OOOOO", false, true, 4, 180, -30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("island " + std::to_string(c.isla) + " u " + std::to_string(c.u));
        EstadoIsla e = EstadoIsla::Calcula(c.isla, c.u, false, true);
        EXPECT_EQ(Casinos(e), c.casinos);
        EXPECT_EQ(e.nubes, c.nubes);
        EXPECT_EQ(e.manoVisible, c.mano);
        if (c.mano) {
            EXPECT_EQ(e.marcador, c.marcador);
            EXPECT_EQ(e.giroY, c.giroY);
            EXPECT_EQ(e.giroZ, c.giroZ);
        }
    }
}

// Recomputes the expected state from the arithmetic for all 48 pairs of island and progress, so a
// change in the rule shows up even where the table above has no row.
TEST(EstadoIsla, EveryIslandAndProgressFollowsTheUnlockOrder) {
    for (int isla = 1; isla <= 3; ++isla)
        for (int u = 0; u <= 15; ++u) {
            SCOPED_TRACE("island " + std::to_string(isla) + " u " + std::to_string(u));
            EstadoIsla e = EstadoIsla::Calcula(isla, u, false, false);
            // Island 1 with no progress reports that nothing is to be changed, so its casino flags
            // are not looked at.
            if (u == 0 && isla == 1) {
                EXPECT_TRUE(e.sinCambios);
                continue;
            }
            const int p = u / 5 + 1, k = u % 5;
            // An island behind the current one has all five open, the current one has k, and one
            // ahead has none. With u = 12, p is 3 and k is 2, so the islands have 5, 5 and 2.
            const int abiertos = isla < p ? 5 : isla == p ? k : 0;
            const std::string s = Casinos(e);
            EXPECT_EQ(s.substr(0, abiertos), std::string(abiertos, 'O'));
            EXPECT_EQ(s.find('O', abiertos), std::string::npos);
            // k stays between 0 and 4, so the current island has a next casino to lock. At u = 15,
            // p is 4 and no island shows a lock.
            const bool conCandado = isla == p;
            EXPECT_EQ(s.find('L') != std::string::npos, conCandado);
            if (conCandado) {
                // Indexes start at 0, so the first casino after the k open ones is at k.
                EXPECT_EQ(s.find('L'), static_cast<size_t>(k));
            }
            EXPECT_EQ(s.find('?'), std::string::npos);
        }
}

// The third argument turns on the guided focus. Without it the table above puts the marker at 2
// for u = 3, turned by 180, and at 3 for u = 4. With it both go to casino 0, unturned.
TEST(EstadoIsla, GuidedFocusPointsLaterStepsAtTheFirstCasino) {
    for (int u : {3, 4}) {
        EstadoIsla e = EstadoIsla::Calcula(1, u, true, true);
        EXPECT_TRUE(e.manoVisible);
        EXPECT_EQ(e.marcador, 0);
        EXPECT_EQ(e.giroY, 0);
    }
    // u = 7 is past island 1, which is complete. The hand is still moved to the first casino but
    // stays hidden.
    EstadoIsla completa = EstadoIsla::Calcula(1, 7, true, true);
    EXPECT_TRUE(completa.manoMovida);
    EXPECT_FALSE(completa.manoVisible);
    EXPECT_EQ(completa.marcador, 0);
    EXPECT_EQ(EstadoIsla::Calcula(1, 2, true, true).marcador, 1);  // K = 2 is not redirected
}

// In the rows that greet, the plain view takes its position from K, or 5 on a complete island: u =
// 12 on island 3 gives 2. The animated view keeps 1 and 2 and gives 0 for the later progress
// listed. The casino value is K on island 3 and 0 on island 1.
TEST(EstadoIsla, FirstViewPresentations) {
    struct Vista {
        int isla, u;
        bool animada;
        bool mira;
        int posicion, casino;
        bool mandaIsla;
    };
    const Vista vistas[] = {
        {1, 1, true, true, 1, 0, true},    {1, 2, true, true, 2, 0, false},
        {1, 3, true, true, 0, 0, false},   {1, 5, true, true, 0, 0, false},
        {1, 3, false, true, 3, 0, false},  {1, 5, false, true, 5, 0, false},
        {3, 12, false, true, 2, 2, false}, {3, 14, false, true, 4, 4, false},
        {3, 15, false, true, 5, 0, false},  // P = 4: no "Casino" value
        {2, 5, false, false, 0, 0, false},  // island reached with none open: nothing to greet
        {3, 3, false, false, 0, 0, false},
    };
    for (const Vista& v : vistas) {
        SCOPED_TRACE("island " + std::to_string(v.isla) + " u " + std::to_string(v.u) +
                     (v.animada ? " 3D" : ""));
        EstadoIsla e = EstadoIsla::Calcula(v.isla, v.u, false, v.animada);
        EXPECT_EQ(e.miraPrimeraVez, v.mira);
        EXPECT_EQ(e.posicionPrimeraVez, v.posicion);
        EXPECT_EQ(e.parametroCasino, v.casino);
        EXPECT_EQ(e.mandaIslaPrimeraVez, v.mandaIsla);
    }
}

}  // namespace
