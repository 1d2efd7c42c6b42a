// The simulated rival: its climb towards the server's figure, the cap, the new-player rule, thefts and
// clock stops; run on the real runtime with a time step that adds up exactly.
#include <gtest/gtest.h>

#include <memory>

#include "EntornoPartida.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/SimulacionRival.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Ui.h"

namespace {

constexpr double kDt = 1.0 / 64;  // 1 s and 3.5 s are whole numbers of frames

class RivalTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        pref::Tutorial1.Set(1);
        pref::primeras5.Set(6);  // past the new-player rule unless a test says otherwise
    }
    void TearDown() override {
        Reset();
        services.reset();
    }
    static void Reset() { entorno_partida::ReiniciaRuntime(); }

    SimulacionRival* Abre(int objetivo) {
        services->StateForTests().match.puntosRival = objetivo;
        services->StateForTests().match.rival = "Nora";
        lm::SceneManager::Get().Register("Rival", [this](lm::Scene& s) {
            lm::Node* cab = lm::ui::Empty(s.Root(), "Cabecera", {}, {1080, 180});
            lm::ui::Label(cab, "puntosRivalTxt", {}, {200, 60}, "", 40, {});
            lm::ui::Label(cab, "nombreRival", {}, {200, 60}, "", 40, {});
            auto* r = s.AddController<SimulacionRival>();
            r->relojParado = [this] { return parado; };
            r->puntosJugador = [this] { return jugador; };
            r->refrescaMarcador = [this] { ++refrescos; };
        });
        lm::SceneManager::Get().Load("Rival");
        Frame();
        return lm::SceneManager::Get().FindController<SimulacionRival>();
    }
    static void Frame() { lm::Engine::Get().Frame(kDt); }
    static void Segundos(double s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5); i < n; ++i)
            Frame();
    }
    static std::string Mostrado() {
        return lm::SceneManager::Get().Active()->Find("Cabecera/puntosRivalTxt")->GetText();
    }

    std::unique_ptr<Services> services;
    bool parado = false;
    int jugador = 100000;
    int refrescos = 0;
};

TEST_F(RivalTest, PointsPerSecondRoundHalvesToEven) {
    struct Caso {
        int objetivo;
        int esperado;
    };
    for (Caso c :
         {Caso{2700, 30}, Caso{0, 0}, Caso{135, 2}, Caso{225, 2}, Caso{45, 0}, Caso{3195, 36}, Caso{89, 1}})
        EXPECT_EQ(SimulacionRival::PuntosPorSegundo(c.objetivo, 90), c.esperado) << c.objetivo;
}

TEST_F(RivalTest, ATargetOf2700ClimbsBy150EveryFiveSecondsWithAThousandEveryTenthStepUpToTheCap) {
    SimulacionRival* r = Abre(2700);
    EXPECT_EQ(Mostrado(), "0");
    EXPECT_EQ(lm::SceneManager::Get().Active()->Find("Cabecera/nombreRival")->GetText(), "Nora");
    r->EmpiezaMarcador(90);
    Segundos(3.5 + 4.5);  // the lead-in, then four and a half running seconds
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 0);
    Segundos(1);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 150);
    EXPECT_EQ(Mostrado(), "150");  // counted up by 5 a frame: 30 frames
    EXPECT_GT(refrescos, 0);
    Segundos(45.5);  // 50 running seconds: ten steps, then the thousand (and time to count it up)
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 2500);
    EXPECT_EQ(Mostrado(), "2500");
    Segundos(5);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 2650);
    Segundos(5);  // 2800 would pass the target: the step is not taken, and the shown score is the one
                  // the result uses
    EXPECT_EQ(Mostrado(), "2650");
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 2650);
    EXPECT_EQ(r->PuntosMostrados(), 2650);
    Segundos(120);  // it keeps trying for as long as the screen lasts, never past the target
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 2650);
    EXPECT_EQ(Mostrado(), "2650");
}

TEST_F(RivalTest, ATargetOfZeroStaysAtZeroUntilATheftTakesItBelow) {
    SimulacionRival* r = Abre(0);
    r->EmpiezaMarcador(90);
    Segundos(30);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 0);
    r->SumaPuntosRival(-100);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), -100);
    Segundos(1);
    EXPECT_EQ(Mostrado(), "-100");  // a theft counts down to the new score
}

TEST_F(RivalTest, AnEarlyTheftShowsANegativeScoreThatLaterStepsClimbFrom) {
    SimulacionRival* r = Abre(2700);
    r->EmpiezaMarcador(90);
    Segundos(4);
    r->SumaPuntosRival(-150);
    Segundos(1);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), -150);
    EXPECT_EQ(Mostrado(), "-150");
    Segundos(5);  // the first step of 150 brings it back to 0
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 0);
}

TEST_F(RivalTest, InTheFirstMatchesTheRivalNeverGetsAboveThePlayer) {
    for (int primeras : {0, 5}) {
        SCOPED_TRACE(primeras);
        TearDown();
        SetUp();
        pref::primeras5.Set(primeras);
        jugador = 100;
        SimulacionRival* r = Abre(2700);
        r->EmpiezaMarcador(90);
        Segundos(3.5 + 5.5);
        EXPECT_EQ(r->GetPuntosAcumuladosRival(), 25);  // 150 would pass 100: 75 below the player
        EXPECT_EQ(Mostrado(), "25");
        jugador = 1000;
        Segundos(5);
        EXPECT_EQ(r->GetPuntosAcumuladosRival(), 175);
    }
}

TEST_F(RivalTest, AStoppedClockFreezesTheRival) {
    SimulacionRival* r = Abre(2700);
    r->EmpiezaMarcador(90);
    Segundos(3.5 + 3);
    parado = true;
    Segundos(20);
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 0);
    parado = false;
    Segundos(2.25);  // 3 running seconds before the stop and 2 after make the first step
    EXPECT_EQ(r->GetPuntosAcumuladosRival(), 150);
}

TEST_F(RivalTest, TheGuidedFirstMatchHasItsOwnRival) {
    pref::Tutorial1.Delete();
    Abre(500);
    EXPECT_EQ(lm::SceneManager::Get().Active()->Find("Cabecera/nombreRival")->GetText(), "Bingo Vuzar");
}

}  // namespace
