// The guided first match, the how-to-play pages, and taps arriving anywhere at any time.
#include "MatchFixture.h"
#include "match/PauseManager.h"
#include "platform/Input.h"

// The cards are dealt only after the third page, so an empty numerosCarton shows that the match
// still waits, however much time passes. Once dealt it holds 24 numbers: 25 cells less the free
// centre.
TEST_F(MatchTest, TheFirstMatchInCasinoOneShowsThreePagesBeforeDealing) {
    GameManager* gm = Abre({.casino = 1, .tutorialHecho = false});
    EXPECT_TRUE(gm->firstGame);
    EXPECT_TRUE(gm->numerosCarton.empty());
    EXPECT_TRUE(Nodo("TutorialGroup")->ActiveSelf());
    EXPECT_TRUE(Nodo("TutorialGroup/tutorial1")->ActiveSelf());
    Segundos(10);
    EXPECT_FALSE(gm->GetGameStarted());
    gm->SiguienteTutorial();
    gm->SiguienteTutorial();
    EXPECT_EQ(gm->pasoTutorial, 9);
    EXPECT_TRUE(gm->numerosCarton.empty());
    gm->SiguienteTutorial();
    EXPECT_EQ(pref::Tutorial.Get(), 1);
    EXPECT_EQ(gm->numerosCarton.size(), 24u);
    EXPECT_FALSE(Nodo("TutorialGroup")->ActiveSelf());
    // Just past the 3.5 s lead-in, which starts running only when the pages are closed.
    Segundos(3.6f);
    EXPECT_TRUE(gm->GetGameStarted());
}

// Same unseen tutorial as above, but the casino alone decides: the numbers are dealt on opening.
TEST_F(MatchTest, InCasinoTwoNoPageIsShown) {
    GameManager* gm = Abre({.casino = 2, .tutorialHecho = false});
    EXPECT_FALSE(gm->firstGame);
    EXPECT_EQ(gm->numerosCarton.size(), 24u);
    EXPECT_FALSE(Nodo("TutorialGroup")->ActiveSelf());
}

TEST_F(MatchTest, TheFirstCalledNumberOnTheCardFreezesTheGameAndContinuingDaubsIt) {
    // With these keys set the opening pages do not hold the match, so it runs on to the first
    // called number with nobody pressing anything.
    pref::Tutorial1.Set(1);
    pref::Tutorial.Set(1);
    GameManager* gm = Abre({.casino = 1, .tutorialHecho = false});
    // Wait until a called number is on card 1 and the hand points at it.
    for (int i = 0; i < 60 * 80 && lm::Time::TimeScale() != 0; ++i)
        Frame();
    // The wait above also ends when its frames run out; this tells a real freeze from that.
    ASSERT_EQ(lm::Time::TimeScale(), 0);
    ASSERT_NE(gm->casillaBoton, nullptr);
    // Kept from before the press, so the last checks look at this same cell whatever casillaBoton
    // points to by then.
    Casilla* celda = gm->casillaBoton;
    EXPECT_TRUE(Nodo("TutorialGroup/tutorial2")->ActiveSelf());
    EXPECT_EQ(Nodo("TutorialGroup/tutorialHand/casillaTutorialText")->GetText(),
              std::to_string(celda->numero));
    float reloj = gm->SegundosRestantes();
    // The freeze has no time limit: frames keep running, but the match clock stands still until
    // the button is pressed.
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_FLOAT_EQ(gm->SegundosRestantes(), reloj);
    Nodo("TutorialGroup/tutorial2/siguiente")->button->onClick();
    EXPECT_EQ(lm::Time::TimeScale(), 1);
    EXPECT_TRUE(celda->yaPulsada);
    EXPECT_EQ(pref::Tutorial2.Get(), 1);
    EXPECT_EQ(gm->LineasDePuntos().marcasCorrectas, 1);
}

TEST_F(MatchTest, HowToPlayShowsEightPagesAndReturnsToThePauseMenu) {
    GameManager* gm = AbreYEmpieza({});
    pref::Tutorial.Set(1);
    gm->PausePulsado();
    Segundos(0.4f);
    gm->pauseManager->ComoJugar();
    Segundos(0.4f);
    // Starts at 1 because the first page is already open. The press that closes the group adds
    // nothing, so eight pages take eight presses; the limit of 12 keeps the loop finite if the
    // group never closes.
    int paginas = 1;
    for (int i = 0; i < 12 && Nodo("TutorialGroup")->ActiveSelf(); ++i) {
        gm->SiguienteTutorial();
        Segundos(0.6f);
        if (Nodo("TutorialGroup")->ActiveSelf()) ++paginas;
    }
    EXPECT_EQ(paginas, 8);
    EXPECT_TRUE(gm->pauseManager->Visible());
    // Leaving the help must not restart the match, which is still paused under the menu.
    EXPECT_TRUE(gm->tiempoParado);
}

TEST_F(MatchTest, TapsAnywhereAtAnyTimeNeverCrashOrDoubleScore) {
    GameManager* gm = Abre({.cartones = 3, .casino = 8, .seed = -77, .gamesPlayed = 5});
    lm::Random rng(2024);
    std::vector<lm::Node*> nodos;
    // A std::function, because the lambda calls itself by name. The nodes are gathered once, as
    // plain pointers that are good only while this scene lives.
    std::function<void(lm::Node*)> junta = [&](lm::Node* n) {
        if (n->button) nodos.push_back(n);
        for (auto& c : n->Children())
            junta(c.get());
    };
    junta(lm::SceneManager::Get().Active()->Root());
    ASSERT_GT(nodos.size(), 100u);
    for (int frame = 0; frame < 60 * 120; ++frame) {
        for (int t = 0; t < 3; ++t) {
            // Range includes both ends, hence the size less one.
            lm::Node* n = nodos[rng.Range(0, static_cast<int>(nodos.size()) - 1)];
            // Language buttons leave the screen; the rest may be hit at any moment.
            if (n->name == "Spanish" || n->name == "English" || n->name == "French") continue;
            // Half the hits go through the input path and half call the handler directly, the
            // latter only on nodes active at that moment.
            if (rng.Range(0, 1))
                lm::Input::TapNode(*n);
            else if (n->button->onClick && n->ActiveInHierarchy())
                n->button->onClick();
        }
        Frame();
        // Lifts the tutorial's freeze, or the remaining frames would pass with the match standing
        // still.
        if (lm::Time::TimeScale() == 0) gm->TutorialSiguiente();
        // If a tap has left the match, stop here: gm and the gathered nodes belong to the scene
        // that is gone.
        if (!lm::SceneManager::Get().Active() || !lm::SceneManager::Get().FindController<GameManager>())
            break;
        ASSERT_GE(gm->GetPuntos(), 0);
        // Counts the pressed cells of the three cards, stars left out. A cell that scored twice
        // would push marcasCorrectas above this count; it may be lower, since a pressed cell need
        // not have scored.
        int daubs = 0;
        for (int c = 1; c <= 3; ++c)
            for (int col = 0; col < 5; ++col)
                for (Casilla* x : gm->Columna(c, col))
                    daubs += x->yaPulsada && !x->casillaEstrella;
        ASSERT_LE(gm->LineasDePuntos().marcasCorrectas, daubs);
    }
}
