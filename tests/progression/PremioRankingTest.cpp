// The ranking prize popup on the island overlay: weekly first, the slots and the medal, the move from
// the position to the prizes, then the monthly prize.
#include "ProgressionFixture.h"
#include "platform/Scene.h"
#include "progression/HomeIslandManager.h"
#include "progression/PremioRanking.h"

namespace {

class PremioRankingTest : public ProgressionTest {
protected:
    // AgregaAIsla needs the scene while it is being built, so the popup is added from the
    // extension callback and handed out through the captured variable. It stays null if the
    // callback did not run, which the test asserts first.
    PremioRanking* Abre() {
        PremioRanking* premio = nullptr;
        Open("Isla1_3D", [&premio](lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home) {
            premio = PremioRanking::AgregaAIsla(escena, overlay, home);
        });
        return premio;
    }
    static bool Visible(lm::Node* n) { return n && n->ActiveInHierarchy(); }
};

TEST_F(PremioRankingTest, WeeklyFirstWithItsSlotsAndMedalThenTheMonthly) {
    (*I18NDictionary::dicTranslator)["semanal"] = "Weekly ranking";
    (*I18NDictionary::dicTranslator)["mensual"] = "Monthly ranking";
    auto& r = services->StateForTests().ranking;
    // A zero amount hides its slot just as a missing key does: coins fill the first slot, while
    // gems and boosters stay hidden. Position 2 picks the pos2 medal.
    r.premioRankingSemanal = {{"coins", 500}, {"gems", 0}, {"ranking_position", 2}};
    r.premioRankingMensual = {{"gems", 40}, {"boosters", 3}, {"ranking_position", 1}};
    r.premioSemanalPendiente = r.premioMensualPendiente = true;
    PremioRanking* p = Abre();
    ASSERT_NE(p, nullptr);
    // Opening the weekly prize clears only its own pending flag. The monthly one stays set, so it
    // is still due after collecting.
    lm::SceneManager::Get().FindController<HomeIslandManager>()->CompruebaPremiosRanking();
    EXPECT_TRUE(Visible(p->popup));
    EXPECT_EQ(p->tituloRanking->GetText(), "Weekly ranking");
    EXPECT_FALSE(services->Ranking().premioSemanalPendiente);
    EXPECT_TRUE(services->Ranking().premioMensualPendiente);
    EXPECT_EQ(p->premioText->GetText(), "500");
    EXPECT_TRUE(p->premioImage->ActiveSelf());
    EXPECT_FALSE(p->premioImage2->ActiveSelf());
    EXPECT_FALSE(p->premioImage3->ActiveSelf());
    EXPECT_TRUE(p->pos2->ActiveSelf());
    EXPECT_FALSE(p->pos1->ActiveSelf());
    EXPECT_TRUE(Visible(p->posicion));
    EXPECT_FALSE(Visible(p->premios));

    p->TransicionPosicionAPremios();
    // 36 frames, enough for the move to finish, so the prizes must have settled at full scale and
    // opacity.
    Seconds(0.6f);
    EXPECT_FALSE(p->posicion->ActiveSelf());
    EXPECT_TRUE(Visible(p->premios));
    EXPECT_FLOAT_EQ(p->premios->scale.x, 1);
    EXPECT_FLOAT_EQ(p->premios->opacity, 1);

    // Collecting the first prize reuses the same popup for the monthly one. The position panel,
    // hidden by the transition, has to return at full scale.
    p->premios->Child("recoger")->button->onClick();
    EXPECT_EQ(p->tituloRanking->GetText(), "Monthly ranking");
    EXPECT_TRUE(Visible(p->posicion));
    EXPECT_FLOAT_EQ(p->posicion->scale.x, 1);
    EXPECT_TRUE(p->pos1->ActiveSelf());
    // The monthly prize has no coins, so the first slot left on by the weekly prize must be
    // switched off again.
    EXPECT_FALSE(p->premioImage->ActiveSelf());
    EXPECT_EQ(p->premioText2->GetText(), "40");
    EXPECT_EQ(p->premioText3->GetText(), "3");
    EXPECT_FALSE(services->Ranking().premioMensualPendiente);

    // Nothing is pending any more, so this time collecting closes the popup.
    p->premios->Child("recoger")->button->onClick();
    EXPECT_FALSE(Visible(p->popup));
}

}  // namespace
