// Further rules: gifts, the free-daub countdown, the first-bingo page, the video in the use window,
// golden-ball candidates on three cards, taps while stopped or after the end, and the seasonal cells.
#include <set>

#include "MatchFixture.h"
#include "economy/EventosTemporales.h"
#include "match/UsosBoosterComunes.h"
#include "platform/Input.h"

// The lambda runs as an extension while the screen is being set up and hangs a hook on the match,
// so each sum taken from the rival lands in `robos`. It holds `robos` by reference, so the vector
// has to be declared before the match opens and must outlive every gift.
TEST_F(MatchTest, GiftsTakeFiftyToOneFiftyFromTheRivalOrDoubleTheBallSpeed) {
    std::vector<int> robos;
    GameManager* gm = AbreYEmpieza({}, [&robos](lm::Scene&, GameManager& g) {
        g.hooks.sumaPuntosRival = [&robos](int p) { robos.push_back(p); };
    });
    bool doble = false;
    // No virtual time passes in this loop: each round puts one gift in the model and calls
    // Update() by hand to carry it to the screen. Sixty rounds are enough for both kinds of gift
    // to turn up, and `doble` remembers whether the fast balls were ever seen.
    for (int i = 0; i < 60; ++i) {
        partida::PruebaDePartida::RegaloGratis(*gm->Modelo());
        gm->Update();
        doble = doble || gm->dobleVelocidadBolas;
    }
    ASSERT_FALSE(robos.empty());
    for (int p : robos)
        EXPECT_TRUE(p == -50 || p == -100 || p == -150) << p;
    EXPECT_TRUE(doble);
    // Measured from the last gift, just over ten seconds must be enough, so many gifts in a row
    // may not add up to a longer fast spell.
    Segundos(10.1f);
    EXPECT_FALSE(gm->dobleVelocidadBolas);
}

// `marcaLibreVista = false` makes Abre delete `mostrarGato`, and whether that key exists decides
// how the countdown ends. The first expiry writes the key and leaves the free daub on until a cell
// is tapped; the second finds the key there and ends by itself.
TEST_F(MatchTest, FreeDaubCountdownWaitsForATapTheFirstTimeItRunsOut) {
    GameManager* gm = AbreYEmpieza({.casino = 6, .marcaLibreVista = false});
    Dispara(*gm, TipoBooster::marcaLibre);
    Segundos(10.2f);
    EXPECT_TRUE(gm->MarcaLibreActiva());  // first time: the free daub stays on
    EXPECT_TRUE(pref::mostrarGato.Exists());
    // The awaited tap is given straight to the cell, without hit testing, and must end the free
    // daub at once.
    Casilla* c = gm->casillasB[0];
    c->PulsaCasilla();
    EXPECT_FALSE(gm->MarcaLibreActiva());
    Dispara(*gm, TipoBooster::marcaLibre);
    Segundos(10.2f);
    EXPECT_FALSE(gm->MarcaLibreActiva());  // afterwards it ends at zero
    EXPECT_FALSE(gm->tiempoParado);
}

TEST_F(MatchTest, TheFirstBingoPageOnlyInCasinoOneOnceAndNotAfterItWasRead) {
    struct Caso {
        int casino;
        int tutorial3;
        bool pagina;
    };
    // The page needs both conditions: casino 1 and no `Tutorial3` mark. The second and third cases
    // each break just one of them. TearDown and SetUp run by hand so that no case inherits the
    // preferences or the scene of the one before.
    for (Caso c : {Caso{1, 0, true}, Caso{2, 0, false}, Caso{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "casino " << c.casino << " Tutorial3 " << c.tutorial3);
        TearDown();
        SetUp();
        GameManager* gm = AbreYEmpieza({.casino = c.casino});
        pref::primerBingo.Set(0);
        if (c.tutorial3)
            pref::Tutorial3.Set(1);
        else
            pref::Tutorial3.Delete();
        // Indices 0 and 4 of columns 0 and 4 are the four corners, which make exactly one pattern.
        // The silent check finds it without paying it, and that discovery is what brings up the
        // page.
        MarcaCeldas(*gm, {{0, 0}, {0, 4}, {4, 0}, {4, 4}});
        CompruebaEnSilencio(*gm);
        Segundos(0.35f);
        // The counter goes from 0 to 1 in all three cases, page or not. Only the page itself, and
        // the time scale of 0 that freezes the game behind it, depend on the case.
        EXPECT_EQ(pref::primerBingo.Get(), 1);
        EXPECT_EQ(Nodo("TutorialGroup/tutorial3")->ActiveSelf(), c.pagina);
        EXPECT_EQ(lm::Time::TimeScale(), c.pagina ? 0.0f : 1.0f);
        if (c.pagina) {
            Nodo("TutorialGroup/tutorial3/siguiente")->button->onClick();  // the page's claim
            // The model pays it when the check's block ends; the page on the first bingo follows.
            Segundos(0.7f);
            // 0.35 s and 0.7 s come to 1.05 s, just over the one-second block left by the silent
            // check. One bingo and no penalty show that the page's button made a single valid
            // claim.
            EXPECT_EQ(gm->LineasDePuntos().bingosTotales, 1);
            EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
            Segundos(1.3f);
            EXPECT_TRUE(Nodo("TutorialGroup/firstBingo")->ActiveSelf());
            EXPECT_EQ(pref::primerBingo.Get(), 2);
            gm->TutorialSiguiente();
        }
        // Once only.
        CompruebaEnSilencio(*gm);
        // The counter has already left 0, so another check must not bring the page back, even in
        // the cases where it was never shown.
        Segundos(1.5f);
        EXPECT_FALSE(Nodo("TutorialGroup/tutorial3")->ActiveSelf());
    }
}

// The window reads the number of uses from the services' state: with 0 it opens on the panel
// without boosters, and the video's callback reads it again. That is why the test changes the
// state between VerVideo() and VerVideoCB(), in the server's place. The video is counted as soon
// as it is asked for, before the callback.
TEST_F(MatchTest, AWatchedVideoGrantsUsesAndTwentySeconds) {
    services->StateForTests().boosters.usosBooster = 0;
    GameManager* gm = AbreYEmpieza({.casino = 6});
    UsosBoosterComunes* v = gm->usosBoosterComunes;
    PonCaja(*gm, 1, 3);
    gm->BotonBoost(1);
    ASSERT_TRUE(v->sinBoosters->ActiveSelf());
    v->VerVideo();
    EXPECT_EQ(pref::videoBoosterVistos.Get(), 1);
    services->StateForTests().boosters.usosBooster = 2;  // what the server grants
    v->VerVideoCB();
    EXPECT_TRUE(v->tiradaNormal->ActiveSelf());
    EXPECT_TRUE(v->yaTienesBoosters->ActiveSelf());
    EXPECT_EQ(v->tiradasDisponibles->GetText(), "2");
    EXPECT_EQ(v->tiempo->GetText(), "20s");
    // 19.5 s is still inside the twenty seconds and 20.2 s is past them. Running out closes the
    // window and leaves the match clock going.
    Segundos(19.5f);
    EXPECT_TRUE(v->Visible());
    Segundos(0.7f);
    EXPECT_FALSE(v->Visible());
    EXPECT_FALSE(gm->tiempoParado);
}

TEST_F(MatchTest, WithThreeCardsEachNumberIsLookedUpOnOneCardOnly) {
    GameManager* gm = AbreYEmpieza({.cartones = 3, .casino = 6});
    Dispara(*gm, TipoBooster::bolaDeOro);
    BolaDeOroManager* oro = gm->bolaDeOroManager;
    std::set<std::pair<int, int>> pares;
    std::set<int> cartones;
    for (Casilla* c : {oro->uno, oro->dos, oro->tres, oro->cuatro}) {
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->yaPulsada);
        // insert() reports false for a pair already in the set, so this fails if two of the four
        // golden-ball cells share column and number, even on different cards.
        EXPECT_TRUE(pares.insert({c->columna, c->numero}).second);
        cartones.insert(c->carton);
    }
    EXPECT_GT(cartones.size(), 1u);
    // Fewer candidates than the free cells of all three cards together, as a free number on another
    // card may be missed.
    size_t libres = 0;
    // Cards count from 1 and columns from 0. Each undaubed cell adds one, so a number free on two
    // cards counts twice here. The strict comparison below relies on the fixture's fixed seed
    // dealing such cards.
    for (int k = 1; k <= 3; ++k)
        for (int col = 0; col < 5; ++col)
            for (Casilla* c : gm->Columna(k, col))
                libres += !c->yaPulsada;
    EXPECT_LT(static_cast<size_t>(gm->Modelo()->CandidatosBolaDeOro()), libres);
}

TEST_F(MatchTest, TapsWhilePausedOrAfterTheEndChangeNothing) {
    GameManager* gm = AbreYEmpieza({});
    gm->PausePulsado();
    // Read after the pause, so the later comparison can ask for the same value after a whole
    // second of frames.
    float reloj = gm->SegundosRestantes();
    for (int col = 0; col < 5; ++col)
        for (Casilla* c : gm->Columna(1, col))
            lm::Input::TapNode(*c->nodo);
    lm::Input::TapNode(*gm->bingoButton);
    Segundos(1);
    EXPECT_FLOAT_EQ(gm->SegundosRestantes(), reloj);
    EXPECT_EQ(gm->GetPuntos(), 0);  // the pause menu takes the taps
    gm->ReanudarJuego();
    gm->FuerzaFinPartida();
    // These calls go straight to the cells and the match, past hit testing, so the match itself
    // has to refuse them once it has ended. An accepted claim without a pattern would show up as a
    // penalty.
    for (int col = 0; col < 5; ++col)
        for (Casilla* c : gm->Columna(1, col))
            c->PulsaCasilla();
    gm->Reclama();
    gm->BotonBoost(1);
    gm->DispararBooster(TipoBooster::bolaDeOro);
    EXPECT_EQ(gm->GetPuntos(), 0);
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
    EXPECT_FALSE(gm->BolaDeOroActiva());
}

TEST_F(MatchTest, TapsReachCellsTheBingoButtonAndTheBoxesThroughHitTesting) {
    GameManager* gm = AbreYEmpieza({.cartones = 3, .casino = 6});
    Casilla* c = nullptr;
    ASSERT_NE(BolaEnCarton(*gm, c), nullptr);
    EXPECT_TRUE(lm::Input::TapNode(*c->nodo));
    Frame();
    EXPECT_TRUE(c->yaPulsada);
    // The daub's own check blocks claims for one second. Waiting 1.1 s makes the tap on the button
    // an immediate claim, and as one daub completes no pattern it costs one penalty.
    Segundos(1.1f);
    EXPECT_TRUE(lm::Input::TapNode(*gm->bingoButton));
    Frame();
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 1);
    services->StateForTests().boosters.usosBooster = 1;
    EXPECT_TRUE(lm::Input::TapNode(*Nodo("zonaBoosters/boost1/botonBoost1")));
    Frame();
    EXPECT_TRUE(gm->usosBoosterComunes->Visible());
}

TEST_F(MatchTest, CardCellsTakeTheSeasonsStarAndHighlightChristmasFirst) {
    struct Caso {
        bool navidad, verano;
        float escalaEstrella, escalaResalte;
        lm::Color resalte;
    };
    for (Caso c :
         {Caso{false, false, 1, 1, colores::kOroOscuro}, Caso{true, false, 1.5f, 1, colores::kRojoNavidad},
          Caso{false, true, 1, 1.10469f, colores::kCoralVerano},
          Caso{true, true, 1.5f, 1, colores::kRojoNavidad}}) {
        SCOPED_TRACE(std::to_string(c.navidad) + std::to_string(c.verano));
        TearDown();
        SetUp();
        // The flags must be set before the screen opens, and the object has to stay alive while
        // its cells are looked at. It goes away at the end of each pass, so the next case starts
        // with its own.
        EventosTemporales eventos;
        eventos.esNavidad = c.navidad;
        eventos.esVerano = c.verano;
        GameManager* gm = Abre({.cartones = 3});
        Frame();
        // One cell of the first column and the centre stand for each card. With both seasons on,
        // the expected values are those of Christmas alone: star at 1.5, highlight at 1 and in
        // red.
        for (int carton = 1; carton <= 3; ++carton) {
            Casilla* celda = gm->Columna(carton, 0)[0];
            EXPECT_FLOAT_EQ(celda->estrella->scale.x, c.escalaEstrella);
            EXPECT_FLOAT_EQ(celda->multiBingoImage->scale.x, c.escalaResalte);
            EXPECT_EQ(celda->multiBingoImage->image->color, c.resalte);
            EXPECT_FLOAT_EQ(gm->Centro(carton)->estrella->scale.x, c.escalaEstrella);
        }
    }
}
