// The island home overlay: daily badge and the wait for a video, rating prompt, name offer, language
// arrows, second menu, ranking prizes and a negative balance.
#include "ProgressionFixture.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "progression/HomeIslandManager.h"
#include "services/Valoracion.h"

namespace {

// Opens an island scene with the home overlay on top and works on its HomeIslandManager. Most
// tests put preferences and player state in place first and then open the island, because badges,
// prompts and offers are decided while it opens.
class HomeIslandTest : public ProgressionTest {
protected:
    // Each call builds the island again with seven casinos and returns the new manager, so a
    // pointer from an earlier call should no longer be used.
    HomeIslandManager* Abre(const std::string& isla = "Isla2") {
        SetCasinos(7);
        // The daily prize window belongs to another screen's code; a plain node stands in for it here.
        Open(isla, [](lm::Scene&, lm::Node* overlay, HomeIslandManager&) {
            // Starts inactive, so if it is seen later, the manager has switched it on.
            lm::ui::Empty(overlay, "ventanaDaily", {}, {100, 100})->SetActive(false);
            lm::ui::Empty(overlay, "premiosRankingOverlay", {}, {100, 100})->SetActive(false);
        });
        return lm::SceneManager::Get().FindController<HomeIslandManager>();
    }
    static std::string Badge() { return Node("HomeIsland/dailyButton/notifDaily/Text")->GetText(); }
};

TEST_F(HomeIslandTest, DailyBadgeReadsTwoAndTheWindowOpensWhenAVideoIsReady) {
    VideoSource videos;
    lm::AdsPlatform::SetMediation(&videos);
    ZebAds ads;
    ZebAds::instance = &ads;
    services->StateForTests().profile.dailyBonusActive = true;
    Abre();
    // The active daily bonus alone counts as one. The two preferences set below bring the badge to
    // two and start the wait for a video.
    EXPECT_EQ(Badge(), "1");
    EXPECT_FALSE(lm::SceneManager::Get().FindController<HomeIslandManager>()->EsperandoVideo());

    pref::marcador.Set(1);
    pref::yaPuedesDaily.Set(1);
    HomeIslandManager* home = Abre();
    EXPECT_EQ(Badge(), "2");
    EXPECT_TRUE(home->EsperandoVideo());
    // Drops the looks made while opening, so the count covers just the five seconds that follow.
    videos.asked = 0;
    Seconds(5);
    // One look a second, not one a frame.
    EXPECT_GE(videos.asked, 4);
    EXPECT_LE(videos.asked, 6);
    EXPECT_FALSE(Shown("HomeIsland/ventanaDaily"));
    videos.ready = true;
    // A little over the one second between looks, so at least one look finds the video ready.
    Seconds(1.1f);
    EXPECT_TRUE(Shown("HomeIsland/ventanaDaily"));
    EXPECT_FALSE(home->EsperandoVideo());
    // The global must not go on pointing at the local ads object once the test returns.
    ZebAds::instance = nullptr;
}

// The prompt opens for casinos 3, 6 and 9 but not 4, with exactly one win there, if that casino's
// prompt was not handled and the game was not rated. Wins and handled prompts are stored per
// casino; the rating is one value for the whole game.
TEST_F(HomeIslandTest, RatingPromptRules) {
    struct Caso {
        int casino, ganadas, sacado, valorado;
        bool abre;
    };
    const Caso casos[] = {{3, 1, 0, 0, true},  {6, 1, 0, 0, true},  {9, 1, 0, 0, true},  {6, 2, 0, 0, false},
                          {6, 0, 0, 0, false}, {6, 1, 1, 0, false}, {6, 1, 0, 1, false}, {4, 1, 0, 0, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE("casino " + std::to_string(c.casino) + " wins " + std::to_string(c.ganadas));
        pref::casinoElegido.Set(c.casino);
        pref::partidaGanada.Set(c.casino, c.ganadas);
        pref::rateSacado.Set(c.casino, c.sacado);
        pref::juegoValorado.Set(c.valorado);
        Abre();
        EXPECT_EQ(Shown("HomeIsland/valoracion"), c.abre);
    }
    // "Not now" marks the casino's prompt handled.
    pref::juegoValorado.Set(0);
    // Casino 6 is set up afresh, because the loop ended on casino 4 and left its own values in the
    // preferences.
    pref::rateSacado.Set(6, 0);
    pref::partidaGanada.Set(6, 1);
    pref::casinoElegido.Set(6);
    HomeIslandManager* home = Abre();
    home->valoracion->AhoraNo();
    EXPECT_EQ(pref::rateSacado.Get(6), 1);
    // Declining does not close the window at once: it goes on to the comment panel.
    EXPECT_TRUE(Shown("HomeIsland/valoracion/panel/Comentario"));
}

TEST_F(HomeIslandTest, NameOfferAfterThreeMatchesForAGuestName) {
    services->StateForTests().profile.user = "user48234";
    // One match short of the three needed, so nothing is offered yet.
    pref::partidasCambioDeNombre.Set(2);
    Abre();
    EXPECT_FALSE(Shown("HomeIsland/cambioDeNombre/CambioDeNombre"));
    pref::partidasCambioDeNombre.Set(3);
    Abre();
    EXPECT_TRUE(Shown("HomeIsland/cambioDeNombre/CambioDeNombre"));
    // Making the offer sets the count back to zero, so three more matches are needed before the
    // next one.
    EXPECT_EQ(pref::partidasCambioDeNombre.Get(), 0);
    // A name the player chose is left alone, even with the count well past three.
    services->StateForTests().profile.user = "Ana";
    pref::partidasCambioDeNombre.Set(5);
    Abre();
    EXPECT_FALSE(Shown("HomeIsland/cambioDeNombre/CambioDeNombre"));
}

TEST_F(HomeIslandTest, LanguageArrowsWalkTheListAndReloadOnClose) {
    HomeIslandManager* home = Abre();
    std::vector<std::string> vistos;
    // Seven presses over six languages: the last one wraps from Portuguese round to French.
    for (int i = 0; i < 7; ++i) {
        home->LeguajeDerecha();
        vistos.push_back(pref::language.Get());
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"French", "English", "Spanish", "German", "Italian",
                                                "Portuguese", "French"}));
    EXPECT_EQ(home->ajustesMenu.languageText->GetText(), "French");

    // The language is still French from the walk above, so the first press to the left wraps the
    // other way, to Portuguese.
    home = Abre();
    home->LenguajeIzquierda();
    EXPECT_EQ(pref::language.Get(), "Portuguese");
    home->LenguajeIzquierda();
    EXPECT_EQ(pref::language.Get(), "Italian");
    // The arrows just change the preference and raise this flag. The scene is loaded again on
    // closing the menu, not at each press.
    EXPECT_TRUE(home->ajustesMenu.recargaEscena);
    home->CompruebaSiRecaergaEscena();
    Frame();
    // Here home is compared by address and not used, since the reload put another manager in its
    // place.
    EXPECT_NE(lm::SceneManager::Get().FindController<HomeIslandManager>(),
              home);  // the island was rebuilt in the new language
    EXPECT_EQ(Active(), "Isla2");
    EXPECT_EQ(HomeIslandManager::IdiomaDeCodigo("xx"), "English");
}

TEST_F(HomeIslandTest, SecondMenuItemsGrowOutOfTheMenuInAStraightLine) {
    HomeIslandManager* home = Abre();
    lm::Node* item = home->SecondMenu->Children()[2].get();
    // Read before the menu opens, because opening moves the items away from their laid-out places
    // and brings them back.
    const lm::Vec2 destino = item->position;
    home->SegundoMenu();
    for (auto& i : home->SecondMenu->Children())
        EXPECT_TRUE(i->ActiveSelf());
    // Halfway in both position and scale at 0.15 s means a steady growth over 0.3 s. The 0.2 s
    // below goes past its end.
    Seconds(0.15f);
    EXPECT_NEAR(item->position.y, destino.y * 0.5f, 3.0f);
    EXPECT_NEAR(item->scale.x, 0.5f, 0.03f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(item->position.y, destino.y);
    EXPECT_FLOAT_EQ(item->scale.x, 1.0f);
    home->SegundoMenu();
    // No time passes after the second call, so folding has to hide the items at once, without an
    // animation.
    for (auto& i : home->SecondMenu->Children())
        EXPECT_FALSE(i->ActiveSelf());
    home->SegundoMenu();
    home->AbrirMenu();  // opening the menu folds the second menu away
    EXPECT_FALSE(home->SecondMenu->Children()[0]->ActiveSelf());
    EXPECT_TRUE(Shown("HomeIsland/menu"));
}

TEST_F(HomeIslandTest, WeeklyPrizeComesBeforeTheMonthlyOne) {
    HomeIslandManager* home = Abre();
    std::vector<bool> mostrados;
    // Takes the place of the hook that fills the prize window and notes which prize was asked for,
    // true for the weekly one.
    home->preparaPremiosRanking = [&](const lm::Json&, bool semanal) { mostrados.push_back(semanal); };
    // Both are set after opening, so the explicit check below is the first to see them.
    services->StateForTests().ranking.premioSemanalPendiente =
        services->StateForTests().ranking.premioMensualPendiente = true;
    home->CompruebaPremiosRanking();
    EXPECT_TRUE(Shown("HomeIsland/premiosRankingOverlay"));
    services->StateForTests().ranking.premioSemanalPendiente = false;  // collected
    // Closing looks for prizes again. The weekly one is collected by now, so the monthly one is
    // shown, and the next close finds none and hides the overlay.
    home->CerrarPremiosRanking();
    services->StateForTests().ranking.premioMensualPendiente = false;
    home->CerrarPremiosRanking();
    EXPECT_EQ(mostrados, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Shown("HomeIsland/premiosRankingOverlay"));
}

TEST_F(HomeIslandTest, NegativeCoinsShowAsZeroAndAreLogged) {
    services->StateForTests().wallet.userCoins = -40;
    // Has to exist before the island opens, since the warning is logged during the opening.
    lm::LogCapture log;
    HomeIslandManager* home = Abre();
    EXPECT_EQ(home->coinsUsuario->GetText(), "0");
    EXPECT_TRUE(log.Contains(lm::LogLevel::Warning, "negative coins"));
    // 3 * 3600 + 4 * 60 + 5 is 11045 seconds, and each part is padded to two digits.
    EXPECT_EQ(HomeIslandManager::FormatoTemporizador(3 * 3600 + 4 * 60 + 5), "03h 04m 05s");
}

TEST_F(HomeIslandTest, IslandButtonsLoadTheirIslandsAndLaterScreensStayPut) {
    HomeIslandManager* home = Abre("Isla1_3D");
    home->IrAIsla2();
    Frame();
    EXPECT_EQ(Active(), "Isla2");
    // The manager is looked up again because home belonged to the first island, which has been
    // replaced.
    lm::SceneManager::Get()
        .FindController<HomeIslandManager>()
        ->Friends();  // "Social" is not part of this build's screens yet
    Frame();
    EXPECT_EQ(Active(), "Isla2");
}

}  // namespace
