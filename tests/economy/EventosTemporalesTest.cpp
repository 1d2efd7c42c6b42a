// The seasonal themes: the calendar windows, the icon variant they ask for, and flags set by hand.
#include <gtest/gtest.h>

#include <string>

#include "backend/PreferenceKeys.h"
#include "economy/EventosTemporales.h"
#include "platform/Preferences.h"

namespace {

// std::tm counts years from 1900 and months from 0, hence both subtractions. The fields not set
// stay zero, including the weekday, which is not worked out here.
std::tm Fecha(int mes, int dia) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    return t;
}

// The preference store is reset before and after each test, so an icon stored by one test cannot
// decide the result of another.
class EventosTemporalesTest : public ::testing::Test {
protected:
    void SetUp() override { lm::Prefs::SetStore(nullptr); }
    void TearDown() override { lm::Prefs::SetStore(nullptr); }
    // The lambda copies the month and day, so the calendar keeps answering with this date after
    // the helper returns, until the next call replaces it.
    void EnFecha(int mes, int dia) {
        eventos.SetCalendar([mes, dia] { return Fecha(mes, dia); });
    }
    EventosTemporales eventos;
};

// The rows sit on both sides of each edge: Christmas runs from 1 December to 6 January across the
// year's end, summer from 1 June to 31 August, with the edge days included.
TEST_F(EventosTemporalesTest, TheCalendarTurnsEachThemeOnAndOffAtItsEdges) {
    struct Caso {
        int mes, dia;
        bool navidad, verano;
        const char* icono;  // what is stored afterwards; "" for nothing stored
    };
    const Caso casos[] = {
        {11, 30, false, false, ""},     {12, 1, true, false, "Navidad"}, {12, 31, true, false, "Navidad"},
        {1, 6, true, false, "Navidad"}, {1, 7, false, false, ""},        {5, 31, false, false, ""},
        {6, 1, false, true, "Verano"},  {8, 31, false, true, "Verano"},  {9, 1, false, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.dia) + "/" + std::to_string(c.mes));
        // Without this reset, the "Navidad" stored by the 6 January row would still be there for 7
        // January, which expects nothing stored.
        lm::Prefs::SetStore(nullptr);
        // A theme left on from an earlier check is cleared when the date is outside it.
        eventos.esNavidad = eventos.esVerano = true;
        EnFecha(c.mes, c.dia);
        eventos.CompruebaNavidad();
        eventos.CompruebaVerano();
        EXPECT_EQ(eventos.Navidad(), c.navidad);
        EXPECT_EQ(eventos.Verano(), c.verano);
        EXPECT_EQ(lm::Prefs::GetString("icon", ""), c.icono);
    }
}

TEST_F(EventosTemporalesTest, StartingOutOfSeasonPutsTheIconBackToDefault) {
    pref::icon.Set("Verano");
    EnFecha(10, 15);
    eventos.Start();
    EXPECT_FALSE(EventosTemporales::NavidadActiva());
    EXPECT_FALSE(EventosTemporales::VeranoActivo());
    EXPECT_EQ(pref::icon.Get(), "default");

    // Already the default, or never stored: nothing is written.
    lm::Prefs::SetStore(nullptr);
    // Exists looks at the stored key itself, so even writing the value "default" would make the
    // next check fail.
    eventos.Start();
    EXPECT_FALSE(pref::icon.Exists());
}

TEST_F(EventosTemporalesTest, StartingInSeasonAsksForTheSeasonsIcon) {
    EnFecha(12, 24);
    eventos.Start();
    EXPECT_TRUE(EventosTemporales::NavidadActiva());
    EXPECT_EQ(pref::icon.Get(), "Navidad");
}

// The date is 24 December on purpose: were the calendar followed, Christmas would come on and
// summer go off. Instead the flag set by hand and its icon survive Start.
TEST_F(EventosTemporalesTest, FlagsSetByHandStayWhenTheCalendarIsNotFollowed) {
    eventos.segunCalendario = false;
    eventos.esVerano = true;
    pref::icon.Set("Verano");
    EnFecha(12, 24);
    eventos.Start();
    EXPECT_TRUE(eventos.Verano());
    EXPECT_FALSE(eventos.Navidad());
    EXPECT_EQ(pref::icon.Get(), "Verano");

    // With no theme flag left on, Start puts the icon back to the default even though the date is
    // still in the Christmas season.
    eventos.esVerano = false;
    eventos.Start();
    EXPECT_EQ(pref::icon.Get(), "default");
}

}  // namespace
