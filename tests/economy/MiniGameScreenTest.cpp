// The bingo mini-game screen on the real runtime with virtual time: opened from the island at no cost,
// what it shows, taps through hit-testing (many in one frame, during panels), the two boosters' panels,
// the way back to the island, and a bot playing all five rounds with the trace of each round's set-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../progression/ProgressionFixture.h"
#include "backend/ScreenNames.h"
#include "economy/EconomyScreens.h"
#include "economy/MiniGameBot.h"
#include "economy/MiniGameManager.h"
#include "match/BolaDeOroManager.h"
#include "platform/Trace.h"

namespace {

using minijuego::Fase;

class MiniGameScreen : public ProgressionTest {
protected:
    // The base set-up has to run first, since the dictionary entries are added to the translator
    // through its pointer. The tests compare screen texts with these words.
    void SetUp() override {
        ProgressionTest::SetUp();
        auto& d = *I18NDictionary::dicTranslator;
        d["puntuacionMinima"] = "Minimum score";
        d["rondaSuperada"] = "Round passed!";
        d["jugadoresEliminados"] = "Players knocked out!";
    }
    // Opening the screen already starts a game; Reinicia then starts it over with a known seed, so
    // round 1 is set up twice. Returns null when the active scene has no such controller, and then
    // does not reseed.
    MiniGameManager* OpenGame(int32_t semilla = 17) {
        RegisterEconomyScreens();
        Open(screens::kBingoMiniGame.str());
        auto* juego = lm::SceneManager::Get().Active()->GetController<MiniGameManager>();
        if (juego) juego->Reinicia(semilla);
        return juego;
    }
    // Goes through hit-testing, so it is false both when the node is missing and when the tap
    // cannot reach it, for instance under a panel's shade.
    static bool TapNode(const std::string& path) {
        lm::Node* n = Node(path);
        return n && lm::Input::TapNode(*n);
    }
    // Rolls the ball of box `caja` now (it must still be to come) and returns the box's node path.
    static std::string Roll(MiniGameManager* juego, int caja) {
        // The cast gets past the const view that Modelo gives, so a test can roll a chosen ball
        // instead of waiting for chance. The frame after it lets the screen catch up with the
        // model.
        const_cast<minijuego::MiniGameModel&>(juego->Modelo())
            .RuedaNumero(juego->Modelo().Cajas()[caja].numero);
        Frame();
        return "carton/caja" + std::to_string(caja);
    }
};

TEST_F(MiniGameScreen, TheIslandsButtonOpensItAtNoCost) {
    RegisterEconomyScreens();
    Open(screens::kIsla2.str());
    const int coins = services->Wallet().userCoins;
    const size_t requests = http->sent.size();
    // The island menu's second row fans out; its mini-game item opens the game.
    ASSERT_TRUE(TapNode("HomeIsland/barraInferior/segundoMenuButton"));
    // Gives the second row time to fan out before its item is tapped.
    Seconds(1);
    ASSERT_TRUE(TapNode("HomeIsland/barraInferior/SecondMenu/2"));
    Frame();
    Frame();
    EXPECT_EQ(Active(), "BingoMiniGame");
    EXPECT_EQ(services->Wallet().userCoins, coins);
    // The wallet alone would not show a charge sent to the server, so the number of recorded
    // requests must stay the same too.
    EXPECT_EQ(http->sent.size(), requests);
}

TEST_F(MiniGameScreen, OpensOnRoundOneWithItsTargetClockAndCard) {
    MiniGameManager* juego = OpenGame();
    ASSERT_NE(juego, nullptr);
    Frame();
    EXPECT_EQ(Node("cabecera/roundText")->GetText(), "1/5");
    EXPECT_EQ(Node("marcador/minScoreText")->GetText(), "250");
    EXPECT_EQ(Node("bocadillo/birdRoundText/birdScoreText")->GetText(), "250");
    EXPECT_EQ(Node("bocadillo/birdText")->GetText(), "Minimum score");
    EXPECT_EQ(Node("reloj/roundTimer")->GetText(), "30s!");
    EXPECT_EQ(Node("marcador/scoreText")->GetText(), "0");
    for (int i = 0; i < minijuego::kCasillas; ++i)
        EXPECT_EQ(Node("carton/caja" + std::to_string(i) + "/numeroBlanco")->GetText(),
                  std::to_string(juego->Modelo().Cajas()[i].numero));
    EXPECT_TRUE(Shown("noBingoButton"));
    EXPECT_FALSE(Shown("bingoButton"));
    EXPECT_TRUE(Shown("boosterBar"));
    EXPECT_FALSE(Shown("booster1"));
    EXPECT_FALSE(Shown("booster2"));
    Seconds(2);
    EXPECT_EQ(Node("reloj/roundTimer")->GetText(), "28s!");
    EXPECT_FALSE(Node("ballContainer")->Children().empty()) << "balls roll";
}

TEST_F(MiniGameScreen, ManyTapsOnOneBoxInOneFrameScoreOnce) {
    MiniGameManager* juego = OpenGame();
    const std::string caja = Roll(juego, 0);
    // No frame runs between the five taps, so the screen has no chance to disable the box. The
    // model itself must refuse the repeats.
    for (int i = 0; i < 5; ++i)
        TapNode(caja);
    Frame();
    EXPECT_EQ(juego->Modelo().currentPoints, minijuego::kFastScore);
    EXPECT_EQ(Node("marcador/scoreText")->GetText(), std::to_string(minijuego::kFastScore));
    EXPECT_TRUE(Node(caja + "/casillaMarcada")->ActiveSelf());
    EXPECT_FALSE(Tappable(caja));
}

TEST_F(MiniGameScreen, TheScorePanelsButtonsTakeOneRoundForwardHoweverOftenTapped) {
    MiniGameManager* juego = OpenGame();
    auto& m = const_cast<minijuego::MiniGameModel&>(juego->Modelo());
    // A full card, the bingo, and the clock run out: round passed.
    for (int i = 0; i < minijuego::kCasillas; ++i) {
        // Each ball is rolled just before its box is daubed, so every tap is quick. That is why
        // the total below is the full card at kFastScore plus a single bingo bonus.
        m.RuedaNumero(m.Cajas()[i].numero);
        juego->CheckBox(i);
    }
    Frame();
    EXPECT_TRUE(Shown("bingoButton"));
    for (int i = 0; i < 3; ++i)
        TapNode("bingoButton");
    EXPECT_EQ(m.currentPoints, minijuego::kCasillas * minijuego::kFastScore + minijuego::kBingoScore);
    Frame();
    EXPECT_FALSE(Shown("bingoButton"));
    // Slightly longer than the first round's 30 seconds, so the clock has surely run out.
    Seconds(31);
    ASSERT_EQ(m.fase, Fase::RondaSuperada);
    const int puntos = m.currentPoints;
    Seconds(minijuego::kEsperaRondaSuperada + minijuego::kEsperaPuntuaciones + 0.1f);
    ASSERT_TRUE(Shown("scorePanel"));
    EXPECT_EQ(Node("scorePanel/panel/puntos")->GetText(), std::to_string(puntos));
    // The card lies under the panel's shade: a tap there reaches no box.
    EXPECT_FALSE(TapNode("carton/caja0"));
    // The first tap starts the change of round and the rest must be ignored; otherwise the round
    // number checked further down would be more than 2.
    for (int i = 0; i < 4; ++i)
        TapNode("scorePanel/panel/continuar");
    Frame();
    EXPECT_EQ(m.fase, Fase::SiguienteRonda);
    EXPECT_EQ(Node("scorePanel/panel/mensaje")->GetText(), "Players knocked out!");
    EXPECT_FALSE(Tappable("scorePanel/panel/continuar"));
    Seconds(minijuego::kEsperaEliminados + minijuego::kEsperaProximaRonda + 0.1f);
    EXPECT_EQ(m.roundNumber, 2);
    EXPECT_FALSE(Shown("scorePanel"));
    EXPECT_EQ(Node("cabecera/roundText")->GetText(), "2/5");
    EXPECT_EQ(Node("marcador/minScoreText")->GetText(), "350");
    EXPECT_TRUE(Shown("crowd/crowd1"));
    EXPECT_FALSE(Shown("crowd/crowd0"));
    EXPECT_FALSE(Node("carton/caja0/casillaMarcada")->ActiveSelf());
    EXPECT_TRUE(Tappable("carton/caja0"));
}

TEST_F(MiniGameScreen, FreeDaubShowsItsCountdownAndTheGoldenBallOffersOnlyUndaubedBoxes) {
    MiniGameManager* juego = OpenGame();
    auto& m = const_cast<minijuego::MiniGameModel&>(juego->Modelo());
    // Two quick taps add 0.5 each and fill the booster bar, which brings up both boosters.
    TapNode(Roll(juego, 0));
    TapNode(Roll(juego, 1));
    Frame();
    ASSERT_TRUE(Shown("booster1"));
    EXPECT_FALSE(Shown("boosterBar"));

    ASSERT_TRUE(TapNode("booster1"));
    Frame();
    EXPECT_TRUE(Shown("marcaLibre"));
    EXPECT_EQ(Node("marcaLibre/reloj/marcaLibreText")->GetText(), "10");
    Seconds(2);
    EXPECT_EQ(Node("marcaLibre/reloj/marcaLibreText")->GetText(), "8");
    EXPECT_FALSE(Tappable("booster2")) << "one booster at a time";
    // The panel lets the tap through to the card.
    ASSERT_TRUE(TapNode("carton/caja5"));
    Frame();
    EXPECT_FALSE(Shown("marcaLibre"));
    EXPECT_TRUE(m.Cajas()[5].marcaLibre);
    EXPECT_FALSE(Tappable("booster1")) << "used this round";
    EXPECT_TRUE(Shown("booster1"));

    ASSERT_TRUE(TapNode("booster2"));
    Frame();
    auto* oro = lm::SceneManager::Get().Active()->GetController<BolaDeOroManager>();
    ASSERT_TRUE(oro->bolaDeOroactiva);
    // Boxes 0, 1 and 5 are daubed by now, two by taps and one by the free daub, so three fewer
    // than the whole card are on offer.
    EXPECT_EQ(oro->casillasLibres.size(), static_cast<size_t>(minijuego::kCasillas - 3));
    for (Casilla* c : oro->casillasLibres)
        EXPECT_FALSE(m.Cajas()[c->indice].marcada);
    const float reloj = m.timer;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(m.timer, reloj) << "the clock waits for the choice";
    ASSERT_TRUE(TapNode("BolaDeOro/holder/bola1"));
    const int elegido = oro->numeroSeleccionado;
    int caja = -1;
    // The golden ball offers numbers, not boxes, so the chosen number is looked up on the card to
    // find which box to tap.
    for (int i = 0; i < minijuego::kCasillas; ++i)
        if (m.Cajas()[i].numero == elegido) caja = i;
    ASSERT_GE(caja, 0);
    EXPECT_TRUE(std::find(m.numberList.begin(), m.numberList.end(), elegido) == m.numberList.end());
    Seconds(1);
    ASSERT_TRUE(TapNode("carton/caja" + std::to_string(caja)));
    EXPECT_TRUE(m.Cajas()[caja].marcada);
    EXPECT_FALSE(oro->bolaDeOroactiva);
    EXPECT_FALSE(m.timeStopped);
    // Four daubs at the quick score: two ordinary taps, the free daub and the golden ball's pick.
    EXPECT_EQ(m.currentPoints, 4 * minijuego::kFastScore);
}

TEST_F(MiniGameScreen, EachPanelLeadsBackToTheIsland) {
    // The phase is set by hand to bring up each panel without playing to it. The empty name stands
    // for no panel at all, where the way back is the close button of the running game.
    for (const char* panel : {"losingPanel", "winningPanel", "scorePanel", ""}) {
        MiniGameManager* juego = OpenGame();
        auto& m = const_cast<minijuego::MiniGameModel&>(juego->Modelo());
        if (std::string(panel) == "winningPanel") m.fase = Fase::Ganado;
        if (std::string(panel) == "losingPanel") m.fase = Fase::Perdido;
        if (std::string(panel) == "scorePanel") m.fase = Fase::PanelPuntuacion;
        Frame();
        const std::string boton = *panel ? std::string(panel) + "/panel/volverIsla" : "cerrar";
        ASSERT_TRUE(TapNode(boton)) << boton;
        // A second tap before the next frame must not upset the change of scene, so its result is
        // not checked.
        TapNode(boton);
        Frame();
        Frame();
        EXPECT_EQ(Active(), "Isla1_3D") << boton;
    }
}

TEST_F(MiniGameScreen, PlayingAgainFromTheLosingPanelStartsRoundOneAfresh) {
    MiniGameManager* juego = OpenGame();
    // No box is tapped, so the score is below the target when the 30 seconds run out and the
    // losing panel appears.
    Seconds(31);
    ASSERT_TRUE(Shown("losingPanel"));
    EXPECT_EQ(Node("losingPanel/panel/mensaje")->GetText(), "Minimum score: 250");
    ASSERT_TRUE(TapNode("losingPanel/panel/jugarOtraVez"));
    Frame();
    EXPECT_FALSE(Shown("losingPanel"));
    EXPECT_EQ(juego->Modelo().fase, Fase::Jugando);
    EXPECT_EQ(Node("reloj/roundTimer")->GetText(), "30s!");
}

TEST_F(MiniGameScreen, ABotPlaysAllFiveRoundsAndTheTraceShowsEachRoundsSetUp) {
    std::vector<nlohmann::json> eventos;
    // Keeps only the mini-game's events; an event without an "ev" field reads as empty and is
    // skipped. The sink is set before the game opens, so the first round's set-up is recorded too.
    lm::Trace::SetSink([&](const nlohmann::json& e) {
        if (e.value("ev", "") == "minigame") eventos.push_back(e);
    });
    MiniGameManager* juego = OpenGame(23);
    MiniGameBot::Instala({.reaccion = 0.8f});
    // The frame limit is a stop for a bot that gets stuck: 30 × 400 frames of a thirtieth of a
    // second are 400 seconds of virtual time.
    for (int i = 0;
         i < 30 * 400 && juego->Modelo().fase != Fase::Ganado && juego->Modelo().fase != Fase::Perdido; ++i)
        Frame(1.0 / 30);
    // The sink writes into a local vector by reference, so it is removed before that vector goes
    // out of scope.
    lm::Trace::ClearSink();
    EXPECT_EQ(juego->Modelo().fase, Fase::Ganado);
    EXPECT_TRUE(Shown("winningPanel"));
    std::vector<int> rondas;
    for (const auto& e : eventos) {
        if (e["event"] != "round") continue;
        const int r = e["round"];
        rondas.push_back(r);
        const auto& ronda = minijuego::RondaDe(r);
        EXPECT_EQ(e["target"], ronda.maxPoints);
        EXPECT_EQ(e["balls"], ronda.roundBalls);
        EXPECT_EQ(e["card"].size(), static_cast<size_t>(minijuego::kCasillas));
        // Each number on the card must be among the round's balls, or the card could never be
        // completed.
        for (int n : e["card"])
            EXPECT_NE(std::find(e["numbers"].begin(), e["numbers"].end(), n), e["numbers"].end());
    }
    // The reseeded game opens round 1 again before the bot's five.
    ASSERT_GE(rondas.size(), 5u);
    // Only the last five entries are compared, because opening and then reseeding the game records
    // extra set-ups of round 1 before them.
    EXPECT_EQ(std::vector<int>(rondas.end() - 5, rondas.end()), (std::vector<int>{1, 2, 3, 4, 5}));
    int taps = 0, finales = 0;
    for (const auto& e : eventos) {
        taps += e["event"] == "tap";
        finales += e["event"] == "end";
    }
    EXPECT_GT(taps, 5 * minijuego::kCasillas / 2);
    // A round reports its end only when played out, so the round replaced by the reseeding adds
    // none and the count is exactly five.
    EXPECT_EQ(finales, 5);
}

}  // namespace
