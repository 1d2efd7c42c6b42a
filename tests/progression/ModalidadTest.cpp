// The card-choice screen: set-ups by the casino's card counts, affordability, the prize of the stored
// count, tutorials, the match reply, play and the casino without configuration.
#include "ProgressionFixture.h"
#include "platform/Scene.h"
#include "progression/Modalidad.h"
#include "progression/ModalidadManager.h"

namespace {

// The fixture leaves requests unanswered, so these tests play the server's part themselves by
// calling GetMatchCallback on the screen or GetMatchCB on the services.
class ModalidadTest : public ProgressionTest {
protected:
    // All 15 casinos are unlocked and share `items`, whose length decides how many card counts the
    // screen offers. The casino is stored before the scene opens. Each call loads the screen
    // again, so callers must replace the pointer they held with the one returned.
    ModalidadManager* Abre(int casino, lm::Json items) {
        SetCasinos(15, std::move(items));
        pref::casinoElegido.Set(casino);
        Open("Modalidad");
        return lm::SceneManager::Get().FindController<ModalidadManager>();
    }
    // A single-card casino keeps its entry in modalidadUnica, the others in modalidades. With no
    // configuration numCartones is 0, so a test of that case must not come through here.
    static Modalidad* Entrada(ModalidadManager* m) {
        return m->numCartones == 1 ? m->modalidadUnica : m->modalidades[0];
    }
};

TEST_F(ModalidadTest, SetUpsForThreeTwoAndOneCardCounts) {
    pref::numeroCartones.Set(1);
    ModalidadManager* m = Abre(2, Items({100, 200, 300}));
    EXPECT_EQ(m->numCartones, 3);
    for (const char* c : {"carton1", "carton2", "carton3"})
        EXPECT_TRUE(Shown(std::string("cartonesObject/") + c));
    // The third item's coins_to_play. Each cost label takes the item at its own position.
    EXPECT_EQ(Entrada(m)->entryCost3->GetText(), "300");
    EXPECT_EQ(Entrada(m)->nombre->GetText(), "EPIC");
    EXPECT_FALSE(Shown("modalidadObject/modalidades/modalidad1"));
    EXPECT_EQ(http->Count("/match"), 0);

    m = Abre(2, Items({100, 200}));
    EXPECT_EQ(m->numCartones, 2);
    EXPECT_TRUE(Shown("cartonesObject/carton2"));
    EXPECT_FALSE(Shown("cartonesObject/carton3"));
    EXPECT_EQ(Entrada(m)->entryCost2->GetText(), "200");
    // With two items there is no third cost, and the label reads 0.
    EXPECT_EQ(Entrada(m)->entryCost3->GetText(), "0");
    EXPECT_TRUE(Shown("tutorial1"));
    EXPECT_EQ(pref::Tutorial2Cartones.Get(), 1);
    // The 1 stored by the opening before keeps the tutorial from showing a second time.
    Abre(2, Items({100, 200}));
    EXPECT_FALSE(Shown("tutorial1"));

    // The fixture stores this key as already seen. Deleting it is what lets startTutorial appear
    // below.
    pref::TutorialInicio.Delete();
    m = Abre(1, Items({50}));
    EXPECT_EQ(m->numCartones, 1);
    // ActiveSelf reads the node's own flag. Shown would be false here, because the parent
    // cartonesObject stays hidden until the match reply.
    EXPECT_TRUE(Node("cartonesObject/cartonUnico")->ActiveSelf());
    EXPECT_FALSE(Shown("cartonesObject"));  // waiting for the match
    // Stands in for the reply, which the recording client never delivers.
    m->GetMatchCallback();
    EXPECT_TRUE(Shown("cartonesObject/cartonUnico"));
    EXPECT_FALSE(Shown("cartonesObject/carton1"));
    EXPECT_TRUE(Shown("startTutorial"));
    EXPECT_EQ(pref::numeroCartones.Get(), 1);
    EXPECT_EQ(http->Count("/match"), 1);  // a single-card casino asks for its match at once
    EXPECT_EQ(Entrada(m)->entryCost->GetText(), "50");
    EXPECT_EQ(Entrada(m)->entryCost3->GetText(), "50");
}

TEST_F(ModalidadTest, AffordabilityChecksEachCountAndPlayChecksTheOneCardCost) {
    // 250 covers the costs of 100 and 200 but not 300, so only the third card is out of reach.
    services->StateForTests().wallet.userCoins = 250;
    ModalidadManager* m = Abre(2, Items({100, 200, 300}));
    // Each card has two buttons, botonCartonN and cartonBotonN, and both must follow the same
    // affordability rule.
    for (int k : {1, 2}) {
        EXPECT_TRUE(
            Tappable("cartonesObject/carton" + std::to_string(k) + "/botonCarton" + std::to_string(k)));
        EXPECT_TRUE(
            Tappable("cartonesObject/carton" + std::to_string(k) + "/cartonBoton" + std::to_string(k)));
    }
    EXPECT_FALSE(Tappable("cartonesObject/carton3/botonCarton3"));
    EXPECT_FALSE(Tappable("cartonesObject/carton3/cartonBoton3"));
    EXPECT_TRUE(Entrada(m)->botonPlay->button->interactable);

    // One coin under the cheapest cost of 100, so the play button locks together with the first
    // card.
    services->StateForTests().wallet.userCoins = 99;
    m = Abre(2, Items({100, 200, 300}));
    EXPECT_FALSE(Entrada(m)->botonPlay->button->interactable);
    EXPECT_FALSE(Tappable("cartonesObject/carton1/cartonBoton1"));
}

TEST_F(ModalidadTest, PrizeIsTheChosenCountsAndALargerStoredCountFallsBackToTheLargestOffered) {
    // Last match on three cards; this time one, then back and two: each shows and stores its own prize.
    pref::numeroCartones.Set(3);
    ModalidadManager* m = Abre(2, Items({100, 200, 300}));
    struct Caso {
        int cartones;
        const char *coins, *copas;
    };
    for (const Caso& c : {Caso{1, "1000", "10"}, Caso{2, "2000", "20"}}) {
        // The choice differs from the stored 3, so a prize read from the old count would show 3000
        // and 30 instead of, for one card, 1000 and 10.
        m->ElegirCartones(c.cartones);
        m->GetMatchCallback();
        EXPECT_EQ(Entrada(m)->coinsReward->GetText(), c.coins);
        EXPECT_EQ(Entrada(m)->copasReward->GetText(), c.copas);
        // Play copies the prize on show into the match state, where the next two checks read it.
        Entrada(m)->PlayButton();
        EXPECT_EQ(services->Match().coinsQueGanas, std::stoi(c.coins));
        EXPECT_EQ(services->Match().copasQueGanas, std::stoi(c.copas));
        m = Abre(2, Items({100, 200, 300}));
    }

    pref::numeroCartones.Set(3);
    // The capture has to exist before the screen opens, as the warning is logged during opening.
    lm::LogCapture log;
    m = Abre(2, Items({100, 200}));
    // A stored 3 with two items falls back to 2, whose prize is 1000 * 2.
    EXPECT_EQ(Entrada(m)->coinsGanar, 2000);
    EXPECT_TRUE(log.Contains(lm::LogLevel::Warning, "stored card count 3"));
}

TEST_F(ModalidadTest, BoosterTutorialShowsOnceInCasinoThree) {
    Abre(3, Items({100, 200, 300}));
    EXPECT_TRUE(Shown("tutorialBoosters"));
    Abre(3, Items({100, 200, 300}));
    EXPECT_FALSE(Shown("tutorialBoosters"));
    // Makes the tutorial due again, so that its absence in casino 4 comes from the casino and not
    // from having been seen.
    pref::TutorialBoosters.Delete();
    Abre(4, Items({100, 200, 300}));
    EXPECT_FALSE(Shown("tutorialBoosters"));
    // The fixture turns this flag off. With it on, casino 3 must not show the tutorial either.
    flags->boostersObligatorios = true;
    Abre(3, Items({100, 200, 300}));
    EXPECT_FALSE(Shown("tutorialBoosters"));
}

TEST_F(ModalidadTest, ChoosingWaitsForTheMatchThenPlayStoresThePrize) {
    pref::numeroCartones.Set(2);
    ModalidadManager* m = Abre(2, Items({100, 200, 300}));
    // Choosing sends the request and locks the back arrow until the reply, which is why the
    // loading state can be checked before GetMatchCallback.
    m->ElegirCartones(2);
    EXPECT_EQ(pref::numeroCartones.Get(), 2);
    EXPECT_TRUE(Shown("loadingObject"));
    EXPECT_FALSE(Tappable("flechaAtras"));
    EXPECT_EQ(http->Count("/match"), 1);
    m->GetMatchCallback();
    EXPECT_FALSE(Shown("loadingObject"));
    EXPECT_TRUE(Shown("modalidadObject"));
    EXPECT_TRUE(Tappable("flechaAtras"));

    m->VolverAHome();  // mode panel -> card choice
    EXPECT_TRUE(Shown("cartonesObject"));
    EXPECT_FALSE(Shown("modalidadObject"));

    Entrada(m)->PlayButton();
    // The amount spent equals the first item's cost even though two cards were chosen, while the
    // prize below follows the count: 2 * 1000 coins and 2 * 10 trophies.
    EXPECT_EQ(services->Match().coinsGastadas, 100);
    EXPECT_EQ(services->Match().coinsQueGanas, 2000);
    EXPECT_EQ(services->Match().copasQueGanas, 20);
    EXPECT_FALSE(Tappable("flechaAtras"));
    EXPECT_FALSE(Tappable("cartonesObject/carton1/cartonBoton1"));
}

// A match request that never gets an answer must not leave the player waiting behind a dead back arrow.
TEST_F(ModalidadTest, AnUnansweredMatchRequestGivesTheCardChoiceBack) {
    ModalidadManager* m = Abre(2, Items({100, 200, 300}));
    m->ElegirCartones(2);
    // Runs 1200 frames of 1/60 s. Since no callback ever comes, the screen must give up by its own
    // clock, somewhere between 20 and 26 seconds.
    Seconds(20);  // the client's own timeout: still waiting
    EXPECT_TRUE(Shown("loadingObject"));
    EXPECT_FALSE(Tappable("flechaAtras"));
    Seconds(6);
    EXPECT_FALSE(Shown("loadingObject"));
    EXPECT_TRUE(Shown("cartonesObject"));
    EXPECT_TRUE(Tappable("flechaAtras"));
    m->GetMatchCallback();  // a reply that comes late still leads on
    EXPECT_TRUE(Shown("modalidadObject"));
}

TEST_F(ModalidadTest, CasinoWithoutMatchConfigurationSaysSoAndAsksNothing) {
    lm::LogCapture log;
    // An empty array is not null, so SetCasinos keeps it instead of putting in its three default
    // items.
    ModalidadManager* m = Abre(2, lm::Json::array());
    EXPECT_EQ(m->numCartones, 0);
    EXPECT_TRUE(Shown("cartonesObject/sinCartones"));
    EXPECT_FALSE(Shown("cartonesObject/carton1"));
    EXPECT_EQ(http->Count("/match"), 0);
    EXPECT_TRUE(log.Contains(lm::LogLevel::Error, "no match_config_items"));

    // The field missing altogether reads as no configuration.
    const_cast<lm::Json&>(services->Casino(2)).erase("match_config_items");
    // Opened directly, because Abre would rewrite the casinos and bring the erased field back. The
    // chosen casino is still 2.
    Open("Modalidad");
    EXPECT_EQ(lm::SceneManager::Get().FindController<ModalidadManager>()->numCartones, 0);
    EXPECT_TRUE(Shown("cartonesObject/sinCartones"));
}

}  // namespace

namespace {

TEST_F(ModalidadTest, MatchReplyReachesTheScreenThroughTheBackend) {
    ModalidadManager* m = Abre(2, Items({100, 200, 300}));
    m->ElegirCartones(3);
    // Enters at the backend's handler rather than the screen's, so this covers both storing the
    // rival and passing the reply on to the open screen.
    services->GetMatchCB(lm::Json{{"user", "Rival"}, {"points", 3100}, {"seed", 5}});
    EXPECT_TRUE(Shown("modalidadObject"));
    EXPECT_FALSE(Shown("loadingObject"));
    EXPECT_EQ(services->Match().rival, "Rival");
}

}  // namespace
