// The daily chest's rules without a screen: the buttons and after-screen parts for each next reward, the
// analytics event of a collect, and the countdown's text.
#include <gtest/gtest.h>

#include "economy/DailyChestModel.h"

namespace {

using daily_chest::Boton;
// One letter per button state, so that a table row spells out the four buttons in order; {C, U, L,
// L} is one collected, one unlocked and two locked.
constexpr auto U = Boton::Desbloqueado;
constexpr auto C = Boton::Recogido;
constexpr auto L = Boton::Bloqueado;

// For a next reward from 1 to 4, the buttons before it are collected, its own is unlocked and the
// later ones are locked. The values 0, 5 and -3 lie outside that range and give four collected
// buttons with default after-screen parts.
TEST(DailyChestModel, ButtonStatesAndAfterScreenPartsByNextReward) {
    struct Caso {
        int next;
        std::array<Boton, 4> botones;
        daily_chest::PartesAfter after;
    };
    // A part left out of a row keeps the default declared in PartesAfter, so changing a default
    // there also changes what these rows expect.
    const Caso casos[] = {
        {0, {C, C, C, C}, {}},
        {1, {U, L, L, L}, {}},
        {2, {C, U, L, L}, {.coinsReward = true, .boosterReward = false, .gems = true, .noAds = false}},
        {3, {C, C, U, L}, {.coinsReward = false, .gemsReward = true, .gems = false, .booster = true}},
        {4, {C, C, C, U}, {.gemsReward = false, .boosterReward = true, .booster = false, .noAds = true}},
        {5, {C, C, C, C}, {}},
        {-3, {C, C, C, C}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("nextRewardID " + std::to_string(c.next));
        const daily_chest::Estado e = daily_chest::EstadoPara(c.next);
        EXPECT_EQ(e.botones, c.botones);
        EXPECT_EQ(e.after, c.after);
    }
    EXPECT_STREQ(daily_chest::ClaveDe(U), "unlocked");
    EXPECT_STREQ(daily_chest::ClaveDe(C), "collected");
    EXPECT_STREQ(daily_chest::ClaveDe(L), "locked");
    EXPECT_EQ(daily_chest::SpriteDe(U), 0);
    EXPECT_EQ(daily_chest::SpriteDe(C), 1);
    EXPECT_EQ(daily_chest::SpriteDe(L), 2);
}

// The argument is the reward that comes next once the collect is done, one past the reward just
// taken: 2 means the first was collected and reports Coins.
TEST(DailyChestModel, CollectEventIsToldByTheNextReward) {
    using daily_chest::Evento;
    EXPECT_EQ(daily_chest::EventoTrasCobro(2), Evento::Coins);
    EXPECT_EQ(daily_chest::EventoTrasCobro(3), Evento::Gems);
    EXPECT_EQ(daily_chest::EventoTrasCobro(4), Evento::Boosts);
    EXPECT_EQ(daily_chest::EventoTrasCobro(5), Evento::Ads);
}

TEST(DailyChestModel, CountdownIsHoursMinutesSecondsOfTheDay) {
    struct Caso {
        float segundos;
        const char* texto;
    };
    // Fractions are dropped, whole days wrap away and negative time shows as zero. For example,
    // 90061 is 86400 + 3600 + 60 + 1, which leaves 01:01:01.
    const Caso casos[] = {{0, "00:00:00"},     {59.9f, "00:00:59"},   {3600, "01:00:00"},
                          {86399, "23:59:59"}, {86400, "00:00:00"},   {90061, "01:01:01"},
                          {-5, "00:00:00"},    {45296.5f, "12:34:56"}};
    for (const Caso& c : casos)
        EXPECT_EQ(daily_chest::Cuenta(c.segundos), c.texto) << c.segundos;
}

}  // namespace
