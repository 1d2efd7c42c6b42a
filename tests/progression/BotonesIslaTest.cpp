// The island's buttons as a player meets them: each one either opens its screen or says that the screen
// is not open yet; Exit ends the game; the billboards take turns, scroll and lead to their features.
#include "ProgressionFixture.h"
#include "platform/Ui.h"
#include "progression/HomeIslandManager.h"
#include "progression/PantallaPendiente.h"
#include "progression/TipoValla.h"
#include "progression/VallasLayout.h"

namespace {

class BotonesIslaTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        (*I18NDictionary::dicTranslator)["pantallaNoDisponible"] = "Coming soon";
        (*I18NDictionary::dicTranslator)["noHayVideo"] = "No video";
        SetCasinos(7);
    }
    void AbreIsla() {
        Open("Isla2");
        ASSERT_EQ(Active(), "Isla2");
    }
    // Taps the node through ordinary hit-testing, as a player's finger would.
    static void Toca(const std::string& ruta) {
        lm::Node* n = Node(ruta);
        ASSERT_NE(n, nullptr) << ruta;
        ASSERT_TRUE(n->ActiveInHierarchy()) << ruta;
        ASSERT_TRUE(lm::Input::TapNode(*n)) << ruta << " is not reached by a tap";
        Frame();
    }
    static std::string Aviso() {
        lm::Node* n = Node(PantallaPendiente::kNodo);
        return n && !n->PendingDestroy() ? n->Child("Text")->GetText() : "";
    }
};

TEST_F(BotonesIslaTest, ButtonsOfMissingScreensSayTheScreenIsNotOpenYet) {
    struct Caso {
        std::string boton;
        std::string aviso;
    };
    const Caso casos[] = {
        {"HomeIsland/rankingButton", "Coming soon"},
        {"HomeIsland/tiendaButton", "Coming soon"},
        {"HomeIsland/botonInventarioBoosters", "Coming soon"},
        {"HomeIsland/barraSuperior/coinsUsuarioPill/mas", "Coming soon"},
        {"HomeIsland/barraSuperior/gemasUsuarioPill/mas", "Coming soon"},
        {"HomeIsland/barraInferior/amigosButton", "Coming soon"},
        {"HomeIsland/barraInferior/amigosButton/bocadilloSocial", "Coming soon"},
        {"HomeIsland/freeCoins", "No video"},  // no rewarded video is ready
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        AbreIsla();
        Node("HomeIsland/botonInventarioBoosters")->SetActive(true);
        Node("HomeIsland/freeCoins")->SetActive(true);
        Node("HomeIsland/barraInferior/amigosButton/bocadilloSocial")->SetActive(true);
        Toca(c.boton);
        EXPECT_EQ(Aviso(), c.aviso);
        EXPECT_EQ(Active(), "Isla2");
        // The notice goes by itself.
        Seconds(PantallaPendiente::kSegundos + 0.5f);
        EXPECT_EQ(Aviso(), "");
    }
    // "More games" and the second menu's mini-game.
    AbreIsla();
    Toca("HomeIsland/barraInferior/segundoMenuButton");
    Seconds(0.4f);
    Toca("HomeIsland/barraInferior/SecondMenu/1");
    EXPECT_EQ(Aviso(), "Coming soon");
    Toca("HomeIsland/barraInferior/SecondMenu/2");
    EXPECT_EQ(Aviso(), "Coming soon");
}

TEST_F(BotonesIslaTest, AButtonOpensItsScreenOnceOneOfThatNameExists) {
    lm::SceneManager::Get().Register("Ranking_home", [](lm::Scene&) {});
    lm::SceneManager::Get().Register("Tienda", [](lm::Scene&) {});
    AbreIsla();
    Toca("HomeIsland/rankingButton");
    Frame();
    EXPECT_EQ(Active(), "Ranking_home");
    AbreIsla();
    Toca("HomeIsland/tiendaButton");
    Frame();
    EXPECT_EQ(Active(), "Tienda");
}

TEST_F(BotonesIslaTest, ExitEndsTheGameInsteadOfReloadingTheIsland) {
    AbreIsla();
    lm::Scene* antes = lm::SceneManager::Get().Active();
    Toca("HomeIsland/barraInferior/menuButton");
    Toca("HomeIsland/menu/panel/salirButton");
    EXPECT_TRUE(lm::Engine::Get().QuitRequested());
    Frame();
    EXPECT_EQ(lm::SceneManager::Get().Active(), antes);  // no reload
}

TEST_F(BotonesIslaTest, BillboardsTakeTurnsScrollAndLeadToTheirFeatures) {
    AbreIsla();
    auto mostrado = [] {
        std::string s;
        for (int k = 1; k <= 3; ++k)
            if (Shown("Vallas/Valla" + std::to_string(k))) s += std::to_string(k);
        return s;
    };
    EXPECT_EQ(mostrado(), "1");
    lm::Node* copia = Node("Vallas/Valla1/marco")->Children()[0].get();
    const float x0 = copia->position.x;
    Seconds(6.05f);
    EXPECT_EQ(mostrado(), "2");
    EXPECT_NE(copia->position.x, x0);  // the pattern scrolls every frame
    Seconds(6);
    EXPECT_EQ(mostrado(), "3");
    Seconds(6);
    EXPECT_EQ(mostrado(), "1");

    // Each board leads where its feature lives: the notice while that screen is missing, else the screen.
    Toca("Vallas/Valla1");
    EXPECT_EQ(Aviso(), "Coming soon");
    for (int k = 1; k <= 3; ++k)
        lm::SceneManager::Get().Register(vallas_layout::EscenaDeValla(k), [](lm::Scene&) {});
    const std::string esperadas[] = {"Ruleta", "BingoMiniGame", "Ranking_home"};
    for (int k = 1; k <= 3; ++k) {
        AbreIsla();
        for (int j = 1; j <= 3; ++j)
            Node("Vallas/Valla" + std::to_string(j))->SetActive(j == k);
        Toca("Vallas/Valla" + std::to_string(k));
        Frame();
        EXPECT_EQ(Active(), esperadas[k - 1]);
    }
}

}  // namespace
