// Small pieces of the progression screens: the island/home button switch, casino backgrounds and the
// scrolling billboard.
#include "ProgressionFixture.h"
#include "platform/Ui.h"
#include "progression/AdministradorDeFondos.h"
#include "progression/TipoValla.h"

namespace {

class PiezasTest : public ProgressionTest {};

TEST_F(PiezasTest, LayoutHomeFlagSwapsIslandButtonsForHomeButtons) {
    Open("Isla2");
    EXPECT_TRUE(Shown("HomeIsland/barraInferior/islandButtons"));
    EXPECT_FALSE(Shown("HomeIsland/barraInferior/homeButtons"));
    // Set before the scene is loaded again, since the check is on the layout a fresh load
    // produces.
    flags->layoutHome = true;
    Open("Isla2");
    EXPECT_FALSE(Shown("HomeIsland/barraInferior/islandButtons"));
    EXPECT_TRUE(Shown("HomeIsland/barraInferior/homeButtons"));
}

TEST_F(PiezasTest, CasinoBackgroundIsTheChosenCasinosEntryClampedToTheList) {
    EXPECT_EQ(AdministradorDeFondos::Indice(3, 16), 3);
    // An index past the end takes the last entry, 15 of 16. An empty list has no entry to give and
    // yields -1.
    EXPECT_EQ(AdministradorDeFondos::Indice(40, 16), 15);
    EXPECT_EQ(AdministradorDeFondos::Indice(2, 0), -1);
    pref::casinoElegido.Set(12);
    Open("Modalidad");
    const auto fondos = AdministradorDeFondos::FondosCasinos();
    // The image is a two-colour gradient. One channel of each end is compared, red of the first
    // colour and blue of the second.
    EXPECT_EQ(Node("BG")->image->color.r, fondos[12].arriba.r);
    EXPECT_EQ(Node("BG")->image->color2.b, fondos[12].abajo.b);
}

TEST_F(PiezasTest, BillboardScrollsBySpeedPerFrameAndWraps) {
    lm::Node raiz("raiz");
    lm::Node* marco = lm::ui::Empty(&raiz, "marco", {}, {200, 100});
    lm::ui::Box(marco, "foto", {}, {200, 100}, lm::Color::Hex(0xFF0000));
    TipoValla valla(marco);
    // The speed is a fraction of the picture's width added on each Update, whatever the frame
    // time. One step of 0.25 on a 200-wide frame moves the picture by -50.
    valla.VallaSpeed = 0.25f;
    valla.Open();
    // Open fills the frame up from one picture to four children.
    ASSERT_EQ(marco->Children().size(), 4u);
    EXPECT_TRUE(marco->clipChildren);
    valla.Update();
    EXPECT_FLOAT_EQ(valla.uvRect.x, 0.25f);
    EXPECT_FLOAT_EQ(valla.uvRect.w, 1.0f);  // the window keeps its size
    EXPECT_FLOAT_EQ(marco->Children()[0]->position.x, -50.0f);
    for (int i = 0; i < 3; ++i)
        valla.Update();
    // uvRect.x itself keeps counting to 1.0 after four steps. Only the drawn position wraps, from
    // -200 back to 0.
    EXPECT_FLOAT_EQ(valla.uvRect.x, 1.0f);
    EXPECT_FLOAT_EQ(marco->Children()[0]->position.x,
                    0.0f);  // a whole turn later the picture is back in place
    EXPECT_FLOAT_EQ(valla.uvRect.y, 0.0f);
}

}  // namespace
