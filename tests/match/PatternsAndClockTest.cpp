// Patterns and claims, the match clock, pause and the end of the match.
#include "MatchFixture.h"
#include "match/Casilla.h"
#include "match/PauseManager.h"

namespace {

// What the end of a match reported: how many times the final screen was started and the last
// summary it was given. The count is what shows that a match ended once and not twice.
struct Fin {
    int veces = 0;
    ResumenPartida ultimo;
};

// Gives an extension that hooks the start of the final screen when the match is set up. Both
// lambdas keep a reference to `fin`, so it must live as long as the match can still end.
ExtensionPantallaPartida Observa(Fin& fin) {
    return [&fin](lm::Scene&, GameManager& gm) {
        gm.hooks.finalScreenInit = [&fin](const ResumenPartida& r) {
            ++fin.veces;
            fin.ultimo = r;
        };
    };
}

}  // namespace

TEST_F(MatchTest, ClaimsPayEachCompletePatternOnce) {
    struct Caso {
        const char* nombre;
        std::vector<std::pair<int, int>> celdas;  // (column, index in column array)
        int bingos;
        int puntos;
        int multibingos;
    };
    // The diagonals case also completes the corners, hence three bingos. The four corners and the
    // centre are shared, giving five multibingos: 3000 + 500, and the check below adds 5 * 50 for
    // a total of 3750. The first case has a single shared corner, so it stays at 2100.
    const std::vector<Caso> casos = {
        {"line 1 and column B share a corner",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},
         2,
         2100,
         1},
        {"line 3 needs four cells", {{0, 2}, {1, 2}, {3, 2}, {4, 2}}, 1, 1000, 0},
        {"column N needs four cells", {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, 1, 1000, 0},
        {"both diagonals: the centre joins the second",
         {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {0, 4}, {1, 3}, {3, 1}, {4, 0}},
         3,
         3000 + 100 + 4 * 100,
         5},
        {"corners alone", {{0, 0}, {0, 4}, {4, 0}, {4, 4}}, 1, 1000, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TearDown();
        SetUp();
        GameManager* gm = AbreYEmpieza({});
        // MarcaCeldas takes an initializer list, which cannot be made from the case's vector, so
        // the cells go in one by one.
        for (auto [col, i] : c.celdas)
            MarcaCeldas(*gm, {{col, i}});
        gm->Reclama();
        EXPECT_EQ(gm->LineasDePuntos().bingosTotales, c.bingos);
        EXPECT_EQ(gm->LineasDePuntos().bingosTotalesPuntos, c.bingos * 1000);
        EXPECT_EQ(gm->LineasDePuntos().multibingosTotales, c.multibingos);
        EXPECT_EQ(gm->GetPuntos(), c.puntos + (gm->LineasDePuntos().multibingosTotales > 1
                                                   ? 50 * gm->LineasDePuntos().multibingosTotales
                                                   : 0));
        // The same patterns are never paid again.
        int antes = gm->GetPuntos();
        // A claim made within a second of the last one would be held back. After 1.1 s it is
        // applied at once, finds only patterns already paid and costs 25.
        Segundos(1.1f);
        gm->Reclama();
        EXPECT_EQ(gm->LineasDePuntos().bingosTotales, c.bingos);
        EXPECT_EQ(gm->GetPuntos(), antes - 25);  // now an empty claim
    }
}

TEST_F(MatchTest, DoublePointsDoublesTheScoreNotTheBingoCounter) {
    GameManager* gm = AbreYEmpieza({});
    // Only the first of the two multipliers is switched on. The corners then give 2000 in the
    // score, while the bingo line of the summary keeps the plain 1000.
    partida::PruebaDePartida::Multiplicadores(*gm->Modelo(), true, false);
    MarcaCeldas(*gm, {{0, 0}, {0, 4}, {4, 0}, {4, 4}});
    gm->Reclama();
    EXPECT_EQ(gm->GetPuntos(), 2000);
    EXPECT_EQ(gm->LineasDePuntos().bingosTotalesPuntos, 1000);
}

TEST_F(MatchTest, SilentCheckTurnsTheButtonGoldAndAClaimWithinItsSecondIsAppliedWhenTheSecondEnds) {
    GameManager* gm = AbreYEmpieza({});
    MarcaCeldas(*gm, {{0, 0}, {0, 4}, {4, 0}, {4, 4}});
    CompruebaEnSilencio(*gm);
    EXPECT_TRUE(gm->bingoButtonGold->ActiveSelf());
    EXPECT_EQ(gm->LineasDePuntos().bingosTotales, 0);
    gm->Reclama();  // within 1 s: kept, not yet applied
    // If this press were kept as a claim of its own, it would find the corners already paid and
    // cost a penalty. The last wait of the test gives such a penalty time to appear.
    gm->Reclama();  // a second press within the block is the same claim
    EXPECT_EQ(gm->LineasDePuntos().bingosTotales, 0);
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
    Segundos(1.05f);
    EXPECT_EQ(gm->LineasDePuntos().bingosTotales, 1);
    EXPECT_FALSE(gm->bingoButtonGold->ActiveSelf());
    Segundos(1.05f);
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
}

TEST_F(MatchTest, AClaimWithinTheBlockIsDroppedWhenTheClockStopsBeforeItEnds) {
    GameManager* gm = AbreYEmpieza({});
    MarcaCeldas(*gm, {{0, 0}, {0, 4}, {4, 0}, {4, 4}});
    CompruebaEnSilencio(*gm);
    gm->Reclama();
    gm->PausePulsado();
    // Longer than the block, but with the clock stopped. The held claim must neither pay the
    // corners nor turn into a penalty.
    Segundos(1.05f);
    EXPECT_EQ(gm->LineasDePuntos().bingosTotales, 0);
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
}

TEST_F(MatchTest, ClaimsAreRefusedWhileStoppedAndEmptyClaimsCostAPenalty) {
    GameManager* gm = AbreYEmpieza({});
    gm->PausePulsado();
    gm->Reclama();
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
    gm->ReanudarJuego();
    // Gives the score something to lose: 100 less the 25 of the empty claim leaves 75. The claim
    // made during the pause has to leave no trace in either count.
    SumaPuntos(*gm, 100);
    gm->Reclama();
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 1);
    EXPECT_EQ(gm->LineasDePuntos().penalizacionesPuntos, -25);
    EXPECT_EQ(gm->GetPuntos(), 75);
}

TEST_F(MatchTest, TheThirteenthPatternEndsTheMatchOnceThreeAndAHalfSecondsLater) {
    Fin fin;
    GameManager* gm = AbreYEmpieza({}, Observa(fin));
    // Twelve bingos are put straight into the model, without cells, so that the corners are the
    // thirteenth.
    partida::PruebaDePartida::Bingos(*gm->Modelo(), 12);
    MarcaCeldas(*gm, {{0, 0}, {0, 4}, {4, 0}, {4, 4}});
    gm->Reclama();
    EXPECT_EQ(gm->LineasDePuntos().bingosTotales, 13);
    Segundos(1.1f);
    // With the two corners of column B already daubed, these three cells complete it, so the
    // second claim is a valid one. It comes 1.1 s after the first: if it started the wait again,
    // the end would come at 4.6 s instead of 3.5 s.
    MarcaCeldas(*gm, {{0, 1}, {0, 2}, {0, 3}});
    gm->Reclama();  // a further claim while the end is pending
    // Brings the time since the thirteenth bingo to 3.1 s, still short of 3.5 s; the next half
    // second takes it to 3.6 s.
    Segundos(2.0f);
    EXPECT_FALSE(gm->gameEnded);
    Segundos(0.5f);
    EXPECT_TRUE(gm->gameEnded);
    EXPECT_EQ(fin.veces, 1);
    // Long enough for the match clock to run out as well, which must not end the match again.
    Segundos(90);
    EXPECT_EQ(fin.veces, 1);
    EXPECT_FALSE(fin.ultimo.partidaQuitada);
}

TEST_F(MatchTest, ClockTexts) {
    EXPECT_EQ(GameManager::TextoReloj(90), "1:30");
    // Fractions are cut, not rounded, so 59.99 never reads as a full minute, and a time below zero
    // reads as zero.
    EXPECT_EQ(GameManager::TextoReloj(59.99f), "0:59");
    EXPECT_EQ(GameManager::TextoReloj(9.5f), "0:09");
    EXPECT_EQ(GameManager::TextoReloj(-0.3f), "0:00");
    Fin fin;
    GameManager* gm = Abre({}, Observa(fin));
    EXPECT_EQ(gm->tiempoText->GetText(), "1:30");
    // Abre stops before the lead-in, so its 3.5 s are added here. The clock has then run 30.5 s
    // and about 59.5 s remain, shown as 0:59.
    Segundos(3.5f + 30.5f);
    EXPECT_EQ(gm->tiempoText->GetText(), "0:59");
    // Takes the clock just below zero. Balls stop and no more time can be added, but the match
    // itself ends only about three seconds later.
    Segundos(59.6f);
    EXPECT_EQ(gm->tiempoText->GetText(), "0:00");
    EXPECT_TRUE(gm->paraBolas);
    EXPECT_FALSE(gm->Modelo()->AdmiteTiempo());
    Segundos(3.1f);
    EXPECT_TRUE(gm->gameEnded);
    EXPECT_EQ(fin.veces, 1);
    EXPECT_EQ(gm->tiempoText->GetText(), "0:00");
}

TEST_F(MatchTest, AddedTimeReArmsTheWarnings) {
    GameManager* gm = AbreYEmpieza({});
    // +10 s at 0:02: 0:12, the final banners go back and the 3-2-1 is given again.
    Segundos(90 - 2.5f);
    EXPECT_TRUE(gm->avisoTiempo3Segundos);
    EXPECT_TRUE(gm->avisoTiempo10Segundos);
    Dispara(*gm, TipoBooster::boosterTiempo);
    Frame();
    Frame();
    EXPECT_EQ(gm->tiempoText->GetText(), "0:12");
    EXPECT_FALSE(gm->avisoTiempo3Segundos);
    EXPECT_FALSE(gm->avisoTiempo10Segundos);
    // From about 12.4 s this goes to about 9.9 s, under the ten-second mark, and the seven seconds
    // after it to about 2.9 s, under the three-second one.
    Segundos(2.5f);
    EXPECT_TRUE(gm->avisoTiempo10Segundos);
    Segundos(7.0f);
    EXPECT_TRUE(gm->avisoTiempo3Segundos);
}

TEST_F(MatchTest, AddedTimeAboveThirtySecondsClearsTheThirtySecondWarning) {
    GameManager* gm = AbreYEmpieza({});
    // About 25.4 s remain, so the thirty-second warning is on. With the booster there are about
    // 35.4 s: the flag clears and the text goes back to black. A further 5.6 s brings it under
    // thirty again.
    Segundos(90 - 25.5f);
    EXPECT_TRUE(gm->avisoDeTiempo);
    Dispara(*gm, TipoBooster::boosterTiempo);
    Frame();
    Frame();
    EXPECT_EQ(gm->tiempoText->GetText(), "0:35");
    EXPECT_FALSE(gm->avisoDeTiempo);
    EXPECT_EQ(gm->tiempoText->Text().color, lm::Color(0, 0, 0, 1));
    Segundos(5.6f);
    EXPECT_TRUE(gm->avisoDeTiempo);
}

TEST_F(MatchTest, TimeAddedWhileStoppedIsOnTheClockAtOnce) {
    GameManager* gm = AbreYEmpieza({});
    Segundos(10);
    gm->PausePulsado();
    float antes = gm->SegundosRestantes();
    Dispara(*gm, TipoBooster::boosterTiempo);
    Frame();
    // The clock is stopped, so the frame takes nothing away and the difference is exactly the ten
    // seconds of the booster.
    EXPECT_FLOAT_EQ(gm->SegundosRestantes(), antes + 10);
}

TEST_F(MatchTest, InTheLastTwentyEightSecondsPauseOffersTheEndPanelAndTheClockRuns) {
    GameManager* gm = AbreYEmpieza({});
    gm->PausePulsado();
    EXPECT_TRUE(gm->tiempoParado);
    EXPECT_TRUE(gm->pauseManager->Visible() || Nodo("pauseManager")->ActiveSelf());
    gm->ReanudarJuego();
    EXPECT_FALSE(gm->tiempoParado);
    // About 27.4 s remain, just under the limit of 28. From there the same pause button opens the
    // panel for ending the match and leaves the clock running, unlike the first pause above.
    Segundos(90 - 27.5f);
    EXPECT_TRUE(gm->Modelo()->OfreceSoloElFin());
    gm->PausePulsado();
    EXPECT_FALSE(gm->tiempoParado);
    EXPECT_TRUE(gm->panelTerminarJuego->ActiveSelf());
    float antes = gm->SegundosRestantes();
    Segundos(1);
    EXPECT_LT(gm->SegundosRestantes(), antes);
}

TEST_F(MatchTest, QuittingLeavesTheRivalScoreAndTheMissionsAlone) {
    struct Caso {
        bool quita;
        int puntosRival;
        int partidas;
    };
    for (Caso c : {Caso{true, 2000, 0}, Caso{false, 500, 1}}) {
        TearDown();
        SetUp();
        Fin fin;
        GameManager* gm = AbreYEmpieza({}, Observa(fin));
        // The model's rival has 500 points and the services' state 2000, so the final value tells
        // which one was kept. A normal end writes the model's 500 over the state and counts a
        // played match for the mission; quitting does neither. The user's 300 points reach the
        // summary both ways.
        partida::PruebaDePartida::Rival(*gm->Modelo(), 500);
        services->StateForTests().match.puntosRival = 2000;
        SumaPuntos(*gm, 300);
        if (c.quita)
            gm->FuerzaFinPartida();
        else
            gm->FinPartida();
        EXPECT_EQ(fin.veces, 1);
        EXPECT_EQ(fin.ultimo.partidaQuitada, c.quita);
        EXPECT_EQ(fin.ultimo.puntosAcumulados, 300);
        EXPECT_EQ(services->Match().puntosRival, c.puntosRival);
        EXPECT_EQ(pref::misionPartidasJugadasDiarias.Get(), c.partidas);
        EXPECT_TRUE(Nodo("finalScreen")->ActiveSelf());
        // The clock no longer ends the match a second time.
        Segundos(95);
        EXPECT_EQ(fin.veces, 1);
    }
}

TEST_F(MatchTest, TheLeadIndicatorFollowsTheRival) {
    GameManager* gm = AbreYEmpieza({});
    partida::PruebaDePartida::Rival(*gm->Modelo(), 100);
    SumaPuntos(*gm, 150);
    EXPECT_EQ(gm->infoUsuario->GetText(), "ganando");
    EXPECT_EQ(gm->infoRival->GetText(), "perdiendo");
    // This changes only the model, so the labels have to be refreshed by hand. At 150 to 150 the
    // user is shown as losing, since only a higher score counts as leading.
    partida::PruebaDePartida::Rival(*gm->Modelo(), 150);
    gm->MarcaGanandoPerdiendo();
    EXPECT_EQ(gm->infoUsuario->GetText(), "perdiendo");  // a tie is not a lead
}
