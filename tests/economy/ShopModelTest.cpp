// The shop's rules without a screen: the gems each chest needs, the content a chest announces, and the
// reveal's steps on game time.
#include <gtest/gtest.h>

#include "economy/ShopModel.h"

namespace {

using shop::Fase;

// Checks PuedeComprar and ContenidoCofre on plain values, then takes ShopModel through whole
// reveals. Revela loads a reply and starts the Animacion phase, Avanza moves the time on, and
// BotonSiguiente and CerrarAnimacion lead back to Inactiva. The model moves only by the time it is
// given, so Reloj feeds it short frames and the tests look just before and just after each change.
TEST(ShopModel, ChestThresholdsAreFixedWhateverThePrice) {
    struct Caso {
        int cofre, gemas;
        bool puede;
    };
    // Each threshold is tried with one gem less and with the exact amount. Chests 0 and 4 do not
    // exist, so no balance buys them, and the last row shows that chest 1's 120 gems do not open
    // chest 2.
    const Caso casos[] = {{1, 119, false},  {1, 120, true},   {2, 249, false},
                          {2, 250, true},   {3, 449, false},  {3, 450, true},
                          {0, 9999, false}, {4, 9999, false}, {2, 120, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE("chest " + std::to_string(c.cofre) + " with " + std::to_string(c.gemas));
        EXPECT_EQ(shop::PuedeComprar(c.cofre, c.gemas), c.puede);
    }
}

TEST(ShopModel, ContentIsUsesTimesBoostersAndAStrictRead) {
    const lm::Json uno = {{"gem_price", 5},
                          {"booster_uses", 2},
                          {"common_boosters", 1},
                          {"epic_boosters", 1},
                          {"legendary_boosters", 1}};
    // 2 uses x (1 + 1 + 1) boosters; the price plays no part.
    EXPECT_EQ(shop::ContenidoCofre(uno), "6");
    const lm::Json cero = {
        {"booster_uses", 4}, {"common_boosters", 0}, {"epic_boosters", 0}, {"legendary_boosters", 0}};
    // An empty chest is valid content and gives "0", not an error.
    EXPECT_EQ(shop::ContenidoCofre(cero), "0");
    // A missing count throws instead of passing for zero, and so does a count that is text.
    EXPECT_THROW(shop::ContenidoCofre(lm::Json{{"booster_uses", 2}}), std::exception);
    EXPECT_THROW(
        shop::ContenidoCofre(lm::Json{
            {"booster_uses", "x"}, {"common_boosters", 1}, {"epic_boosters", 1}, {"legendary_boosters", 1}}),
        std::exception);
}

// Advances in frames of 1/60 s and tells the phase at each of the given times.
struct Reloj {
    shop::ShopModel& m;
    // Seconds counted by this helper alone: setting it to 0 starts a new count without touching
    // the model.
    float t = 0;
    void Hasta(float hasta) {
        // The small margin absorbs the rounding of many added 1/60 steps, which could otherwise
        // cost an extra frame. The last frame may still pass the target by almost 1/60 s, so the
        // tests keep their times a little away from the limits.
        while (t + 1e-4f < hasta) {
            m.Avanza(1.0f / 60);
            t += 1.0f / 60;
        }
    }
};

TEST(ShopModel, RevealWithCoinsRunsFourSecondsThenCardsAndButtons) {
    shop::ShopModel m;
    m.Revela(2, 1200, 3, "7 boosters");
    EXPECT_EQ(m.CoinsTexto(), "1200 coins");
    EXPECT_EQ(m.GemasTexto(), "3");
    EXPECT_TRUE(m.ConCoins());
    Reloj r{m};
    r.Hasta(3.95f);
    EXPECT_EQ(m.Estado(), Fase::Animacion);
    EXPECT_FALSE(m.TarjetaCoins() || m.TarjetaBoosters());
    r.Hasta(4.02f);
    EXPECT_TRUE(m.TarjetaCoins());
    EXPECT_FALSE(m.TarjetaBoosters());
    EXPECT_FALSE(m.MuestraSiguiente());
    r.Hasta(5.45f);
    EXPECT_FALSE(m.MuestraSiguiente());
    // The button is due at 5.5 s: 4 s of animation plus 1.5 s of card.
    r.Hasta(5.52f);
    EXPECT_TRUE(m.MuestraSiguiente());
    r.Hasta(30);  // the next button waits for the player
    EXPECT_TRUE(m.MuestraSiguiente());

    m.BotonSiguiente();
    EXPECT_FALSE(m.TarjetaCoins());
    EXPECT_TRUE(m.TarjetaBoosters());
    EXPECT_FALSE(m.MuestraSiguiente() || m.MuestraCerrar());
    // The times below count from the press of the next button.
    r.t = 0;
    r.Hasta(1.45f);
    EXPECT_FALSE(m.MuestraCerrar());
    r.Hasta(1.52f);
    EXPECT_TRUE(m.MuestraCerrar());
    EXPECT_EQ(m.Cofre(), 2);
    m.CerrarAnimacion();
    EXPECT_EQ(m.Estado(), Fase::Inactiva);
    EXPECT_EQ(m.Cofre(), 0);
    EXPECT_FALSE(m.TarjetaBoosters() || m.MuestraCerrar());
}

TEST(ShopModel, RevealWithoutCoinsShowsBoostersFirstAndEndsOnNext) {
    shop::ShopModel m;
    m.Revela(1, 0, 0, "4 boosters");
    Reloj r{m};
    r.Hasta(4.02f);
    EXPECT_TRUE(m.TarjetaBoosters());
    EXPECT_FALSE(m.TarjetaCoins());
    r.Hasta(5.52f);
    ASSERT_TRUE(m.MuestraSiguiente());
    m.BotonSiguiente();
    EXPECT_EQ(m.Estado(), Fase::Inactiva);  // no close-button step
    EXPECT_EQ(m.Cofre(), 0);
}

TEST(ShopModel, ASecondReplyRestartsAndAnUnknownChestShowsNothing) {
    shop::ShopModel m;
    m.Revela(3, 100, 0, "1 boosters");
    Reloj r{m};
    // At 5 s the coins card is already up, so the new reply interrupts a reveal halfway and must
    // start again from the animation.
    r.Hasta(5);
    m.Revela(1, 0, 2, "2 boosters");
    EXPECT_EQ(m.Estado(), Fase::Animacion);
    EXPECT_EQ(m.Cofre(), 1);
    EXPECT_EQ(m.GemasTexto(), "2");

    // A chest outside 1 to 3 also drops the reveal of chest 1 that was running; otherwise its next
    // button would be showing after these ten seconds.
    m.Revela(7, 100, 0, "x");
    r.t = 0;
    r.Hasta(10);
    EXPECT_EQ(m.Estado(), Fase::Inactiva);
    EXPECT_FALSE(m.TarjetaCoins() || m.TarjetaBoosters() || m.MuestraSiguiente());
    m.BotonSiguiente();  // nothing to step
    EXPECT_EQ(m.Estado(), Fase::Inactiva);
}

}  // namespace
