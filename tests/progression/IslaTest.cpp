// The island maps on screen: unlocking for coins, the animated unlock sequence and its reward, first
// views, entering a casino, and maps drawn from a broken casino list.
#include "ProgressionFixture.h"
#include "backend/PreferenceKeys.h"
#include "platform/Scene.h"
#include "progression/IslaManager.h"
#include "progression/IslaManager3D.h"

namespace {

// Adds nothing to the base and only groups the tests. The anonymous namespace reopened further
// down is the same one, so its test can use this class too.
class IslaTest : public ProgressionTest {};

TEST_F(IslaTest, CostEqualToCoinsUnlocksAndOneCoinShortShowsThePopup) {
    SetCasinos(5);  // casino 6 (cost 600) is next, on island 2
    // One coin less than the cost of 600. Islands hold five casinos each, so casino 6 is the first
    // on Isla2 and its lock is `candado1`.
    services->StateForTests().wallet.userCoins = 599;
    Open("Isla2");
    auto* mapa = lm::SceneManager::Get().FindController<IslaManager>();
    ASSERT_NE(mapa, nullptr);
    EXPECT_TRUE(Shown("candado1"));
    mapa->DesbloqueaCasino(6);
    // Waits past the 3 s the lock takes to open, so a request sent late would also be caught by
    // the zero count below.
    Seconds(3.2f);
    EXPECT_TRUE(Shown("PopUpNoTienesCoins"));
    EXPECT_EQ(http->Count("casino/unlock"), 0);

    services->StateForTests().wallet.userCoins = 600;
    mapa->DesbloqueaCasino(6);
    Seconds(2.9f);
    EXPECT_EQ(http->Count("casino/unlock"), 0);  // the lock opens for 3 s first
    // 2.9 s and then 0.2 s bracket the 3 s mark: no request at 2.9, exactly one at 3.1.
    Seconds(0.2f);
    // ASSERT, because `sent.back()` on the next line needs at least one request.
    ASSERT_EQ(http->Count("casino/unlock"), 1);
    EXPECT_NE(http->sent.back().body.find("casino_id=6"), std::string::npos);
    EXPECT_TRUE(Shown("PopUpCasino6"));
    EXPECT_EQ(Node("PopUpCasino6/enhorabuenaText")->GetText(), "Casino 6 is open! (6)");
}

TEST_F(IslaTest, AnimatedUnlockRunsPopupRewardAndPlayOfferWithTheirTimings) {
    SetCasinos(2);
    services->StateForTests().wallet.userCoins = 5000;
    Open("Isla1_3D");
    auto* mapa = lm::SceneManager::Get().FindController<IslaManager3D>();
    ASSERT_NE(mapa, nullptr);
    mapa->DesbloqueaCasino(3);
    // The mission counter and the remembered casino change at once, before any time passes. The
    // reward and play steps further down work from that remembered number.
    EXPECT_EQ(pref::misionDesbloqueaCasinoDiario.Get(), 1);
    EXPECT_EQ(mapa->casinoDesbloqueadoGuardado, 3);
    Seconds(3.05f);
    EXPECT_TRUE(Shown("PopUpCasino3"));
    EXPECT_FALSE(Shown("fondoIsla"));
    EXPECT_TRUE(Shown("fondoTransicion"));
    EXPECT_FALSE(Shown("PanelTransicion/ContinuarButton"));
    // The continue button comes about 4 s after the popup: still hidden at 6.95 s in total,
    // visible at 7.15 s.
    Seconds(3.9f);
    EXPECT_FALSE(Shown("PanelTransicion/ContinuarButton"));
    Seconds(0.2f);
    EXPECT_TRUE(Shown("PanelTransicion/ContinuarButton"));

    // Casino 3 pays the second slot: casino 3's object says 30 of type 1 (coins). The server's unlock
    // reply already holds the reward; the panel shows it and the balance stays the server's.
    const int coins = services->Wallet().userCoins;
    // `coins` was read after the unlock reply, so the cost is already in it and any change from
    // here on would come from the panel itself.
    mapa->ContinuarARecompensa();
    EXPECT_TRUE(Shown("PanelTransicion/Recompensas"));
    EXPECT_TRUE(Shown("PanelTransicion/RecogerButton"));
    EXPECT_EQ(Node("PanelTransicion/Recompensas/CantidadRecompensa")->GetText(), "30");
    EXPECT_EQ(services->Wallet().userCoins, coins);

    mapa->RecogeryJugar();
    EXPECT_TRUE(Shown("PanelTransicion/JugarButton"));
    EXPECT_TRUE(Shown("PopUpCasino3/CasinoNuevo3"));
    // The close button follows the same pattern with 3 s, counted from RecogeryJugar: hidden at
    // 2.9, shown at 3.1.
    Seconds(2.9f);
    EXPECT_FALSE(Shown("PanelTransicion/CerrarTransicionButton"));
    Seconds(0.2f);
    EXPECT_TRUE(Shown("PanelTransicion/CerrarTransicionButton"));

    mapa->JugarCasinoDesbloqueado();
    Frame();
    EXPECT_EQ(pref::casinoElegido.Get(), 3);
    EXPECT_EQ(Active(), "Modalidad");
}

TEST_F(IslaTest, RewardSlotAndKindByCasino) {
    // Slots start at casino 2 and stop at the fourth: casino 3 gives 3 - 2 = 1, while casino 9
    // stays at 3 instead of reaching 7.
    EXPECT_EQ(IslaManager3D::HuecoRecompensa(2), 0);
    EXPECT_EQ(IslaManager3D::HuecoRecompensa(3), 1);
    EXPECT_EQ(IslaManager3D::HuecoRecompensa(4), 2);
    EXPECT_EQ(IslaManager3D::HuecoRecompensa(5), 3);
    EXPECT_EQ(IslaManager3D::HuecoRecompensa(9), 3);

    // Casino 4 (slot 3): 40 of type 2, gems; casino 5 (slot 4): 50 of type 3, booster uses.
    SetCasinos(3);
    Open("Isla1_3D");
    auto* mapa = lm::SceneManager::Get().FindController<IslaManager3D>();
    const int coins = services->Wallet().userCoins, gems = services->Wallet().usergems,
              uses = services->Boosters().usosBooster;
    // Setting the remembered casino by hand skips the unlock and its waits; ContinuarARecompensa
    // needs only this number to choose the reward.
    mapa->casinoDesbloqueadoGuardado = 4;
    mapa->ContinuarARecompensa();
    EXPECT_EQ(Node("PanelTransicion/Recompensas/CantidadRecompensa")->GetText(), "40");
    mapa->casinoDesbloqueadoGuardado = 5;
    mapa->ContinuarARecompensa();
    EXPECT_EQ(Node("PanelTransicion/Recompensas/CantidadRecompensa")->GetText(), "50");
    // The panel only shows the reward: the balances are the server's, which pays it with the unlock.
    EXPECT_EQ(services->Wallet().userCoins, coins);
    EXPECT_EQ(services->Wallet().usergems, gems);
    EXPECT_EQ(services->Boosters().usosBooster, uses);
}

TEST_F(IslaTest, FirstViewPlaysOnceAndTheThirdIslandCompleteGetsNoCasinoValue) {
    SetCasinos(15);
    Open("Isla3");
    // Index 4 is the fifth casino of the third island, casino 15. The arrays count from 0 within
    // an island, while `primeraVezCasino` takes the casino's global number.
    EXPECT_EQ(lm::SceneManager::Get().FindController<IslaManager>()->animacionesDesbloqueo[4], 1);
    EXPECT_EQ(lm::SceneManager::Get().FindController<IslaManager>()->parametroCasino[4], 0);
    EXPECT_EQ(pref::primeraVezCasino.Get(15), 1);
    Open("Isla3");
    // The second opening finds the stored first-view mark, so the animation stays at 0. The
    // manager is looked up again because the reopened map has its own.
    EXPECT_EQ(lm::SceneManager::Get().FindController<IslaManager>()->animacionesDesbloqueo[4], 0);
    EXPECT_TRUE(Tappable("casinoButton5"));
    EXPECT_TRUE(Shown("mano"));
}

TEST_F(IslaTest, EnteringACasinoStoresItAndOpensTheCardChoice) {
    SetCasinos(4);
    Open("Isla1_3D");
    ASSERT_TRUE(Tappable("casinoButton4"));
    EXPECT_FALSE(Tappable("casinoButton5"));
    // The tap goes through the input system and not straight to onClick, so it also proves that
    // the button can be reached.
    EXPECT_TRUE(lm::Input::TapNode(*Node("casinoButton4")));
    Frame();
    EXPECT_EQ(pref::casinoElegido.Get(), 4);
    EXPECT_EQ(Active(), "Modalidad");
}

TEST_F(IslaTest, BrokenCasinoListShowsLockedIslandsWithoutCrashing) {
    // Casino(n) returns a const reference, so the cast is what lets the test put null where the
    // maps expect an object. All 15 are replaced, which covers the three islands.
    for (int n = 1; n <= 15; ++n)
        const_cast<lm::Json&>(services->Casino(n)) = nullptr;
    for (const char* isla : {"Isla1_3D", "Isla2", "Isla3"}) {
        SCOPED_TRACE(isla);
        Open(isla);
        EXPECT_EQ(Active(), isla);
        EXPECT_FALSE(Tappable("casinoButton2"));
        // A cost that cannot be read shows as "0", and a casino without a readable unlocked mark
        // stays locked.
        EXPECT_EQ(Node("costePill2/coste2Text")->GetText(), "0");
    }
}

}  // namespace

namespace {

// The unlock reply as the server sends it: the new coins and every island's casinos.
lm::Json RespuestaDesbloqueo(int ultimo, int coins) {
    lm::Json islas = lm::Json::array();
    for (int i = 0; i < 3; ++i) {
        lm::Json casinos = lm::Json::array();
        for (int k = 1; k <= 5; ++k) {
            // Global number from island and position: i = 1 and k = 2 give 7, the second casino of
            // island 2, with a cost of 700.
            const int n = 5 * i + k;
            casinos.push_back({{"id", n},
                               {"unlocked", n <= ultimo},
                               {"unlock_coins", 100 * n},
                               {"match_config_items", lm::Json::array()}});
        }
        islas.push_back({{"id", i + 1}, {"casinos", casinos}});
    }
    return {{"user", {{"coins", coins}}}, {"islands", islas}};
}

TEST_F(IslaTest, UnlockReplyReappliesTheMapAndRefreshesTheOverlay) {
    SetCasinos(6);
    services->StateForTests().wallet.userCoins = 900;
    Open("Isla2");
    EXPECT_TRUE(Shown("candado2"));
    // Hands the reply straight to the callback, with no request and no 3 s wait, so the open map
    // has to redraw itself. Casino 7 is the second button here, and casino 8 keeps its lock. The
    // 200 coins match 900 minus the cost of 700.
    services->CompraCasinoCB(RespuestaDesbloqueo(7, 200));
    EXPECT_TRUE(Tappable("casinoButton2"));
    EXPECT_FALSE(Shown("candado2"));
    EXPECT_TRUE(Shown("candado3"));
    EXPECT_EQ(Node("HomeIsland/barraSuperior/coinsUsuarioPill/coinsUsuario")->GetText(), "200");
}

}  // namespace
