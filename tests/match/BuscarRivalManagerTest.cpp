// The rival-search screen and what it adds to the match screens: the choice of match screen, the play
// button's counters, and the rival, faces and summary wired into a real match.
#include "MatchFixture.h"

#include "FakeHttp.h"
#include "match/BuscarRivalManager.h"
#include "match/EmojiManager.h"
#include "match/FinalScreen.h"
#include "match/SimulacionRival.h"
#include "platform/ImageSearch.h"
#include "platform/Paths.h"

#include <unistd.h>

#include <filesystem>

namespace {

class BuscarRivalTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        BuscarRivalManager::RegistraPantallas();
        // No search service answers: the fixed rival picture follows after the bounded retries.
        http.guion = [](const lm::HttpRequest&) { return FakeHttp::Respuesta(0, ""); };
        carpeta = std::filesystem::temp_directory_path() / ("lumora-buscar-" + std::to_string(getpid()));
        std::filesystem::create_directories(carpeta);
        lm::Paths::SetDataFolder(carpeta.string());
        lm::ImageSearch::Configure({"http://search.test/api/", "k", 5});
    }
    void TearDown() override {
        MatchTest::TearDown();
        lm::ImageSearch::Configure({});
        std::error_code ec;
        std::filesystem::remove_all(carpeta, ec);
    }
    std::filesystem::path carpeta;
    FakeHttp http;
};

TEST_F(BuscarRivalTest, TheCardCountPicksTheMatchScreenThatShowsOnPlay) {
    struct Caso {
        int cartones;
        const char* escena;
    };
    for (Caso c : {Caso{0, "Game1Carton"}, Caso{1, "Game1Carton"}, Caso{2, "GameMulticarton"},
                   Caso{3, "GameMulticarton"}}) {
        SCOPED_TRACE(c.cartones);
        TearDown();
        SetUp();
        pref::Tutorial1.Set(1);
        pref::numeroCartones.Set(c.cartones);
        services->StateForTests().profile.user = "Ana";
        lm::SceneManager::Get().Load(BuscarRivalManager::kSceneName);
        Segundos(0.5f);
        ASSERT_EQ(lm::SceneManager::Get().ActiveName(), "BuscarRival");
        EXPECT_EQ(Nodo("nombreTU")->GetText(), "Ana");
        EXPECT_TRUE(Nodo("tutorial")->ActiveSelf());  // the tip until the first search was seen
        ASSERT_TRUE(Nodo("continuar")->ActiveSelf());
        EXPECT_EQ(lm::SceneManager::Get().ActiveName(), "BuscarRival");  // loaded, held back
        lm::SceneManager::Get().FindController<BuscarRivalManager>()->Continuar();
        Frame();
        EXPECT_EQ(lm::SceneManager::Get().ActiveName(), c.escena);
        EXPECT_EQ(pref::buscarRival.Get(), 1);
        EXPECT_EQ(pref::TutorialInicio.Get(), 1);
    }
}

TEST_F(BuscarRivalTest, PlayCountsAMatchOnlyWhileTheFirstMatchesFixedSeedsLast) {
    struct Caso {
        bool tutorial;
        int jugadas;
        int despues;
    };
    for (Caso c : {Caso{true, 2, 3}, Caso{true, 5, 5}, Caso{false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.tutorial << " " << c.jugadas);
        TearDown();
        SetUp();
        if (c.tutorial) pref::Tutorial1.Set(1);
        pref::GamesPlayed.Set(c.jugadas);
        services->StateForTests().match.gameCount = c.jugadas;
        lm::SceneManager::Get().Load(BuscarRivalManager::kSceneName);
        Segundos(0.5f);
        lm::SceneManager::Get().FindController<BuscarRivalManager>()->Continuar();
        lm::SceneManager::Get()
            .FindController<BuscarRivalManager>()
            ->Continuar();  // a second press counts nothing more
        EXPECT_EQ(pref::GamesPlayed.Get(), c.despues);
        EXPECT_EQ(services->Match().gameCount, c.despues);
    }
}

TEST_F(BuscarRivalTest, AMatchScreenGetsTheRivalTheFacesAndTheSummary) {
    services->StateForTests().match.rival = "Nora";
    services->StateForTests().match.puntosRival = 2700;
    pref::primeras5.Set(6);
    GameManager* gm = AbreYEmpieza({.cartones = 1}, &BuscarRivalManager::ExtiendePartida);
    ASSERT_NE(lm::SceneManager::Get().FindController<SimulacionRival>(), nullptr);
    ASSERT_NE(lm::SceneManager::Get().FindController<EmojiManager>(), nullptr);
    ASSERT_NE(lm::SceneManager::Get().FindController<FinalScreen>(), nullptr);
    EXPECT_EQ(Nodo("Cabecera/nombreRival")->GetText(), "Nora");
    Segundos(5.6f);
    EXPECT_EQ(gm->PuntosRivalMostrados(), 150);
    EXPECT_EQ(Nodo("Cabecera/puntosRivalTxt")->GetText(), "150");
    gm->PausePulsado();  // a pause freezes the rival with the clock
    Segundos(10);
    EXPECT_EQ(lm::SceneManager::Get().FindController<SimulacionRival>()->GetPuntosAcumuladosRival(), 150);
    gm->ReanudarJuego();
    // A theft gift's score reaches the rival's view.
    partida::PruebaDePartida::SumaRival(*gm->Modelo(), -100);
    gm->Update();
    EXPECT_EQ(lm::SceneManager::Get().FindController<SimulacionRival>()->GetPuntosAcumuladosRival(), 50);
    // The player's face reacts and fades away again.
    gm->EmojiUsuario(Emoji::riendo);
    lm::Node* cara = Nodo("Cabecera/anclaEmojiUsuario/usuario");
    ASSERT_NE(cara, nullptr);
    EXPECT_EQ(cara->Find("tipo")->GetText(), "riendo");
    Segundos(1);
    EXPECT_GT(cara->opacity, 0.9f);
    gm->EmojiUsuario(Emoji::ouch);  // a new face replaces the running one at once
    EXPECT_EQ(cara->Find("tipo")->GetText(), "ouch");
    Segundos(4.2f);
    EXPECT_LT(cara->opacity, 0.01f);
    EXPECT_FLOAT_EQ(cara->scale.x, 1);
}

}  // namespace
