// Ball calling and daub scoring on a running match screen.
#include "MatchFixture.h"
#include "match/Casilla.h"

// The full time grows by one second with each card: 2 s for one, 3 s for two, 4 s for three. Each
// case opens its own match and checks both the value stored in the ball and the moment the next
// ball is really called.
TEST_F(MatchTest, FullTimeOfABallByCards) {
    struct Caso {
        int cartones;
        float tiempo;
    };
    for (Caso c : {Caso{1, 2}, Caso{2, 3}, Caso{3, 4}}) {
        SCOPED_TRACE(testing::Message() << c.cartones << " cards");
        // GoogleTest runs SetUp and TearDown once around the whole test body, so the loop reruns
        // them by hand. Without that, the second case would open its match on top of the first
        // one's screens and preferences.
        TearDown();
        SetUp();
        GameManager* gm = Abre({.cartones = c.cartones});
        Segundos(3.6f);
        Bola* b = BolaActual(*gm);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->tiempoCompleto, c.tiempo);
        // One ball follows the other after the lead-in second plus the full time (the first came at 3.5 s).
        size_t llamadas = gm->numerosUsadosBolas.size();
        // With one card the first ball comes at 3.5 s and the next is due 3 s later, at 6.5 s.
        // This wait runs from 3.6 s to 6.4 s, just before it, and the following 0.3 s reaches 6.7
        // s, just after it.
        Segundos(1.0f + c.tiempo - 0.2f);
        EXPECT_EQ(gm->numerosUsadosBolas.size(), llamadas);
        Segundos(0.3f);
        EXPECT_EQ(gm->numerosUsadosBolas.size(), llamadas + 1);
    }
}

TEST_F(MatchTest, ABallDueDuringAPauseComesOnTheFirstRunningFrame) {
    GameManager* gm = AbreYEmpieza({});
    ASSERT_EQ(gm->numerosUsadosBolas.size(), 1u);
    // The ten seconds that follow are over three times the 3 s between balls on one card, so a
    // call that ignored the pause would show in the count.
    gm->PausePulsado();
    Segundos(10);
    EXPECT_EQ(gm->numerosUsadosBolas.size(), 1u);
    float reloj = gm->Modelo()->Reloj();
    Segundos(10);
    EXPECT_FLOAT_EQ(gm->Modelo()->Reloj(), reloj);  // the clock does not move either
    gm->ReanudarJuego();
    Frame();
    EXPECT_EQ(gm->numerosUsadosBolas.size(), 1u);  // the ball's own countdown runs out first
    // Just over the 2 s that a one-card ball counts down.
    Segundos(2.1f);
    EXPECT_EQ(gm->numerosUsadosBolas.size(), 2u);
}

// The first ball normally comes at 3.5 s. The pause begins at 1 s and lasts past that moment, so
// the ball falls due while nothing may be called.
TEST_F(MatchTest, TheFirstBallDueDuringAPauseComesWhenTheClockRunsAgain) {
    GameManager* gm = Abre({});
    Segundos(1.0f);
    gm->PausePulsado();
    Segundos(5.0f);
    // The match counts as started under the pause, yet the list of called numbers stays empty.
    EXPECT_TRUE(gm->Modelo()->Empezada());
    EXPECT_TRUE(gm->numerosUsadosBolas.empty());
    gm->ReanudarJuego();
    // One frame is enough: the opening delay ran out during the pause and does not begin again.
    Frame();
    EXPECT_EQ(gm->numerosUsadosBolas.size(), 1u);
}

TEST_F(MatchTest, NumbersCalledByTheGoldenBallAreSkippedLater) {
    GameManager* gm = AbreYEmpieza({});
    // numeroActual already points past the ball on show, so this is the number due next and
    // despues is the one behind it.
    int siguiente = gm->listadoDeNumeros[gm->numeroActual];
    int despues = gm->listadoDeNumeros[gm->numeroActual + 1];
    gm->IntroducirNumeroUsado({Bola::LetraDe(siguiente), siguiente});
    Segundos(3.0f);
    // The three are the ball on show, the number entered by hand and despues. The draw passes over
    // siguiente instead of calling it twice or losing a turn on it.
    ASSERT_EQ(gm->numerosUsadosBolas.size(), 3u);
    EXPECT_EQ(gm->numerosUsadosBolas.back().numero, despues);
    EXPECT_EQ(std::count(gm->numerosUsadosBolas.begin(), gm->numerosUsadosBolas.end(),
                         ParNumero{Bola::LetraDe(siguiente), siguiente}),
              1);
}

TEST_F(MatchTest, CallingStopsAfterAllSeventyFiveAndTheClockRunsOn) {
    GameManager* gm = AbreYEmpieza({});
    for (int n : gm->listadoDeNumeros)
        gm->IntroducirNumeroUsado({Bola::LetraDe(n), n});
    // As long as the one-card interval, so the next draw comes up and finds no number left.
    Segundos(3.0f);
    EXPECT_TRUE(gm->paraBolas);
    float reloj = gm->SegundosRestantes();
    Segundos(1.0f);
    // SegundosRestantes counts down, so a smaller value means the clock still runs. Running out of
    // balls stops the calls but does not end the match.
    EXPECT_LT(gm->SegundosRestantes(), reloj);
    EXPECT_FALSE(gm->gameEnded);
}

TEST_F(MatchTest, DuringDoubleSpeedEveryPoolBallReportsTwoSeconds) {
    GameManager* gm = AbreYEmpieza({.cartones = 3});
    // With three cards a ball follows every 5 s, so by now several have been called and their
    // remaining times differ.
    Segundos(12);
    gm->dobleVelocidadBolas = true;
    for (auto& b : gm->bolas)
        EXPECT_FLOAT_EQ(b->GetRestTime(), 2.0f);
    gm->dobleVelocidadBolas = false;
    // The flag overrides only what GetRestTime reports. Once it is off the balls report their own
    // times again, and at least one of them is not 2 s.
    bool alguna = false;
    for (auto& b : gm->bolas)
        alguna = alguna || b->GetRestTime() != 2.0f;
    EXPECT_TRUE(alguna);
}

// A correct daub is worth 100 points plus a speed bonus that shrinks with the ball's time: 50 in
// the lead-in, 37 with 0.4 s left, nothing long after. The summary lines keep the two parts apart,
// so 137 is booked as 100 and 37.
TEST_F(MatchTest, DaubPointsByTimeLeft) {
    struct Caso {
        const char* cuando;
        float espera;  // after the ball was called
        int puntos;
        const char* mensaje;
        bool tachada;
    };
    // One card: lead-in 1 s, then 2 s of countdown.
    for (Caso c : {Caso{"lead-in", 0.5f, 150, "marcaPerfecta", false},
                   Caso{"0.4 s left", 2.6f, 137, "buenaMarca", false},
                   Caso{"long ago", 8.0f, 100, "buenaMarca", true}}) {
        SCOPED_TRACE(c.cuando);
        TearDown();
        SetUp();
        GameManager* gm = AbreYEmpieza({});
        Casilla* celda = nullptr;
        Bola* b = BolaEnCarton(*gm, celda);
        ASSERT_NE(b, nullptr);
        // Kept from before the wait, because after 8 s later balls have been called and the
        // current ball is no longer the one whose cell is tapped.
        Bola& llamada = *b;
        Segundos(c.espera);
        celda->PulsaCasilla();
        EXPECT_EQ(gm->GetPuntos(), c.puntos);
        EXPECT_TRUE(celda->yaPulsada);
        EXPECT_EQ(gm->LineasDePuntos().marcasCorrectas, 1);
        EXPECT_EQ(gm->LineasDePuntos().marcasCorrectasPuntos, 100);
        EXPECT_EQ(gm->LineasDePuntos().bonificacionesVelocidad, c.puntos > 100 ? 1 : 0);
        EXPECT_EQ(gm->LineasDePuntos().bonificacionesVelocidadPuntos, c.puntos == 150   ? 50
                                                                      : c.puntos == 137 ? 37
                                                                                        : 0);
        EXPECT_EQ(gm->mensajesMarcas->GetText(), c.mensaje);
        EXPECT_EQ(llamada.bolaTachada, c.tachada);
        // Energy follows the same steps as the points: 150 gives 0.5, 137 gives 0.375 and 100
        // gives 0.25.
        EXPECT_FLOAT_EQ(gm->Modelo()->Energia(), c.puntos == 150 ? 0.5f : c.puntos == 137 ? 0.375f : 0.25f);
        // A second tap on the same cell changes nothing.
        celda->PulsaCasilla();
        EXPECT_EQ(gm->GetPuntos(), c.puntos);
    }
}

TEST_F(MatchTest, WrongDaubCostsTwentyFiveButTheScoreStaysAtZeroOrAbove) {
    GameManager* gm = AbreYEmpieza({});
    // Starting from 10 makes the floor visible: 10 - 25 would be -15, and the score must read 0.
    SumaPuntos(*gm, 10);
    Casilla* celda = nullptr;
    // The cell must hold a number not called yet, and a star is left out because it starts out
    // daubed.
    for (Casilla* c : gm->casillasO)
        if (!gm->NumeroUsado(c->Par()) && !c->casillaEstrella) celda = c;
    ASSERT_NE(celda, nullptr);
    celda->PulsaCasilla();
    EXPECT_EQ(gm->GetPuntos(), 0);
    Segundos(0.5f);
    EXPECT_EQ(gm->puntosAcumuladosTxt->GetText(), "0");
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 1);
    // The summary books the full 25, although only 10 points could be taken from the score.
    EXPECT_EQ(gm->LineasDePuntos().penalizacionesPuntos, -25);
    EXPECT_FALSE(celda->yaPulsada);
    EXPECT_EQ(gm->mensajesMarcas->GetText(), "ups");
}

// A multiplier applies to the points of one daub: 150 becomes 300 doubled and 450 tripled. Only
// the extra from doubling is booked in bonificacionesDobles, so the tripled case leaves it at 0.
// Either multiplier also changes the message to marcaExpress, while a penalty keeps its own.
TEST_F(MatchTest, MessagesAndMultipliers) {
    struct Caso {
        bool doble, triple;
        int p, score;
        const char* mensaje;
        int bonificacion;
    };
    for (Caso c :
         {Caso{false, false, 150, 150, "marcaPerfecta", 0}, Caso{true, false, 150, 300, "marcaExpress", 150},
          Caso{false, true, 150, 450, "marcaExpress", 0}, Caso{false, false, 137, 137, "buenaMarca", 0},
          Caso{true, false, 100, 200, "marcaExpress", 100}, Caso{false, false, 60, 60, "", 0},
          Caso{true, false, -25, 0, "ups", 0}}) {
        SCOPED_TRACE(c.p);
        TearDown();
        SetUp();
        GameManager* gm = AbreYEmpieza({});
        // Cleared first, so that the 60-point case proves that such a score writes no message at
        // all.
        gm->mensajesMarcas->SetText("");
        partida::PruebaDePartida::Multiplicadores(*gm->Modelo(), c.doble, c.triple);
        SumaPuntos(*gm, c.p);
        EXPECT_EQ(gm->GetPuntos(), c.score);
        EXPECT_EQ(gm->LineasDePuntos().bonificacionesDobles, c.bonificacion);
        EXPECT_EQ(gm->mensajesMarcas->GetText(), c.mensaje);
    }
}

TEST_F(MatchTest, EnergyRulesAndDoubleExperience) {
    GameManager* gm = AbreYEmpieza({});
    const partida::Partida& p = *gm->Modelo();
    using partida::PruebaDePartida;
    PruebaDePartida::SumaExp(p, -0.25);  // never below zero
    EXPECT_FLOAT_EQ(p.Energia(), 0);
    PruebaDePartida::SumaExp(p, 0.5);
    PruebaDePartida::SumaExp(p, 0.375);
    EXPECT_FLOAT_EQ(p.Energia(), 0.875f);
    // The first step takes 0.875 to 1.375, which empties the bar to 0 and not to 0.375. The second
    // then leaves 0.5, and the filled bar has given at least one gift.
    for (int i = 0; i < 2; ++i)
        PruebaDePartida::SumaExp(p, 0.5);  // 1.375: full, the excess is dropped
    EXPECT_FLOAT_EQ(p.Energia(), 0.5f);
    EXPECT_GE(PruebaDePartida::Regalos(p), 1);
    // The bar shows the model's energy.
    gm->Update();
    // The bar moves to its new value over time, so it is read after a second and with a tolerance.
    Segundos(1.1f);
    EXPECT_NEAR(Nodo("barra/barraAmarilla")->image->fillAmount, 0.5f, 0.01f);
}

TEST_F(MatchTest, ChestAndCoinCellsGivePrizesOnce) {
    // One game played gives each card one star, one chest and one coin. With none played there
    // would be no cell to find.
    GameManager* gm = AbreYEmpieza({.gamesPlayed = 1});
    Casilla* cofre = nullptr;
    Casilla* coin = nullptr;
    for (int col = 0; col < 5; ++col)
        for (Casilla* c : gm->Columna(1, col)) {
            if (c->TieneCofre()) cofre = c;
            if (c->TieneCoin()) coin = c;
        }
    ASSERT_NE(cofre, nullptr);
    ASSERT_NE(coin, nullptr);
    int coins = services->Wallet().userCoins;
    // The number has to be called first, as tapping an uncalled one is a penalty.
    Canta(*gm, coin->Par());
    coin->PulsaCasilla();
    EXPECT_EQ(services->Wallet().userCoins, coins);  // shown as won; the server's reply credits it
    EXPECT_EQ(gm->mensajesMarcas->GetText(), "coinConseguida");
    Segundos(1.1f);
    // Taken after the coin's prize, so that the comparison below sees only what the chest changed.
    int puntos = services->Match().tusPuntos, gemas = services->Wallet().usergems,
        regalos = partida::PruebaDePartida::Regalos(*gm->Modelo());
    Canta(*gm, cofre->Par());
    cofre->PulsaCasilla();
    // The chest's prize varies, so any of its outcomes will do: points, a gem, a gift or one of
    // the three boosts made free.
    bool premio = services->Match().tusPuntos > puntos || gm->mensajesMarcas->GetText() == "gemaConseguida" ||
                  partida::PruebaDePartida::Regalos(*gm->Modelo()) > regalos || gm->boost1->isFree ||
                  gm->boost2->isFree || gm->boost3->isFree;
    EXPECT_TRUE(premio);
    EXPECT_EQ(services->Wallet().usergems, gemas);
    Segundos(1.0f);
    // The chest leaves its cell a moment after the tap, hence the wait before this check.
    EXPECT_FALSE(cofre->TieneCofre());
}
