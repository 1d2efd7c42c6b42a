// The shop screen on the real runtime with virtual time: the header and prices from the configuration,
// the no-gems pop-up, one request a tap, the reveal drawn from the reply, and replies that are late,
// malformed or never come.
#include <gtest/gtest.h>

#include <string>

#include "EconomyFixture.h"
#include "backend/ScreenNames.h"
#include "economy/EconomyScreens.h"
#include "economy/ShopManager.h"
#include "server/GameRules.h"

namespace {

// Drives the shop screen by node path and checks its texts, its visible nodes and the requests
// recorded by http. The tests set balances and flags in services first and then call OpenShop, so
// the screen opens with those values. Replies do not travel through http: a test hands the JSON
// straight to CompraCajaCB or PostComprarCoinsPorGemasCB, and EndRequest separately clears the
// flag that marks a request as outstanding. Seconds and Frame move the virtual clock, and the
// reveal's cards and buttons depend on it.
class ShopScreen : public EconomyTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below change its services. The 1000
        // coins that some tests expect are not set in this class.
        EconomyTest::SetUp();
        // The shop's lists as the server's rules publish them.
        services->StateForTests().remote.Apply(lm::server::GameRules::Defaults().ClientConfig());
        // 300 gems are enough for chest 1 (120) and chest 2 (250) but not for chest 3 (450), so a
        // test that buys chest 3 has to raise the balance before opening the shop.
        services->StateForTests().wallet.usergems = 300;
        services->StateForTests().boosters.usosBooster = 5;
    }
    ShopManager* OpenShop(screens::ScreenName escena = screens::kTienda) {
        // The screens must be registered before Open can find them by name. The controller is then
        // taken from whichever scene is active, so this works for the plain shop and for
        // kTiendaBoosters alike.
        RegisterEconomyScreens();
        Open(escena.str());
        return lm::SceneManager::Get().Active()->GetController<ShopManager>();
    }
    // The chest number appears in the group and again in its children: Chest(2) + "comprarCofre2"
    // is "cofres/cofre2/comprarCofre2".
    static std::string Chest(int n) { return "cofres/cofre" + std::to_string(n) + "/"; }
    int Purchases() const { return http->Count("/shop/chest/buy"); }
    // A chest reply as the server sends it: the user after the purchase and what the chest held.
    static lm::Json ChestReply(int coins, int gems, int uses, int userGems = 180) {
        // The fixed 2500 coins differ from the 1000 at the start, so seeing 2500 proves that the
        // reply was stored. The default of 180 gems is 300 less the 120 of chest 1.
        return {
            {"user",
             {{"coins", 2500}, {"gems", userGems}, {"booster_uses", 11}, {"boosters", lm::Json::array()}}},
            {"chest", {{"coins", coins}, {"gems", gems}, {"booster_uses", uses}}}};
    }
    // Ends the outstanding request as the request frame does, whatever its answer.
    void EndRequest() { services->StateForTests().flags.esperandoTienda = false; }
};

TEST_F(ShopScreen, OpensWithTheServersBalancesPricesAndOffer) {
    // With this flag on, each chest's label shows a computed number of boosters; with it off, the
    // label keeps its translated word.
    flags->boostersObligatorios = true;
    ShopManager* shop = OpenShop(screens::kTiendaBoosters);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(Text("barra/coinsUsuarioPill/coinsUsuario"), "1000");
    EXPECT_EQ(Text("barra/gemasUsuarioPill/gemasUsuario"), "300");
    EXPECT_EQ(Text("ofertas/gemasPill/gemasUsuario"), "300");
    EXPECT_EQ(Text("barra/usosBoosterPill/usosBooster"), "5");
    EXPECT_EQ(Text("cofres/usosPill/usosBooster"), "5");
    // The expected numbers come from the same defaults that SetUp applied, so a change of price or
    // content in the rules needs no edit here.
    const lm::server::GameRules rules = lm::server::GameRules::Defaults();
    for (int n = 1; n <= 3; ++n) {
        // Nodes count chests from 1, the rules' array from 0.
        const auto& c = rules["chests"][n - 1];
        EXPECT_EQ(Text(Chest(n) + "comprarCofre" + std::to_string(n) + "/precioCaja" + std::to_string(n)),
                  std::to_string(c["gem_price"].get<int>()));
        // One use of a chest gives boosters of all three rarities, so the total is uses times
        // their sum: 3 uses of 3 boosters make 9.
        const int contenido =
            c["booster_uses"].get<int>() * (c["common_boosters"].get<int>() + c["epic_boosters"].get<int>() +
                                            c["legendary_boosters"].get<int>());
        EXPECT_EQ(Text(Chest(n) + "contenido/cantidadCofre" + std::to_string(n)), std::to_string(contenido));
    }
    // The id is held as text because it goes as it is into the form body, after "item_id=".
    EXPECT_EQ(shop->IDCompraDeCoins, std::to_string(rules["gem_shop_items"][0]["id"].get<int>()));
    EXPECT_EQ(Text("ofertas/ofertaCoins/coinsOferta"),
              std::to_string(rules["gem_shop_items"][0]["coins"].get<int>()));
}

TEST_F(ShopScreen, WithoutTheFlagTheContentLabelsKeepTheirText) {
    // The word is put in the dictionary before the shop opens, so that the labels have a known
    // text to keep.
    I18NDictionary::dicTranslator->insert_or_assign("boosters", "Boosters");
    OpenShop();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Text(Chest(n) + "contenido/cantidadCofre" + std::to_string(n)), "Boosters");
}

TEST_F(ShopScreen, TooFewGemsShowsThePopUpAndSendsNothing) {
    // 249 is one gem short of chest 2 and still more than chest 1 needs, so one balance covers
    // both the refusal and the purchase that follows.
    services->StateForTests().wallet.usergems = 249;
    OpenShop();
    Tap(Chest(2) + "comprarCofre2");
    EXPECT_TRUE(Shown("popUpSinGemas"));
    EXPECT_EQ(Purchases(), 0);
    Tap("popUpSinGemas/panel/cerrar");
    EXPECT_FALSE(Shown("popUpSinGemas"));
    // This purchase also proves that the refused tap left no request marked as outstanding, which
    // would have blocked it.
    Tap(Chest(1) + "comprarCofre1");
    EXPECT_FALSE(Shown("popUpSinGemas"));
    EXPECT_EQ(Purchases(), 1);
    EXPECT_NE(http->sent.back().body.find("chest_id=1"), std::string::npos);
}

TEST_F(ShopScreen, ManyTapsSendOnePurchaseUntilItEnds) {
    ShopManager* shop = OpenShop();
    Tap(Chest(1) + "comprarCofre1");
    Tap(Chest(1) + "comprarCofre1");
    Tap(Chest(2) + "comprarCofre2");
    // The exchange is held back by the pending chest purchase too: one guard covers both kinds of
    // request.
    Tap("ofertas/ofertaCoins/compraCoins");
    EXPECT_EQ(Purchases(), 1);
    EXPECT_EQ(http->Count("/shop/gems/buy"), 0);
    // The ignored tap on chest 2 must not replace the number of the chest being bought.
    EXPECT_EQ(shop->ultimoCofreComprado, 1);
    // A failed purchase starts nothing and leaves the header as the server last gave it.
    EndRequest();
    // Six seconds outlast the 4 s animation and the 1.5 s wait for its button, so a reveal started
    // by mistake would be on screen.
    Seconds(6);
    EXPECT_FALSE(Shown("revelacion"));
    EXPECT_EQ(Text("barra/gemasUsuarioPill/gemasUsuario"), "300");
    Tap("ofertas/ofertaCoins/compraCoins");
    EXPECT_EQ(http->Count("/shop/gems/buy"), 1);
    EXPECT_NE(http->sent.back().body.find("item_id=" + shop->IDCompraDeCoins), std::string::npos);
}

TEST_F(ShopScreen, TheRevealPlaysOnTheVirtualClockAndTheBoosterCardRepeatsTheLabel) {
    flags->boostersObligatorios = true;
    OpenShop();
    Tap(Chest(2) + "comprarCofre2");
    EndRequest();
    // If the label came from the reply, the card would read 999 instead of the configured total.
    services->CompraCajaCB(ChestReply(1800, 0, 999));
    EXPECT_EQ(Text("barra/gemasUsuarioPill/gemasUsuario"), "180");
    EXPECT_EQ(Text("barra/coinsUsuarioPill/coinsUsuario"), "2500");
    EXPECT_TRUE(Shown("revelacion/RawImageCofre2"));
    EXPECT_TRUE(Shown("revelacion/VideoPlayerCofre2"));
    EXPECT_FALSE(Shown("revelacion/VideoPlayerCofre1"));
    EXPECT_EQ(Text("revelacion/tarjetaCoins/coinsDadasText"), "1800 coins");
    // 3 uses x 3 boosters, whatever the reply counted.
    EXPECT_EQ(Text("revelacion/tarjetaBoosters/boostersDadosText"), "9 boosters");
    // The clock stands at 3.9 s here and at 4.1 s after the next step, on both sides of the 4 s
    // animation. Another 1.5 s makes 5.6 s, just past the button's time of 5.5 s.
    Seconds(3.9f);
    EXPECT_FALSE(Shown("revelacion/tarjetaCoins"));
    Seconds(0.2f);
    EXPECT_TRUE(Shown("revelacion/tarjetaCoins"));
    EXPECT_FALSE(Shown("revelacion/botonSiguiente"));
    Seconds(1.5f);
    ASSERT_TRUE(Shown("revelacion/botonSiguiente"));
    Tap("revelacion/botonSiguiente");
    EXPECT_FALSE(Shown("revelacion/tarjetaCoins"));
    EXPECT_TRUE(Shown("revelacion/tarjetaBoosters"));
    // The second card has its own 1.5 s wait, counted from the tap and not from the start of the
    // reveal.
    Seconds(1.6f);
    ASSERT_TRUE(Shown("revelacion/botonCerrar"));
    Tap("revelacion/botonCerrar");
    EXPECT_FALSE(Shown("revelacion"));
    EXPECT_FALSE(Shown("revelacion/RawImageCofre2"));
}

TEST_F(ShopScreen, WithoutTheFlagTheBoosterCardShowsTheServersUses) {
    // 450 is the exact minimum for chest 3.
    services->StateForTests().wallet.usergems = 450;
    OpenShop();
    Tap(Chest(3) + "comprarCofre3");
    services->CompraCajaCB(ChestReply(0, 10, 16));
    EXPECT_EQ(Text("revelacion/tarjetaBoosters/boostersDadosText"), "16 boosters");
    Seconds(4.1f);
    EXPECT_TRUE(Shown("revelacion/tarjetaBoosters"));  // no coins: the booster card first
    Seconds(1.5f);
    // With no coins there is just one card, so the next button ends the reveal and no close button
    // follows.
    Tap("revelacion/botonSiguiente");
    EXPECT_FALSE(Shown("revelacion"));
}

TEST_F(ShopScreen, AMalformedChestStartsNoRevealButTheHeaderShowsTheServersBalances) {
    OpenShop();
    Tap(Chest(1) + "comprarCofre1");
    lm::Json reply = ChestReply(500, 0, 4, 180);
    // The user part is still valid, so its balances are stored before the read of the chest
    // throws.
    reply["chest"]["coins"] = "lots";
    // The handler stops at the field (the request frame logs it); the balances before it are kept.
    EXPECT_ANY_THROW(services->CompraCajaCB(reply));
    Seconds(6);
    EXPECT_FALSE(Shown("revelacion"));
    EXPECT_EQ(Text("barra/gemasUsuarioPill/gemasUsuario"), "180");
    // A user object malformed halfway changes no balance at all.
    lm::Json halfway = ChestReply(500, 0, 4, 60);
    // Coins and gems come before this field and are valid. Gems at 60 afterwards would mean that
    // the fields were written one by one rather than after all had been read.
    halfway["user"]["booster_uses"] = nullptr;
    EXPECT_ANY_THROW(services->CompraCajaCB(halfway));
    EXPECT_EQ(services->Wallet().usergems, 180);
    EXPECT_EQ(services->Wallet().userCoins, 2500);
}

TEST_F(ShopScreen, GemsForCoinsStoresAllOrNothing) {
    OpenShop();
    const lm::Json malformed = {{"user", {{"coins", 9000}, {"gems", 10}, {"booster_uses", "?"}}}};
    EXPECT_ANY_THROW(services->PostComprarCoinsPorGemasCB(malformed));
    EXPECT_EQ(services->Wallet().userCoins, 1000);
    EXPECT_EQ(services->Wallet().usergems, 300);
    // The exchange refreshes both gem labels, the one in the bar and the one beside the offers.
    services->PostComprarCoinsPorGemasCB({{"user", {{"coins", 3500}, {"gems", 280}, {"booster_uses", 5}}}});
    EXPECT_EQ(Text("barra/coinsUsuarioPill/coinsUsuario"), "3500");
    EXPECT_EQ(Text("ofertas/gemasPill/gemasUsuario"), "280");
}

TEST_F(ShopScreen, AReplyAfterLeavingOnlyUpdatesTheBalances) {
    OpenShop();
    Tap(Chest(1) + "comprarCofre1");
    Tap("cerrar");  // back to the island
    // The change of scene needs a frame to happen. The check after it makes sure that the reply
    // really arrives with the shop gone.
    Frame();
    ASSERT_NE(Active(), screens::kTienda.str());
    services->CompraCajaCB(ChestReply(700, 0, 4, 180));
    Frame();
    EXPECT_EQ(services->Wallet().usergems, 180);
    EXPECT_EQ(services->Wallet().userCoins, 2500);
    // The late reply must not bring the shop's nodes back.
    EXPECT_EQ(Node("revelacion"), nullptr);
}

TEST_F(ShopScreen, TheFreeGemsVideoIsAskedOnceAFrame) {
    VideoSource videos;
    videos.ready = true;
    lm::AdsPlatform::SetMediation(&videos);
    ZebAds ads;
    // With the direct route off, the video is asked of the mediation source, whose counter this
    // test reads.
    ads.useTappxDirect = false;
    ZebAds::instance = &ads;
    OpenShop();
    // Opening the shop may already have asked the source, so the count restarts to cover the two
    // taps alone.
    videos.asked = 0;
    Tap("ofertas/ofertaVideo/verVideo");
    Tap("ofertas/ofertaVideo/verVideo");
    // No Frame runs between the taps, so both fall in the same frame and the second is dropped.
    EXPECT_EQ(videos.asked, 1);
    EXPECT_TRUE(ads.sonGemas);
    EXPECT_EQ(ads.placementAd, services->Remote().placementGems);
    // The global pointer refers to a local object and has to be cleared before that object goes
    // out of scope.
    ZebAds::instance = nullptr;
}

}  // namespace
