// The screen table: which screens this build has, that each opens under its own name with its
// controllers, and that a screen still to come is reported missing rather than loaded.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameScreens.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace {

// The engine is one object for the whole process. It is shut down before the screens are
// registered, so nothing left by another test in the same binary leaks in, and again afterwards.
class ScreenTable : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Engine::Get().Shutdown();
        lm::app::RegisterGameScreens();
    }
    void TearDown() override { lm::Engine::Get().Shutdown(); }
    // Looks the screen up in the build's own list without loading it, so the answer does not
    // depend on engine state.
    static bool Built(screens::ScreenName screen) {
        auto built = lm::app::BuiltScreens();
        return std::find(built.begin(), built.end(), screen) != built.end();
    }
};

TEST_F(ScreenTable, TheBuildHasTheRoadOfAMatchAndNotTheScreensStillToCome) {
    for (screens::ScreenName screen :
         {screens::kLoading, screens::kRegister, screens::kModalidad, screens::kBuscarRival,
          screens::kGame1Carton, screens::kGameMulticarton, screens::kResultadosNew, screens::kResultados,
          screens::kIsla1_3D, screens::kIsla2, screens::kIsla3, screens::kRanking, screens::kRanking_home,
          screens::kRuleta, screens::kSocial, screens::kTienda, screens::kTiendaBoosters,
          screens::kBingoMiniGame, screens::kHomeLayout})
        EXPECT_TRUE(Built(screen)) << screen.c_str();
    // A screen that gets built has to move from this list to the one above, and the missing-screen
    // test below needs another example.
    for (screens::ScreenName screen : {screens::kHome})
        EXPECT_FALSE(Built(screen)) << screen.c_str();
    EXPECT_EQ(lm::app::FirstScreen(), "Loading");
}

TEST_F(ScreenTable, EveryBuiltScreenOpensUnderItsNameWithItsControllers) {
    for (screens::ScreenName screen : lm::app::BuiltScreens()) {
        if (screen == screens::kLoading) continue;  // starts the run itself; the start-up tests cover it
        EXPECT_TRUE(screens::Load(screen));
        // One frame runs between the load and the checks, so the change of screen has had its turn
        // to take effect. The ASSERT after it also guards the use of Active() on the next line.
        lm::Engine::Get().Frame(1.0 / 60);
        ASSERT_TRUE(screens::IsActive(screen)) << screen.c_str();
        EXPECT_FALSE(lm::SceneManager::Get().Active()->Controllers().empty()) << screen.c_str();
    }
}

TEST_F(ScreenTable, AScreenStillToComeIsReportedMissingAndTheActiveOneStays) {
    // A known screen is made active first, so there is something that has to stay. The capture
    // starts only after that, which keeps the messages of this first load out of it.
    ASSERT_TRUE(screens::Load(screens::kModalidad));
    lm::Engine::Get().Frame(1.0 / 60);
    lm::LogCapture log;
    EXPECT_FALSE(screens::Load(screens::kHome));
    // This second frame matters: a change of screen wrongly left pending by the refused load would
    // show here.
    lm::Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(screens::IsActive(screens::kModalidad));
    EXPECT_TRUE(log.Contains("Home"));
    EXPECT_EQ(screens::Named("TiendaBoosters"), screens::kTiendaBoosters);
    EXPECT_FALSE(screens::Named("Tiendas").has_value());
}

}  // namespace
