// The results screens: win, loss and draw, the milestone popup deferring the pressed action, play again
// landing on the card choice, and the classic screen picked by the setting.
#include "ProgressionFixture.h"
#include "platform/Scene.h"
#include "progression/IslaManager3D.h"
#include "progression/ResultadosManager.h"
#include "progression/ResultadosNewManager.h"

namespace {

class ResultadosTest : public ProgressionTest {
protected:
    ResultadosNewManager* Abre(int tus, int rival) {
        services->StateForTests().match.tusPuntos = tus;
        services->StateForTests().match.puntosRival = rival;
        services->StateForTests().match.coinsQueGanas = 220;
        services->StateForTests().match.copasQueGanas = 20;
        Open("ResultadosNew");
        return lm::SceneManager::Get().FindController<ResultadosNewManager>();
    }
};

TEST_F(ResultadosTest, WinLossAndDraw) {
    struct Caso {
        int tus, rival;
        bool ganar, perder, cabecera;
    };
    const Caso casos[] = {
        {500, 300, true, false, false}, {300, 500, false, true, false}, {400, 400, false, false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.tus) + " vs " + std::to_string(c.rival));
        Abre(c.tus, c.rival);
        EXPECT_EQ(Shown("GanarObject"), c.ganar);
        EXPECT_EQ(Shown("PerderObject"), c.perder);
        EXPECT_EQ(Shown("ResultadosObject"), c.cabecera);
        EXPECT_EQ(Shown("confetti"), c.ganar);
        EXPECT_EQ(Node("marcador/tusPuntos")->GetText(), std::to_string(c.tus));
        EXPECT_EQ(Node("marcador/rivalPuntos")->GetText(), std::to_string(c.rival));
    }
    Abre(500, 300);
    EXPECT_EQ(Node("GanarObject/panel/coinsGanadas")->GetText(), "220 coins");
    EXPECT_EQ(Node("GanarObject/panel/copasGanadas")->GetText(), "20 trophies");
    Abre(400, 400);
    EXPECT_EQ(Node("ResultadosObject/resultado")->GetText(), "Draw");
    EXPECT_FALSE(Shown("ResultadosObject/gatito"));

    // A rescued loss arrives with the rival below the player: shown as a win.
    Abre(40, -35);
    EXPECT_TRUE(Shown("GanarObject"));
}

TEST_F(ResultadosTest, LosePanelContinuesIntoTheLostHeader) {
    ResultadosNewManager* r = Abre(100, 900);
    r->AbreHasPerdido();
    EXPECT_FALSE(Shown("PerderObject"));
    EXPECT_TRUE(Shown("ResultadosObject"));
    EXPECT_EQ(Node("ResultadosObject/resultado")->GetText(), "LOST");
}

TEST_F(ResultadosTest, PendingMilestoneOpensThePopupAndItsButtonRunsThePressedAction) {
    SetCasinos(3);
    services->StateForTests().match.milestoneType = 2;
    services->StateForTests().match.milestoneReward = 15;
    ResultadosNewManager* r = Abre(500, 300);
    r->BotonPrincipal("GoToIsle");
    Frame();
    EXPECT_EQ(Active(), "ResultadosNew");
    EXPECT_TRUE(Shown("milestonePopup"));
    EXPECT_EQ(Node("milestonePopup/panel/slot1/cantidad")->GetText(), "15 gems");
    EXPECT_EQ(Node("milestonePopup/panel/slot2/cantidad")->GetText(), "15 gems");

    r->BotonPrincipal("SomethingElse");  // binds nothing: the button keeps the island
    r->ConfirmarMilestone();
    Frame();
    EXPECT_EQ(Active(), "Isla1_3D");

    // A kind without an icon still defers the action.
    services->StateForTests().match.milestoneType = 7;
    r = Abre(500, 300);
    r->BotonPrincipal("SeeRanking");
    EXPECT_TRUE(Shown("milestonePopup"));
    EXPECT_TRUE(Tappable("botones/nuevaPartidaButton"));
}

TEST_F(ResultadosTest, PlayAgainRequestsAMatchAndTheReplyLandsOnTheCardChoice) {
    ResultadosNewManager* r = Abre(500, 300);
    r->BotonPrincipal("PlayAgain");
    EXPECT_EQ(http->Count("/match"), 1);
    for (const char* b : {"botones/nuevaPartidaButton", "botones/rankingButton", "botones/cerrarButton"})
        EXPECT_FALSE(Tappable(b));
    services->GetMatchCB(lm::Json{{"user", "Rival"}, {"points", 4200}, {"seed", 77}});
    Frame();
    EXPECT_EQ(Active(), "Modalidad");
}

TEST_F(ResultadosTest, ClassicScreenBySetting) {
    services->StateForTests().match.tusPuntos = 100;
    services->StateForTests().match.puntosRival = 300;
    services->StateForTests().remote.lostActive = true;
    Open("ResultadosNew", {}, true);
    ResultadosManager* r = lm::SceneManager::Get().FindController<ResultadosManager>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Shown("bandaPerder"));
    EXPECT_FALSE(Shown("bandaGanar"));
    EXPECT_FALSE(Shown("botones/nuevaPartidaButton"));
    EXPECT_TRUE(Shown("botones/botonFreeCoins"));
    Seconds(1.5f);
    EXPECT_NEAR(r->perroPerder->scale.x, 0.5f, 0.05f);  // grows over 1 s after 1 s

    services->StateForTests().match.tusPuntos = 400;
    Open("Resultados");
    r = lm::SceneManager::Get().FindController<ResultadosManager>();
    EXPECT_TRUE(Shown("bandaGanar"));
    Seconds(5);
    EXPECT_NEAR(r->rellenoBoton->image->fillAmount, 0.5f, 0.02f);  // the 10 s play-again fill
}

}  // namespace

namespace {
// The score reply can land after the results screen opened: its balances reach the currency bar.
TEST_F(ResultadosTest, ScoreReplyRefreshesTheCurrencyBar) {
    services->StateForTests().wallet.userCoins = 1500;
    Abre(500, 300);
    EXPECT_EQ(Node("barra/coinsUsuarioPill/coinsUsuario")->GetText(), "1500");
    services->SendScoreCB(lm::Json::parse(
        R"({"user":{"coins":1800,"gems":31,"boosters":[],"booster_uses":4},"milestone":{}})"));
    EXPECT_EQ(Node("barra/coinsUsuarioPill/coinsUsuario")->GetText(), "1800");
    EXPECT_EQ(Node("barra/gemasUsuarioPill/gemasUsuario")->GetText(), "31");
    EXPECT_EQ(Node("barra/usosBoosterPill/usosBooster")->GetText(), "4");
}
}  // namespace

namespace {
// A refused score is shown as not counted, with no prize, whether the refusal came before the screen
// opened or after; a counted one shows neither the notice nor a missing prize.
TEST_F(ResultadosTest, ARefusedScoreIsShownAsNotCountedWithoutItsPrize) {
    const char* premios[] = {"GanarObject/panel/premioLabel", "GanarObject/panel/moneda",
                             "GanarObject/panel/coinsGanadas", "GanarObject/panel/copa",
                             "GanarObject/panel/copasGanadas"};
    (*I18NDictionary::dicTranslator)["puntuacionNoContada"] = "Not counted";
    services->StateForTests().match.puntuacionRechazada = 0;
    Abre(500, 300);
    EXPECT_FALSE(Shown("puntuacionNoContada"));
    EXPECT_FALSE(Shown("GanarObject/panel/puntuacionNoContada"));
    for (const char* p : premios)
        EXPECT_TRUE(Shown(p)) << p;

    services->StateForTests().match.puntuacionRechazada = 403;  // the refusal lands while the screen shows
    lm::SceneManager::Get().FindController<ResultadosNewManager>()->ScoreRefused();
    EXPECT_TRUE(Shown("puntuacionNoContada"));
    EXPECT_TRUE(Shown("GanarObject/panel/puntuacionNoContada"));
    EXPECT_EQ(Node("GanarObject/panel/puntuacionNoContada")->GetText(), "Not counted");
    for (const char* p : premios)
        EXPECT_FALSE(Shown(p)) << p;

    Abre(100, 900);  // refused before the screen opened, on a loss
    EXPECT_TRUE(Shown("PerderObject/panel/puntuacionNoContada"));
    EXPECT_FALSE(Shown("PerderObject/panel/animo"));
}
}  // namespace
