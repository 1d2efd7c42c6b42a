// The classic home ("Home") on the real runtime: its rules (sessions, languages, the tutorial's pages),
// the seasonal look, play with and without coins, the quick card choice into a match, and the tutorial
// started from the pause menu.
#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "backend/BackendConfig.h"
#include "backend/ScreenNames.h"
#include "economy/EventosTemporales.h"
#include "match/PauseManager.h"
#include "platform/GameService.h"
#include "progression/HomeManager.h"
#include "progression/ReglasHome.h"
#include "progression/TutorialHome.h"
#include "social/SocialZeb.h"

// The reset tests for equality with 5, not for reaching it, so a counter that is already at 6
// stays there.
TEST(ReglasHome, SessionsResetOnlyAtExactlyFiveAndTheLanguageCodes) {
    // The first element is spelled as a std::pair so that the list's type can be deduced; the
    // plain braces after it convert to that type.
    for (auto [antes, despues] : {std::pair{0, 0}, {4, 4}, {5, 0}, {6, 6}, {-5, -5}})
        EXPECT_EQ(reglas_home::SesionesAlAbrir(antes), despues) << antes;
    // Codes are matched exactly and in lower case. Whatever is not recognised, "ES" included,
    // falls back to English.
    for (auto [codigo, idioma] : {std::pair{"es", "Spanish"},
                                  {"fr", "French"},
                                  {"en", "English"},
                                  {"de", "English"},
                                  {"ES", "English"},
                                  {"", "English"}})
        EXPECT_EQ(reglas_home::IdiomaDeCodigo(codigo), idioma) << codigo;
    EXPECT_TRUE(reglas_home::OfreceVideo(0));
    EXPECT_TRUE(reglas_home::OfreceVideo(-3));
    EXPECT_FALSE(reglas_home::OfreceVideo(1));
}

// The dot is the page divided by three: pages 0 to 2 give dot 0, and page 5 gives 5 / 3 = 1.
TEST(TutorialHomePages, NinePagesThreeDotsAndThePressOnTheLastCloses) {
    TutorialHome t;
    EXPECT_FALSE(t.Siguiente());  // not open
    t.Activa();
    // The opening page is put in by hand, because the loop turns the page before it reads it.
    std::vector<std::pair<int, int>> vistas{{t.Pagina(), t.Punto()}};
    // The press on page 8 closes the tutorial and returns false, so the loop ends with nine
    // entries and adds none for the closing press.
    while (t.Siguiente())
        vistas.emplace_back(t.Pagina(), t.Punto());
    const std::vector<std::pair<int, int>> esperadas{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1},
                                                     {5, 1}, {6, 2}, {7, 2}, {8, 2}};
    EXPECT_EQ(vistas, esperadas);
    EXPECT_FALSE(t.Abierto());
    t.Activa();  // opened again it starts over
    EXPECT_EQ(t.Pagina(), 0);
}

// Tests set player state, preferences and the season first and open the home afterwards, since it
// reads them while opening. Server replies are played by calling the manager's callbacks directly,
// and requests are counted on the fixture's http object.
class HomeClasico : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        (*I18NDictionary::dicTranslator)["entrando"] = "Entering";
    }
    // The controller belongs to the scene active at this moment, so a test that opens the home
    // again has to take the pointer again.
    HomeManager* OpenHome() {
        Open(screens::kHome.str());
        return lm::SceneManager::Get().Active()->GetController<HomeManager>();
    }
    // Calls the handler itself, without hit-testing and without running a frame. The interactable
    // check is needed because onClick would run on a disabled button too. A failed ASSERT leaves
    // this helper, not the calling test.
    static void Tap(const std::string& path) {
        lm::Node* n = Node(path);
        ASSERT_TRUE(n && n->button && n->button->onClick) << path;
        ASSERT_TRUE(n->button->interactable) << path;
        n->button->onClick();
    }
};

TEST_F(HomeClasico, OpeningResetsSessionsAtFiveAndShowsThePlayersData) {
    pref::sesiones.Set(5);
    services->StateForTests().profile.id = "77";
    OpenHome();
    EXPECT_EQ(pref::sesiones.Get(), 0);
    // The name and the 1000 coins are not set here; they come from the fixture's starting state.
    EXPECT_EQ(Node("barra/nombreUsuario")->GetText(), "Ana");
    EXPECT_EQ(Node("barra/coinsUsuarioPill/coinsUsuario")->GetText(), "1000");
    EXPECT_TRUE(Shown("city"));
    EXPECT_FALSE(Shown("cityNavidad"));
    EXPECT_FALSE(Shown("snowman"));

    pref::sesiones.Set(4);
    OpenHome();
    EXPECT_EQ(pref::sesiones.Get(), 4);
}

TEST_F(HomeClasico, TheSeasonDressesTheCityTheHostAndTheTitleChristmasFirst) {
    struct Caso {
        bool navidad, verano;
        const char *ciudad, *chica;
        bool muneco, tituloNavidad;
    };
    for (const Caso& c : {Caso{true, true, "cityNavidad", "girlNavidad", true, true},
                          Caso{false, true, "citySummer", "girlSummer", false, false},
                          Caso{false, false, "city", "girl", false, false}}) {
        SCOPED_TRACE(c.ciudad);
        // Lives for one pass of the loop, so it has to exist with its flags set before the home
        // opens, and the next case starts with a fresh one.
        EventosTemporales eventos;
        eventos.esNavidad = c.navidad;
        eventos.esVerano = c.verano;
        OpenHome();
        // Compares all three names with the expected one, so a second city left visible fails as
        // well as a missing one.
        for (const char* n : {"city", "cityNavidad", "citySummer"})
            EXPECT_EQ(Shown(n), std::string(n) == c.ciudad) << n;
        for (const char* n : {"girl", "girlNavidad", "girlSummer"})
            EXPECT_EQ(Shown(n), std::string(n) == c.chica) << n;
        EXPECT_EQ(Shown("girlNavidad/snowman"), c.muneco);
        EXPECT_EQ(Shown("tituloNavidad"), c.tituloNavidad);
        EXPECT_EQ(Shown("titulo"), !c.tituloNavidad);
    }
}

TEST_F(HomeClasico, PlayWithNoCoinsOffersTheVideoElseEntersTheCardChoiceOfThePlayersCasino) {
    services->StateForTests().wallet.userCoins = 0;
    OpenHome();
    Tap("playButton");
    EXPECT_TRUE(Shown("popUpVideo"));
    EXPECT_EQ(http->Count("/island"), 0);
    // The preference is still 0, and no island request went out: the video offer comes before
    // anything else the button does.
    EXPECT_EQ(pref::tipoPartida.Get(), 0);

    services->StateForTests().wallet.userCoins = 500;
    SetCasinos(4);
    HomeManager* home = OpenHome();
    Tap("playButton");
    EXPECT_FALSE(Shown("popUpVideo"));
    EXPECT_EQ(http->Count("/island"), 1);
    EXPECT_EQ(Node("playButton/Text")->GetText(), "Entering");
    EXPECT_FALSE(Tappable("playButton"));
    // Called directly because Tap would stop at the disabled button. It shows that the manager
    // refuses a second request by itself.
    home->TipoPartida(0);  // a second press while waiting asks nothing more
    EXPECT_EQ(http->Count("/island"), 1);
    // Plays the part of the server's reply. The scene change it asks for is seen after the next
    // frame.
    home->IslaRecibida();
    Frame();
    EXPECT_EQ(Active(), screens::kModalidad.str());
    EXPECT_EQ(pref::casinoElegido.Get(), 4);
}

TEST_F(HomeClasico, TheQuickCardChoiceRequestsOneMatchAndGoesOnToTheRivalSearch) {
    services->StateForTests().wallet.userCoins = 250;
    HomeManager* home = OpenHome();
    // An empty scene under the rival search's name gives the flow somewhere to go, so that the
    // arrival can be read from Active().
    screens::Register(screens::kBuscarRival, [](lm::Scene&) {});
    // A card costs 100, so 250 coins pay for two cards, at 200, but not for three.
    EXPECT_EQ(Node("cartones/carton2/coste")->GetText(), "200");
    EXPECT_FALSE(Tappable("cartones/carton3"));  // 300 coins to play, 250 held
    Tap("cartones/carton2");
    EXPECT_EQ(pref::numeroCartones.Get(), 2);
    EXPECT_EQ(http->Count("/match"), 1);
    // A direct call again, since the guard must hold even when a press gets past the buttons.
    home->NumeroCartones(1);  // taps while the match is on its way ask for nothing more
    EXPECT_EQ(http->Count("/match"), 1);
    Seconds(0.5f);
    EXPECT_FALSE(Shown("cartones"));
    home->GetMatchCallback();
    Frame();
    // The match records the price of the two cards chosen, not of the single card asked for while
    // waiting.
    EXPECT_EQ(services->Match().coinsGastadas, 200);
    EXPECT_EQ(Active(), screens::kBuscarRival.str());
}

TEST_F(HomeClasico, WithNoReplyPlayAndTheCardsAreOfferedAgainOnceTheClientHasGivenUp) {
    (*I18NDictionary::dicTranslator)["jugar"] = "Play";
    OpenHome();
    Tap("playButton");
    const float limite = static_cast<float>(services->Config().httpTimeoutSeconds);
    // After exactly the client's timeout the button is still locked. The home waits longer than
    // the client, so a new press cannot overlap a request that is still alive.
    Seconds(limite);
    EXPECT_FALSE(Tappable("playButton"));
    // The home's own limit has to fall within these 6 s after the client's.
    Seconds(6);
    EXPECT_TRUE(Tappable("playButton"));
    EXPECT_EQ(Node("playButton/Text")->GetText(), "Play");
    Tap("cartones/carton1");
    Seconds(limite + 6);
    EXPECT_TRUE(Shown("cartones"));
    EXPECT_TRUE(Tappable("cartones/carton1"));
    // One request for one tap: offering the cards again does not send the match request again.
    EXPECT_EQ(http->Count("/match"), 1);
}

TEST_F(HomeClasico, ThePauseMenusHowToPlayRunsTheNinePagesAndCloses) {
    HomeManager* home = OpenHome();
    Tap("barra/desplegableButton");
    Tap("desplegable/panel/ajustesButton");
    // Gives the pause menu time to open before its state is read.
    Seconds(0.4f);
    auto* pausa = lm::SceneManager::Get().Active()->GetController<PauseManager>();
    ASSERT_TRUE(pausa->Visible());
    Tap("pauseManager/panel/comoJugar");
    Seconds(0.4f);
    EXPECT_FALSE(pausa->Visible());
    ASSERT_TRUE(Shown("tutorial"));
    // Page nodes are numbered from 1 and Pagina() from 0, so node pagina1 goes with page 0. The
    // ninth press closes the tutorial.
    for (int p = 1; p <= 9; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Shown("tutorial/paginas/pagina" + std::to_string(p)));
        EXPECT_EQ(home->Tutorial().Pagina(), p - 1);
        Tap("tutorial/siguiente");
        Seconds(0.7f);
        // After the last press the whole tutorial is hidden, which is checked below the loop.
        if (p < 9) {
            EXPECT_FALSE(Shown("tutorial/paginas/pagina" + std::to_string(p)));
        }
    }
    EXPECT_FALSE(Shown("tutorial"));
}

TEST_F(HomeClasico, TheLanguageButtonsApplyTheHomesCodesAndReloadIt) {
    OpenHome();
    Tap("barra/desplegableButton");
    Tap("desplegable/panel/idioma_fr");
    EXPECT_EQ(pref::language.Get(), "French");
    Frame();
    EXPECT_EQ(Active(), screens::kHome.str());
}

namespace {

// The platform game service as the home screen sees it: which leaderboard it was asked to show.
class LeaderboardsSeen : public lm::GameService {
public:
    // Answers inside the call, not on a later frame, and calls done without a test, so whoever
    // uses this service must pass a callback.
    void Authenticate(Done done) override { done(true); }
    bool IsAuthenticated() const override { return true; }
    void ReportScore(const std::string&, int64_t, Done done) override { done(true); }
    void ShowLeaderboard(const std::string& leaderboard) override { shown.push_back(leaderboard); }
    std::vector<std::string> shown;
};

}  // namespace

TEST_F(HomeClasico, TheDropDownsLeaderboardsEntryShowsThePlatformsBoardOfTheCardsLastPlayed) {
    LeaderboardsSeen service;
    lm::GameService::Set(&service);
    OpenHome();
    // Joins the scene that is open now, so it has to come after OpenHome.
    lm::SceneManager::Get().Active()->AddController<SocialZeb>();
    pref::numeroCartones.Set(3);
    Tap("barra/desplegableButton");
    Tap("desplegable/panel/marcadoresButton");
    // The registered pointer is to a local object, so it is taken back before the test can return.
    // The ASSERT inside Tap cannot skip this line, as it just leaves Tap.
    lm::GameService::Set(nullptr);
    const SocialAppSettings settings;
    ASSERT_EQ(service.shown.size(), 1u);
    // The expected board comes from the same function with default settings, so the test depends
    // on the number of cards and not on a board's name.
    EXPECT_EQ(service.shown[0], SocialZeb::Leaderboard(settings, 3));
}
