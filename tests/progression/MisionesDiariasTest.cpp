// The daily missions' cycle over dates, the block texts and the shared prize table.
#include <gtest/gtest.h>

#include <memory>

#include "backend/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "progression/MisionesDiarias.h"

namespace {

class Misiones : public ::testing::Test {
protected:
    void SetUp() override { lm::Prefs::SetStore(nullptr); }
    void TearDown() override { lm::Prefs::SetStore(nullptr); }
    // The day's three prizes collected.
    static void RecogeElDia(int dia) {
        for (int b = 3 * dia - 2; b <= 3 * dia; ++b)
            misiones::MarcaRecogida(b);
    }
};

TEST_F(Misiones, DailyCheckAndDaySelectionOverDates) {
    misiones::CheckDailyLogin("2026-03-01");  // first time: day 1
    EXPECT_EQ(misiones::SeleccionaDia(), 1);
    pref::misionBingosDiarios.Set(2);
    misiones::CheckDailyLogin("2026-03-01");  // the same day twice changes nothing
    EXPECT_EQ(pref::misionBingosDiarios.Get(), 2);
    RecogeElDia(1);
    misiones::CheckDailyLogin("2026-03-02");  // yesterday: day 2, counters cleared
    EXPECT_EQ(misiones::SeleccionaDia(), 2);
    EXPECT_EQ(pref::misionBingosDiarios.Get(), 0);
    EXPECT_EQ(pref::misionVolverARecoger1.Get(), 0);
    EXPECT_EQ(pref::misionFechaLastLoginDate.Get(), "2026-03-02");
    RecogeElDia(2);
    misiones::CheckDailyLogin("2026-03-03");
    EXPECT_EQ(misiones::SeleccionaDia(), 3);
    RecogeElDia(3);
    misiones::CheckDailyLogin("2026-03-04");  // a fourth day after day 3: a new cycle
    EXPECT_EQ(misiones::SeleccionaDia(), 1);
    EXPECT_EQ(pref::misionDiariaCompletada.Get(), 0);

    // Day 2 reached with only two prizes of day 1: day 1 again, count back to 0.
    misiones::MarcaRecogida(1);
    misiones::MarcaRecogida(2);
    misiones::CheckDailyLogin("2026-03-05");
    EXPECT_EQ(misiones::SeleccionaDia(), 1);
    EXPECT_EQ(pref::misionDiariaCompletada.Get(), 0);

    // Two days away, even from day 2: day 1 with every counter at 0.
    RecogeElDia(1);
    misiones::CheckDailyLogin("2026-03-06");
    ASSERT_EQ(misiones::SeleccionaDia(), 2);
    pref::misionPartidasGanadasDiarias.Set(4);
    misiones::CheckDailyLogin("2026-03-08");
    EXPECT_EQ(misiones::SeleccionaDia(), 1);
    EXPECT_EQ(pref::misionPartidasGanadasDiarias.Get(), 0);
    EXPECT_EQ(pref::misionDiasConsecutivos.Get(), 1);

    // Across a month's end, and an unreadable stored date restarts the cycle.
    misiones::CheckDailyLogin("2026-03-31");
    misiones::CheckDailyLogin("2026-04-01");
    EXPECT_EQ(pref::misionDiasConsecutivos.Get(), 2);
    pref::LastLoginDate.Set("");
    misiones::CheckDailyLogin("2026-04-02");
    EXPECT_EQ(pref::misionDiasConsecutivos.Get(), 1);
}

TEST_F(Misiones, BlockTextsOfDayTwoAndTheLastScoreReplaced) {
    pref::misionPartidasGanadasDiarias.Set(4);
    pref::misionPuntosPorPartida.Set(1200);
    auto b4 = misiones::EstadoDe(misiones::kMisiones[3], "Completed!");
    auto b5 = misiones::EstadoDe(misiones::kMisiones[4], "Completed!");
    auto b6 = misiones::EstadoDe(misiones::kMisiones[5], "Completed!");
    EXPECT_EQ(b4.texto, "4/5");
    EXPECT_TRUE(b4.enCurso);
    EXPECT_EQ(b5.texto, "Completed!");
    EXPECT_TRUE(b5.recogible);
    EXPECT_EQ(b6.texto, "0/3");
    EXPECT_FALSE(b6.enCurso);
    misiones::MarcaRecogida(5);
    EXPECT_FALSE(misiones::EstadoDe(misiones::kMisiones[4], "Completed!").recogible);
    // The last match's score replaces the counter: 1200 then 400 reads 400/1000, collected or not.
    pref::misionPuntosPorPartida.Set(400);
    EXPECT_EQ(misiones::EstadoDe(misiones::kMisiones[4], "Completed!").texto, "400/1000");
}

TEST(MisionesPremios, EveryBlockPaysARowOfTheSharedTable) {
    for (int b = 1; b <= 9; ++b) {
        const auto& p = misiones::PremioDe(b);
        EXPECT_EQ(p.block, b);
        EXPECT_EQ(p.day, (b + 2) / 3);
        EXPECT_TRUE(lm::missions::IsMissionPrize(p.rewardType, p.amount));
        EXPECT_EQ(misiones::kMisiones[static_cast<size_t>(b - 1)].bloque, b);
    }
    EXPECT_FALSE(lm::missions::IsMissionPrize(1, 499));
    long long dia = 0;
    EXPECT_FALSE(misiones::DiaDeFecha("2026-13-01", dia));
    EXPECT_FALSE(misiones::DiaDeFecha("2026-1-01", dia));
    ASSERT_TRUE(misiones::DiaDeFecha("1970-01-02", dia));
    EXPECT_EQ(dia, 1);
}

}  // namespace

#include "ProgressionFixture.h"
#include "progression/PanelMisiones.h"

namespace {

class PanelMisionesTest : public ProgressionTest {
protected:
    PanelMisiones* Abre() {
        PanelMisiones* panel = nullptr;
        Open("Isla1_3D", [&panel](lm::Scene& escena, lm::Node* overlay, HomeIslandManager&) {
            panel = PanelMisiones::AgregaAIsla(escena, overlay);
        });
        return panel;
    }
};

TEST_F(PanelMisionesTest, DayOneThenDayTwoWithTheCollectRequestAndTheServersBalances) {
    (*I18NDictionary::dicTranslator)["misionCompletada"] = "Completed!";
    PanelMisiones* p = Abre();
    ASSERT_NE(p, nullptr);
    p->Rellena("2026-05-10");
    pref::misionBingosDiarios.Set(2);
    pref::misionBoosterUsadoDiario.Set(1);
    pref::misionPartidasJugadasDiarias.Set(5);
    p->Rellena("2026-05-10");
    EXPECT_EQ(p->dia, 1);
    EXPECT_TRUE(p->dias[0]->ActiveSelf());
    EXPECT_FALSE(p->dias[3]->ActiveSelf());
    EXPECT_TRUE(p->badgeMissiones->ActiveSelf());
    for (int b = 1; b <= 3; ++b) {
        ASSERT_TRUE(p->botonRecoger[b - 1]->ActiveSelf()) << b;
        p->botonRecoger[b - 1]->button->onClick();
        EXPECT_FALSE(p->botonRecoger[b - 1]->ActiveSelf());
    }
    EXPECT_EQ(services->Wallet().userCoins, 1000);  // nothing is shown before the server pays it
    EXPECT_EQ(http->Count("daily-mission"), 3);
    EXPECT_FALSE(p->badgeMissiones->ActiveSelf());
    lm::Json user = {{"coins", 1400}, {"gems", 9}, {"booster_uses", 4}, {"boosters", lm::Json::array()}};
    services->RecogerMisionCB(lm::Json{{"user", user}});
    EXPECT_EQ(services->Wallet().userCoins, 1400);  // the server's balance replaces it

    // The next day: day 2, with four wins and a 1200-point match.
    p->Rellena("2026-05-11");
    EXPECT_EQ(p->dia, 2);
    pref::misionPartidasGanadasDiarias.Set(4);
    pref::misionPuntosPorPartida.Set(1200);
    p->Rellena("2026-05-11");
    EXPECT_TRUE(p->dias[1]->ActiveSelf());
    EXPECT_FALSE(p->bloques[0]->ActiveSelf());
    EXPECT_EQ(p->progresoBloque[3]->GetText(), "4/5");
    EXPECT_EQ(p->progresoBloque[4]->GetText(), "Completed!");
    EXPECT_TRUE(p->botonRecoger[4]->ActiveSelf());
    EXPECT_FALSE(p->botonRecoger[3]->ActiveSelf());
}

}  // namespace
