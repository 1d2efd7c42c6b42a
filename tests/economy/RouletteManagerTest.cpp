// The wheel screen on the real runtime with virtual time: what it shows, the two-tap collect, the one
// prize post, and leaving with or without the server's reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../progression/ProgressionFixture.h"
#include "backend/ScreenNames.h"
#include "economy/EconomyScreens.h"
#include "economy/RouletteLayout.h"
#include "economy/RouletteManager.h"
#include "server/GameRules.h"

namespace {

// Value of one field in a form body, compared by whole name, so "coins" does not match
// "subscription_coins". For "gems" in "coins=250&gems=0", the first pair ends at 9 and is passed
// over, the second starts at 10 and gives "0". Values are returned as sent, without decoding.
std::string Field(const std::string& body, const std::string& name) {
    size_t at = 0;
    while (at <= body.size()) {
        size_t amp = body.find('&', at);
        // The last pair has no separator after it, so it runs to the end of the body.
        if (amp == std::string::npos) amp = body.size();
        const std::string pair = body.substr(at, amp - at);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
        // After the last pair this is one past the size, which ends the loop.
        at = amp + 1;
    }
    // A missing field must differ from an empty or zero one, so that a test can't pass on a field
    // that was not sent.
    return "<absent>";
}

}  // namespace

// Setup for the wheel screen. The server's replies are given by calling the service callbacks by
// hand, so a test decides whether and when one arrives.
class RouletteScreen : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        // The wheels the server's rules publish, as the configuration reply brings them.
        services->StateForTests().remote.Apply(lm::server::GameRules::Defaults().ClientConfig());
        services->StateForTests().profile.id = "42";
        services->StateForTests().wallet.usergems = 30;
        // Set so that a test can see the prize post turn it off.
        services->StateForTests().profile.dailyBonusActive = true;
        auto& d = *I18NDictionary::dicTranslator;
        d["ruletaSinRespuesta"] = "not confirmed";
        d["ruletaNoDisponible"] = "resting";
    }
    // Call it after changing the configuration, since the screen takes its labels from there.
    // Tests use the returned controller while the wheel is still the active screen.
    RouletteManager* OpenWheel() {
        RegisterEconomyScreens();
        Open(screens::kRuleta.str());
        return lm::SceneManager::Get().Active()->GetController<RouletteManager>();
    }
    // Runs the click handler directly and does not ask whether the button is tappable. Tests use
    // this to press a disabled spin button and to tap several times within one frame.
    static void Tap(const std::string& path) {
        lm::Node* n = Node(path);
        ASSERT_TRUE(n && n->button && n->button->onClick) << path;
        n->button->onClick();
    }
    // Spins from rest and runs until the first prize is shown.
    void SpinToFirstPrize(RouletteManager* wheel) {
        // The second wheel is the faster, so it stops after the first prize is already shown.
        wheel->FijaTirada(0, 0, 800, 1199);
        // The loop after this tap is bounded at 3600 frames, so a wheel that does not stop fails
        // the check below instead of hanging the test.
        Tap("spinbutton");
        for (int i = 0; i < 60 * 60 && !Shown("boton"); ++i)
            Frame();
        ASSERT_TRUE(Shown("boton"));
        ASSERT_FALSE(wheel->Modelo().Spinning());
    }
    // The first collect tap, then frames until the second prize is shown.
    void CollectFirstPrize() {
        // The second prize appears some frames after this tap. The wait is bounded and checks
        // nothing itself, so callers test the outcome.
        Tap("boton");
        for (int i = 0; i < 60 * 30 && !Shown("reward_spotp"); ++i)
            Frame();
    }
    int PrizePosts() const { return http->Count("/roulette/prize"); }
};

TEST_F(RouletteScreen, OpensWithTheServersLabelsAndTheHeader) {
    RouletteManager* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    // Held in a local because `rules` refers into it for the whole loop.
    const lm::server::GameRules serverRules = lm::server::GameRules::Defaults();
    const auto& rules = serverRules["roulette"];
    for (int i = 0; i < 12; ++i) {
        const std::string first = "rouletteF/premios/premio" + std::to_string(i);
        const std::string second = "rouletteS/premios/premio" + std::to_string(i);
        EXPECT_EQ(Node(first)->text->text, std::to_string(rules["first"][i]["reward_amount"].get<int>()));
        EXPECT_EQ(Node(second)->text->text, std::to_string(rules["second"][i]["reward_amount"].get<int>()));
        // Reward type 1 is coins, and the other type on the wheel is expected to carry the gem
        // icon.
        const bool coins = rules["first"][i]["reward_type"] == 1;
        EXPECT_EQ(Node(first + "/icono")->text->text, lm::IconText(coins ? lm::Icon::Coin : lm::Icon::Gem));
    }
    EXPECT_EQ(Node("barra/coinsUsuarioPill/coinsUsuario")->text->text, "1000");
    EXPECT_EQ(Node("barra/gemasUsuarioPill/gemasUsuario")->text->text, "30");
    // Opening the screen is enough to set this; nothing has been spun yet.
    EXPECT_EQ(pref::misionRuletaDiaria.Get(), 1);
    EXPECT_TRUE(Tappable("spinbutton"));
    EXPECT_FALSE(Shown("boton"));
}

TEST_F(RouletteScreen, WithoutTheServersWheelsThereIsNothingToSpin) {
    // Emptying one wheel is enough to disable the spin, though the second still has its labels.
    services->StateForTests().remote.ruletaF.clear();
    OpenWheel();
    EXPECT_FALSE(Tappable("spinbutton"));
    EXPECT_EQ(Node("chatbox1/Text")->text->text, "resting");
    Tap("spinbutton");
    // A spin takes 4 s of ramp and roughly 4 s of slowing down at 60 frames a second, so 20 s
    // would have revealed a prize.
    Seconds(20);
    EXPECT_FALSE(Shown("boton"));
}

TEST_F(RouletteScreen, TwoTapsCollectBothPrizesInOnePost) {
    RouletteManager* wheel = OpenWheel();
    SpinToFirstPrize(wheel);
    // A copy, taken before the second prize is recorded, so it holds the first wheel's result
    // alone.
    const roulette::Premios first = wheel->Premios();
    // The first wheel's labels lie half a turn from its sectors, so the sector must go through
    // EtiquetaPrimera before it can index them: sector 0 reads label 6.
    const int sectorF = wheel->Modelo().SectorPrimera();
    const player::PremioRuleta& shownF =
        wheel->EtiquetasF()[static_cast<size_t>(roulette::EtiquetaPrimera(sectorF))];
    EXPECT_EQ(Node("quantity")->text->text, std::to_string(shownF.cantidad));
    EXPECT_EQ(Node("chatbox2/cantidad")->text->text, std::to_string(shownF.cantidad));
    // A prize is either coins or gems and the other field stays 0, so the sum is the amount won,
    // whichever kind it was.
    EXPECT_EQ(first.coinsfree + first.gemasfree, shownF.cantidad);
    // The spin is once a visit.
    Tap("spinbutton");
    EXPECT_FALSE(wheel->Modelo().Spinning());

    CollectFirstPrize();  // releases the second prize only
    EXPECT_EQ(PrizePosts(), 0);
    // The second wheel's labels are in sector order, so its sector is the index as it stands.
    const int sectorS = wheel->Modelo().SectorSegunda();
    const player::PremioRuleta& shownS = wheel->EtiquetasS()[static_cast<size_t>(sectorS)];
    EXPECT_TRUE(Shown("reward_spotp"));
    EXPECT_FALSE(Shown("reward_spotf"));
    EXPECT_EQ(Node("quantity")->text->text, std::to_string(shownS.cantidad));

    // However many taps arrive in the frame, one post.
    Tap("boton");
    Tap("boton");
    Tap("boton");
    ASSERT_EQ(PrizePosts(), 1);
    // Read again now that both prizes are recorded; the earlier copy lacks the second.
    const roulette::Premios& p = wheel->Premios();
    const std::string& body = http->sent.back().body;
    EXPECT_EQ(Field(body, "coins"), std::to_string(p.coinsfree));
    EXPECT_EQ(Field(body, "gems"), std::to_string(p.gemasfree));
    EXPECT_EQ(Field(body, "subscription_coins"), std::to_string(p.coinspremium));
    EXPECT_EQ(Field(body, "subscription_gems"), std::to_string(p.gemaspremium));
    EXPECT_EQ(p.coinspremium + p.gemaspremium, shownS.cantidad);
    // Posting already marks the visit as done, before the server answers: the bonus is no longer
    // active, the shown count moves on and the home will focus on the casino.
    EXPECT_TRUE(services->Flags().esperandoRespuestaRuleta);
    EXPECT_FALSE(services->Profile().dailyBonusActive);
    EXPECT_EQ(services->Profile().dailyVecesMostrado, 2);
    EXPECT_TRUE(services->Flags().focusOnCasino);

    // The reply's balances, then the island.
    services->SendRuletaCB(
        {{"user", {{"coins", 1100}, {"gems", 35}, {"booster_uses", 5}, {"boosters", lm::Json::array()}}}});
    // Half a second is enough once the reply is in; without one the screen waits for its time
    // limit.
    Seconds(0.5f);
    EXPECT_EQ(Active(), "Isla1_3D");
}

TEST_F(RouletteScreen, ASecondTapBeforeTheSecondPrizeSendsItAsNothing) {
    RouletteManager* wheel = OpenWheel();
    SpinToFirstPrize(wheel);
    Tap("boton");
    Tap("boton");  // the same frame: the second wheel's prize is not recorded yet
    ASSERT_EQ(PrizePosts(), 1);
    const std::string& body = http->sent.back().body;
    // The second wheel's prize was still unrecorded when the post was built, so its fields go out
    // as 0.
    EXPECT_EQ(Field(body, "subscription_coins"), "0");
    EXPECT_EQ(Field(body, "subscription_gems"), "0");
    // The two values are joined as text: 250 coins and no gems give "2500", and "00" appears only
    // if both are zero.
    EXPECT_NE(Field(body, "coins") + Field(body, "gems"), "00");
    // Not sent, so not shown as won.
    Seconds(2);
    EXPECT_FALSE(Shown("reward_spotp"));
    EXPECT_FALSE(Shown("chatbox2"));
}

TEST_F(RouletteScreen, BothCoinPrizesSendNoGems) {
    auto& remote = services->StateForTests().remote;
    // Each label keeps its amount and becomes a coin prize, so the outcome does not depend on
    // where the wheels stop. This is done before the screen opens.
    for (auto* wheel : {&remote.ruletaF, &remote.ruletaS})
        for (player::PremioRuleta& label : *wheel)
            label = {label.cantidad, RouletteManager::kIconoCoins};
    RouletteManager* wheel = OpenWheel();
    SpinToFirstPrize(wheel);
    CollectFirstPrize();
    Tap("boton");
    ASSERT_EQ(PrizePosts(), 1);
    const std::string& body = http->sent.back().body;
    EXPECT_EQ(Field(body, "gems"), "0");
    EXPECT_EQ(Field(body, "subscription_gems"), "0");
    // std::stoi throws on "<absent>", so a missing field fails here too.
    EXPECT_GT(std::stoi(Field(body, "coins")), 0);
    EXPECT_GT(std::stoi(Field(body, "subscription_coins")), 0);
}

TEST_F(RouletteScreen, NoReplyGivesUpAfterTheClientsTimeoutWithoutShowingThePrize) {
    RouletteManager* wheel = OpenWheel();
    SpinToFirstPrize(wheel);
    CollectFirstPrize();
    Tap("boton");
    // The wait is the client's own request timeout plus a margin, so the screen does not give up
    // before the request itself could.
    const float limit =
        static_cast<float>(services->Config().httpTimeoutSeconds) + RouletteManager::kMargenRespuesta;
    Seconds(limit - 1);
    EXPECT_EQ(Active(), "Ruleta");
    // Ends half a second past the limit, as the last check was one second before it.
    Seconds(1.5f);
    ASSERT_TRUE(Shown("avisoPantalla"));
    EXPECT_EQ(Node("avisoPantalla/Text")->text->text, "not confirmed");
    // The header keeps the old balance: a prize that was not confirmed is not added on the client.
    // The wallet is checked for the same at the end.
    EXPECT_EQ(Node("barra/coinsUsuarioPill/coinsUsuario")->text->text, "1000");
    Seconds(RouletteManager::kAvisoSegundos + 0.5f);
    EXPECT_EQ(Active(), "Isla1_3D");
    EXPECT_EQ(services->Wallet().userCoins, 1000);
}

TEST_F(RouletteScreen, ARefusedPrizeLeavesAtOnceWithTheNotice) {
    RouletteManager* wheel = OpenWheel();
    SpinToFirstPrize(wheel);
    CollectFirstPrize();
    Tap("boton");
    // A reported failure skips the wait; the notice must be up within a tenth of a second. It then
    // stays its usual time before the island loads.
    services->SendRuletaFailed();
    Seconds(0.1f);
    ASSERT_TRUE(Shown("avisoPantalla"));
    Seconds(RouletteManager::kAvisoSegundos + 0.5f);
    EXPECT_EQ(Active(), "Isla1_3D");
}

TEST_F(RouletteScreen, ClosingLeavesAtOnceAndSendsNothing) {
    OpenWheel();
    Tap("cerrar");
    Seconds(0.1f);
    EXPECT_EQ(Active(), "Isla1_3D");
    EXPECT_EQ(PrizePosts(), 0);
    // Closing counts as one showing, just as posting a prize does, even though nothing was spun.
    EXPECT_EQ(services->Profile().dailyVecesMostrado, 2);
}
