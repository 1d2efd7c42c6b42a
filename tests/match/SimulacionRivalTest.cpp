// The rival: the model's climb towards the server's figure, the cap, the new-player rule, thefts and
// clock stops; and the screen's view of it, which counts up or down to each score the model gives.
#include <gtest/gtest.h>

#include <memory>

#include "EntornoPartida.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/SimulacionRival.h"
#include "match/modelo/Partida.h"
#include "modelo/PruebaDePartida.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace {

using partida::Configuracion;
using partida::Entrada;
using partida::Partida;
using partida::PruebaDePartida;
using partida::TipoEntrada;

// Fixes the seed, so a run can be repeated, and varies only the rival's target and the new-player
// flag; the other fields keep their defaults.
Configuracion ConRival(int objetivo, bool jugadorNuevo = false) {
    Configuracion c;
    c.semilla = 777;
    c.objetivoRival = objetivo;
    c.jugadorNuevo = jugadorNuevo;
    return c;
}

// 135 / 90 = 1.5 and 225 / 90 = 2.5 both give 2, while 45 / 90 = 0.5 gives 0. Rounding halves up
// would give 3 and 1 for the last two, so those cases tell the two rules apart.
TEST(RivalDelModelo, PointsPerSecondRoundHalvesToEven) {
    struct Caso {
        int objetivo;
        int esperado;
    };
    for (Caso c :
         {Caso{2700, 30}, Caso{0, 0}, Caso{135, 2}, Caso{225, 2}, Caso{45, 0}, Caso{3195, 36}, Caso{89, 1}})
        EXPECT_EQ(partida::PuntosRivalPorSegundo(c.objetivo, 90), c.esperado) << c.objetivo;
}

// 2700 over 90 seconds is 30 a second, so a step of 150 is five seconds' worth. The times checked
// lie half a second off a five-second mark, so no result hangs on the exact instant of a step.
TEST(RivalDelModelo, ATargetOf2700ClimbsBy150EveryFiveSecondsWithAThousandEveryTenthStepUpToTheCap) {
    Partida p(ConRival(2700));
    p.AvanzaHasta(3.5 + 4.5);  // the lead-in, then four and a half running seconds
    EXPECT_EQ(p.PuntosRival(), 0);
    p.AvanzaHasta(3.5 + 5.5);
    EXPECT_EQ(p.PuntosRival(), 150);
    p.AvanzaHasta(3.5 + 50.5);  // ten steps, then the thousand
    EXPECT_EQ(p.PuntosRival(), 2500);
    p.AvanzaHasta(3.5 + 55.5);
    EXPECT_EQ(p.PuntosRival(), 2650);
    p.AvanzaHasta(3.5 + 60.5);  // 2800 would pass the target: the step is not taken
    EXPECT_EQ(p.PuntosRival(), 2650);
    EXPECT_EQ(p.PuntosRivalMostrados(), 2650);
    // The refused step is not made up for later: the last 50 points of the target stay unreached.
    p.AvanzaHasta(3.5 + 89.5);
    EXPECT_EQ(p.PuntosRival(), 2650);
}

// A target of 0 adds nothing by itself, so the first match shows the theft alone moving the score,
// with no floor at zero for the rival.
TEST(RivalDelModelo, ATheftTakesTheScoreBelowZeroAndLaterStepsClimbFromThere) {
    Partida cero(ConRival(0));
    cero.AvanzaHasta(30);
    EXPECT_EQ(cero.PuntosRival(), 0);
    PruebaDePartida::SumaRival(cero, -100);
    EXPECT_EQ(cero.PuntosRival(), -100);

    Partida p(ConRival(2700));
    // Only half a running second has passed, so the theft takes from 0, before any step.
    p.AvanzaHasta(4);
    PruebaDePartida::SumaRival(p, -150);
    EXPECT_EQ(p.PuntosRival(), -150);
    p.AvanzaHasta(3.5 + 5.5);  // the first step of 150 brings it back to 0
    EXPECT_EQ(p.PuntosRival(), 0);
}

TEST(RivalDelModelo, InTheFirstMatchesTheRivalNeverGetsAboveThePlayer) {
    Partida p(ConRival(2700, true));
    PruebaDePartida::SumaPuntos(p, 100);
    p.AvanzaHasta(3.5 + 5.5);
    EXPECT_EQ(p.PuntosRival(), 25);  // 150 would pass 100: 75 below the player
    // The player now has 1000, so the next step is taken whole, from the lowered score: 25 + 150 =
    // 175.
    PruebaDePartida::SumaPuntos(p, 900);
    p.AvanzaHasta(3.5 + 10.5);
    EXPECT_EQ(p.PuntosRival(), 175);
}

TEST(RivalDelModelo, APauseFreezesTheRival) {
    Partida p(ConRival(2700));
    p.AvanzaHasta(3.5 + 3);
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::pausa)));
    // Twenty seconds go by in the pause; had they counted, four steps would have been taken by
    // now.
    p.AvanzaHasta(3.5 + 23);
    EXPECT_EQ(p.PuntosRival(), 0);
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::reanudar)));
    p.AvanzaHasta(3.5 + 25.25);  // 3 running seconds before the stop and 2 after make the first step
    EXPECT_EQ(p.PuntosRival(), 150);
}

// A power of two, which a double holds exactly, so adding up frames brings in no rounding.
constexpr double kDt = 1.0 / 64;

// Runs the screen's controller in a scene of two labels, with no match behind it: the tests hand
// it scores and step the frames themselves. The fixture owns the services, and Services::instance
// only points at them.
class RivalTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        entorno_partida::ReiniciaRuntime();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        // Marks the guided match as done, so that the rival's name comes from the match data; the
        // last test deletes this key to get the other case.
        pref::Tutorial1.Set(1);
    }
    void TearDown() override {
        entorno_partida::ReiniciaRuntime();
        services.reset();
    }

    // The match data is filled in before the scene loads, so it is there when the controller
    // starts. The label names must stay as they are, since the tests find them by path.
    SimulacionRival* Abre(int objetivo) {
        services->StateForTests().match.puntosRival = objetivo;
        services->StateForTests().match.rival = "Nora";
        lm::SceneManager::Get().Register("Rival", [](lm::Scene& s) {
            lm::Node* cab = lm::ui::Empty(s.Root(), "Cabecera", {}, {1080, 180});
            lm::ui::Label(cab, "puntosRivalTxt", {}, {200, 60}, "", 40, {});
            lm::ui::Label(cab, "nombreRival", {}, {200, 60}, "", 40, {});
            s.AddController<SimulacionRival>();
        });
        lm::SceneManager::Get().Load("Rival");
        Frames(1);
        return lm::SceneManager::Get().FindController<SimulacionRival>();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            lm::Engine::Get().Frame(kDt);
    }
    static std::string Mostrado() {
        return lm::SceneManager::Get().Active()->Find("Cabecera/puntosRivalTxt")->GetText();
    }

    std::unique_ptr<Services> services;
};

TEST_F(RivalTest, TheShownScoreCountsUpToTheModelsScoreAndDownAfterATheft) {
    SimulacionRival* r = Abre(2700);
    EXPECT_EQ(Mostrado(), "0");
    EXPECT_EQ(lm::SceneManager::Get().Active()->Find("Cabecera/nombreRival")->GetText(), "Nora");
    r->MuestraPuntosRival(150, 150);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 150);
    Frames(10);
    EXPECT_GT(r->PuntosMostrados(), 0);
    EXPECT_LT(r->PuntosMostrados(), 150);  // by 5 a frame
    // 150 by 5 a frame takes 30 frames; 10 + 25 leaves a few to spare, and the count must stop at
    // the score.
    Frames(25);
    EXPECT_EQ(Mostrado(), "150");
    r->MuestraPuntosRival(1150, 1000);  // a thousand counts by 20 a frame
    // 1000 / 20 is 50 frames, plus one to spare; at 5 a frame it would still be far off.
    Frames(51);
    EXPECT_EQ(Mostrado(), "1150");
    // The second argument is the change, negative for a theft: 150 down by 5 takes 30 frames,
    // again with one to spare.
    r->MuestraPuntosRival(1000, -150);
    Frames(31);
    EXPECT_EQ(Mostrado(), "1000");
    EXPECT_EQ(r->PuntosMostrados(), 1000);
}

TEST_F(RivalTest, TheGuidedFirstMatchHasItsOwnRival) {
    pref::Tutorial1.Delete();
    Abre(500);
    EXPECT_EQ(lm::SceneManager::Get().Active()->Find("Cabecera/nombreRival")->GetText(), "Bingo Vuzar");
}

}  // namespace
