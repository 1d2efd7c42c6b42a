// The slot machine screen on the real runtime with virtual time: the spins refill on opening, a win's
// panel and cash, taps during a spin, and a stored refill time that is not a date.
#include <gtest/gtest.h>

#include "../progression/ProgressionFixture.h"
#include "backend/ScreenNames.h"
#include "economy/EconomyScreens.h"
#include "economy/RecargaTiradas.h"
#include "economy/SlotMachineManager.h"

using namespace tragaperras;

class SlotMachineScreen : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        services->SetClock([this] { return ahora; });
        auto& d = *I18NDictionary::dicTranslator;
        d["totalTiradasTragaperras"] = "spins $$$";
        d["cashGanadoTragaperras"] = "cash $$$";
        d["tresTiradasTragaperras"] = "refill in $$$";
        d["hasConseguidoQuinteBilletes"] = "ten cash";
    }
    SlotMachineManager* OpenSlot() {
        RegisterEconomyScreens();
        Open(screens::kTragaperras.str());
        return lm::SceneManager::Get().Active()->GetController<SlotMachineManager>();
    }
    static void Tap(const std::string& path) {
        lm::Node* n = Node(path);
        ASSERT_TRUE(n && n->button && n->button->onClick) << path;
        if (n->button->interactable) n->button->onClick();
    }
    static std::string Text(const std::string& path) { return Node(path)->GetText(); }
    int Tiradas() const { return services->GetTiradasTragaperras(); }
    int64_t ahora = 1798000000;
};

TEST_F(SlotMachineScreen, AWinningSpinStopsTheReelsInTurnThenShowsThePanelAndTheCash) {
    SlotMachineManager* slot = OpenSlot();
    ASSERT_NE(slot, nullptr);
    // First visit ever: five spins, and the refill time is stored.
    EXPECT_EQ(Tiradas(), 5);
    EXPECT_TRUE(pref::tiempo_videos_tragaperras.Exists());
    EXPECT_EQ(Text("tiradasText"), "spins 5");
    EXPECT_EQ(Text("cash/cashGanadoText"), "cash 0");
    EXPECT_EQ(Text("tiempoTiradasText"), "refill in 30 m");

    slot->FijaResultado({CASH, CASH, CASH, true, CASH});
    Tap("Tirada");
    EXPECT_FALSE(Tappable("HomeButton"));
    Seconds(1);
    EXPECT_TRUE(Shown("maquina/rodillo0/scroll"));
    EXPECT_FALSE(Shown("maquina/rodillo0/premio"));
    Seconds(2.1f);  // reel 1 stops at 3 s, the others still spin
    EXPECT_TRUE(Shown("maquina/rodillo0/premio"));
    EXPECT_FALSE(Shown("maquina/rodillo0/scroll"));
    EXPECT_TRUE(Shown("maquina/rodillo2/scroll3"));
    Seconds(2);
    EXPECT_TRUE(Shown("maquina/rodillo2/premio3"));
    EXPECT_FALSE(Shown("enhorabuena"));  // the panel waits 2 s more
    Seconds(2.1f);
    EXPECT_TRUE(Shown("enhorabuena"));
    EXPECT_EQ(Text("enhorabuena/panel/descripcicon"), "ten cash");
    EXPECT_EQ(Text("cash/cashGanadoText"), "cash 10");
    EXPECT_EQ(Tiradas(), 4);
    EXPECT_EQ(Text("tiradasText"), "spins 4");
    EXPECT_TRUE(Tappable("HomeButton"));
    Tap("enhorabuena/panel/continuar");
    EXPECT_FALSE(Shown("enhorabuena"));
}

TEST_F(SlotMachineScreen, TapsDuringASpinManyInOneFrameStartNothingMoreAndPayOnce) {
    SlotMachineManager* slot = OpenSlot();
    slot->FijaResultado({CASH, CASH, CASH, true, CASH});
    for (int i = 0; i < 5; ++i)
        Tap("Tirada");
    for (int f = 0; f < 60 * 8; ++f) {
        slot->Tirada();  // every frame, through the reel stops and the wait for the panel
        slot->Tirada();
        Frame();
    }
    EXPECT_EQ(slot->Modelo().CashGanado(), 10);
    EXPECT_EQ(Text("cash/cashGanadoText"), "cash 10");
    // One spin was paid and taken; the taps after it ended started exactly one more, still spinning.
    EXPECT_EQ(Tiradas(), 4);
    EXPECT_TRUE(slot->Modelo().EnCurso());
}

TEST_F(SlotMachineScreen, WithNoSpinsLeftNothingStartsUntilThirtyMinutesAfterTheRefill) {
    SlotMachineManager* slot = OpenSlot();
    services->SetTiradasTragaperras(0);
    Frame();
    Tap("Tirada");
    Frame();
    EXPECT_FALSE(slot->Modelo().EnCurso());
    EXPECT_EQ(Text("tiradasText"), "spins 0");
    ahora += 29 * 60 + 30;
    Frame();
    EXPECT_EQ(Tiradas(), 0);
    EXPECT_EQ(Text("tiempoTiradasText"), "refill in 0 m");
    ahora += 30;
    Frame();
    EXPECT_EQ(Tiradas(), 5);
    EXPECT_EQ(Text("tiradasText"), "spins 5");
}

TEST_F(SlotMachineScreen, AStoredRefillTimeThatIsNotADateRefillsTheSpinsAndIsLogged) {
    pref::tiempo_videos_tragaperras.Set("25/12/2026 9:00");
    lm::LogCapture log;
    OpenSlot();
    EXPECT_EQ(Tiradas(), 5);
    EXPECT_TRUE(log.Contains(lm::LogLevel::Warning, "not a date"));
    EXPECT_EQ(RecargaTiradas::Lee(pref::tiempo_videos_tragaperras.Get()), ahora);
}

TEST_F(SlotMachineScreen, TheHomeButtonLeavesForHomeOnlyBetweenSpins) {
    RegisterProgressionScreens({}, false);
    SlotMachineManager* slot = OpenSlot();
    slot->FijaResultado({1, 5, 9, false, 0});
    Tap("Tirada");
    slot->GoHome();  // a key press during the spin is ignored too
    Frame();
    EXPECT_EQ(Active(), screens::kTragaperras.str());
    Seconds(6);
    Tap("HomeButton");
    Frame();
    Frame();
    EXPECT_EQ(Active(), screens::kHome.str());
}
