// The match summary: its rows, the count-up, the new-player rule, the result it posts and the screen
// it chooses next.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "EntornoPartida.h"
#include "FakeHttp.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "economy/EventosTemporales.h"
#include "match/FinalScreen.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "services/I18NDictionary.h"

namespace {

// A power of two, so adding up frame times gives no rounding error and a wait is a whole number of
// frames.
constexpr double kDt = 1.0 / 64;

class FinalScreenTest : public ::testing::Test {
protected:
    // The reset comes first because it empties the preference store; preferences written before it
    // would be lost. primeras5 is set to 6 to switch the new-player rule off for the tests that
    // are not about it.
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        services->StateForTests().profile.id = "acc-7";
        I18NDictionary::dicTranslator.emplace();
        // Each text is its own key in brackets, so a label shows which key the screen looked up.
        for (const char* k : {"marcaCorrecta", "marcasCorrectas", "bonificacionVelocidad", "bingo", "bingos",
                              "multiBingo", "bonificacionx2", "bonificacionesx2", "penalizacion",
                              "penalizaciones", "total", "hasGanado", "hasPerdido", "hasEmpatado"})
            (*I18NDictionary::dicTranslator)[k] = std::string("[") + k + "]";
        auto& sm = lm::SceneManager::Get();
        // Empty scenes are enough for the possible next screens, as the tests only ask which one
        // became active.
        for (const char* n : {"ResultadosNew", "Ranking", "Social", "Modalidad"})
            sm.Register(n, [](lm::Scene&) {});
        sm.Register("Partida", [](lm::Scene& s) { s.AddController<FinalScreen>(); });
        pref::casinoElegido.Set(4);
        pref::primeras5.Set(6);
    }
    // The screens go before the services and the dictionary, which they may still use while they
    // shut down.
    void TearDown() override {
        Reset();
        services.reset();
        I18NDictionary::dicTranslator.reset();
    }
    static void Reset() { entorno_partida::ReiniciaRuntime(); }
    // What the summary showed when it posted the score; the screen is gone a frame later.
    struct Hecho {
        bool enviado = false;
        std::string resultado, siguiente, total;
        bool ganado = false, perdido = false, empatado = false;
    };
    FinalScreen* Abre() {
        lm::SceneManager::Get().Load("Partida");
        Frame();
        FinalScreen* f = lm::SceneManager::Get().FindController<FinalScreen>();
        // Copies everything at the moment of the post, so the tests never read from a screen that
        // has already been closed.
        f->alEnviarPuntuacion = [this](const FinalScreen& fs) {
            hecho = {true,
                     fs.Resultado(),
                     fs.SiguienteEscena(),
                     fs.puntosTotales->GetText(),
                     fs.Ganado->ActiveSelf(),
                     fs.Perdido->ActiveSelf(),
                     fs.Empatado->ActiveSelf()};
        };
        return f;
    }
    static void Frame() { lm::Engine::Get().Frame(kDt); }
    static void Segundos(double s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5); i < n; ++i)
            Frame();
    }
    static ResumenPartida Resumen(int total, bool quitada = false) {
        ResumenPartida r;
        r.puntosAcumulados = total;
        r.partidaQuitada = quitada;
        return r;
    }
    // Opens the summary with a score against a rival and runs it to the score post.
    void Juega(int total, int rival, bool quitada = false) {
        services->StateForTests().match.puntosRival = rival;
        Abre()->Init(Resumen(total, quitada));
        // The count-up starts after 4 s and adds 107 points a frame at 64 frames a second; the
        // post follows 2 s later, with half a second to spare. For 2500 points the count takes
        // about 24 frames, so the wait is close to 6.9 s.
        Segundos(4 + total / 107.0 / 64 + 2.5);
        ASSERT_TRUE(hecho.enviado);
    }
    std::string Campo(const std::string& body, const std::string& campo) {
        std::smatch m;
        // The field must follow the start or an ampersand, so a name that merely ends in the one
        // asked for does not match. The value is returned as sent, without URL decoding.
        std::regex re("(^|&)" + campo + "=([^&]*)");
        return std::regex_search(body, m, re) ? m[2].str() : std::string("<absent>");
    }

    std::unique_ptr<Services> services;
    FakeHttp http;
    Hecho hecho;
};

// Only a count of exactly 1 takes the singular, so 0 reads like 2. The speed and multi-bingo rows
// use one key for every count.
TEST_F(FinalScreenTest, RowsShowBoldCountsWithSingularOrPluralNamesAndTheirPoints) {
    struct Caso {
        int cuenta;
        const char* marcas;
        const char* bingos;
        const char* dobles;
        const char* penal;
    };
    for (Caso c : {Caso{0, "marcasCorrectas", "bingos", "bonificacionesx2", "penalizaciones"},
                   Caso{1, "marcaCorrecta", "bingo", "bonificacionx2", "penalizacion"},
                   Caso{2, "marcasCorrectas", "bingos", "bonificacionesx2", "penalizaciones"}}) {
        SCOPED_TRACE(c.cuenta);
        TearDown();
        SetUp();
        FinalScreen* f = Abre();
        int n = c.cuenta;
        // Each count is followed by its points, then come the total and the quit flag. Every row
        // has its own factor, so points shown in the wrong row would be noticed.
        f->Init(n, 150 * n, n, 50 * n, n, 2000 * n, n, 100 * n, n, 300 * n, n, -25 * n, 4000, false);
        auto fila = [](const char* clave, int cuenta) {
            return "<b>" + std::to_string(cuenta) + "</b> [" + clave + "]:";
        };
        EXPECT_EQ(f->marcasCorrectasTxt->GetText(), fila(c.marcas, n));
        EXPECT_EQ(f->bonificacionVelocidadTxt->GetText(), fila("bonificacionVelocidad", n));
        EXPECT_EQ(f->bingosTxt->GetText(), fila(c.bingos, n));
        EXPECT_EQ(f->multiBingoTxt->GetText(), fila("multiBingo", n));
        EXPECT_EQ(f->bonificacionTxt->GetText(), fila(c.dobles, n));
        EXPECT_EQ(f->penalizacionTxt->GetText(), fila(c.penal, n));
        EXPECT_EQ(f->puntosMarcasCorrectas->GetText(), std::to_string(150 * n));
        EXPECT_EQ(f->puntosBingos->GetText(), std::to_string(2000 * n));
        EXPECT_EQ(f->puntosPenalizacion->GetText(), std::to_string(-25 * n));
        EXPECT_EQ(f->TotalTxt->GetText(), "[total]:");
        EXPECT_TRUE(f->marcasCorrectasTxt->text->rich);
    }
}

TEST_F(FinalScreenTest, RowsComeInThenTheTotalCountsUpBy107AFrameAndTheScoreGoesOutTwoSecondsLater) {
    services->StateForTests().match.puntosRival = 100;
    FinalScreen* f = Abre();
    f->Init(Resumen(1000));
    EXPECT_EQ(pref::yaPuedesDaily.Get(), 1);
    Segundos(1.5);  // panel faded in; the bingos row came first
    EXPECT_FLOAT_EQ(f->panel->opacity, 1);
    EXPECT_GT(f->bingosAnimator->opacity, 0);
    EXPECT_EQ(f->penalizacionAnimator->opacity, 0);
    Segundos(2.5);  // 4 s: the count-up starts on the next frame
    EXPECT_EQ(f->puntosTotales->GetText(), "0");
    Frame();
    EXPECT_EQ(f->puntosTotales->GetText(), "107");
    EXPECT_TRUE(f->sigueReproduciendo);
    // 1000 points need ten steps of 107, the last one cut to the total: nine steps give 963 and
    // the tenth would give 1070. One step has already run, so these ten frames finish the count
    // and see the flag drop.
    Segundos(10 * kDt);
    EXPECT_EQ(f->puntosTotales->GetText(), "1000");
    EXPECT_FALSE(f->sigueReproduciendo);
    EXPECT_TRUE(http.enviadas.empty());
    Segundos(2 + 2 * kDt);
    ASSERT_EQ(http.enviadas.size(), 1u);
    EXPECT_EQ(hecho.resultado, "1");
    EXPECT_EQ(services->Match().tusPuntos, 1000);
}

TEST_F(FinalScreenTest, AZeroTotalIsPostedTwoSecondsAfterTheCountUpStarts) {
    FinalScreen* f = Abre();
    f->Init(Resumen(0));
    // The post is due at 6 s. The first check falls three frames before it and the second two
    // frames after, so both an early and a late post fail.
    Segundos(4 + 2 - 3 * kDt);
    EXPECT_FALSE(f->PuntuacionEnviada());
    Segundos(5 * kDt);
    EXPECT_TRUE(hecho.enviado);
    EXPECT_EQ(hecho.total, "0");
}

// While primeras5 is below 6, a loss is turned into a win by lowering the rival's score to the
// player's minus 75: 40 - 75 gives -35. This happens after Init, so the opening still shows and
// counts the loss, and only the later result, the panels and the post say won.
TEST_F(FinalScreenTest, ARescuedLossBecomesAWinBy75AndIsPostedAsWon) {
    pref::primeras5.Set(0);
    services->StateForTests().match.puntosRival = 300;
    FinalScreen* f = Abre();
    f->Init(Resumen(40));
    EXPECT_TRUE(f->Perdido->ActiveSelf());  // the opening counted a loss
    EXPECT_EQ(lm::Prefs::GetInt("misionPartidasPerdidasDiarias"), 1);
    Segundos(7);
    EXPECT_EQ(services->Match().puntosRival, -35);
    EXPECT_EQ(hecho.resultado, "1");
    EXPECT_TRUE(hecho.ganado);
    EXPECT_FALSE(hecho.perdido);
    EXPECT_EQ(pref::primeras5.Get(), 1);
    EXPECT_EQ(pref::partidaGanada.Get(4), 1);
    // The rescued win marks casino 4 as won but does not count towards the daily mission of
    // matches won.
    EXPECT_EQ(pref::misionPartidasGanadasDiarias.Get(), 0);
    ASSERT_EQ(http.enviadas.size(), 1u);
    EXPECT_EQ(Campo(http.enviadas[0].body, "result"), "1");
    EXPECT_EQ(Campo(http.enviadas[0].body, "points"), "40");
    EXPECT_EQ(hecho.siguiente, "ResultadosNew");
}

TEST_F(FinalScreenTest, TheNewPlayerRuleStopsAtTheSeventhMatchAndSkipsQuitMatchesAndRivalsAt75) {
    struct Caso {
        int primeras;
        bool quitada;
        int rival;
        int primerasDespues;
        int rivalDespues;
        const char* resultado;
    };
    // At 6 the rule is over, and a quit match neither rescues nor moves the counter. A rival at
    // exactly 75 moves the counter from 3 to 4 but keeps the loss, while 76 is enough for the
    // rescue to -35.
    for (Caso c : {Caso{6, false, 300, 6, 300, "0"}, Caso{2, true, 300, 2, 300, "0"},
                   Caso{3, false, 75, 4, 75, "0"}, Caso{5, false, 76, 6, -35, "1"}}) {
        SCOPED_TRACE(testing::Message() << c.primeras << " " << c.quitada << " " << c.rival);
        TearDown();
        SetUp();
        pref::primeras5.Set(c.primeras);
        Juega(40, c.rival, c.quitada);
        EXPECT_EQ(pref::primeras5.Get(), c.primerasDespues);
        EXPECT_EQ(services->Match().puntosRival, c.rivalDespues);
        EXPECT_EQ(hecho.resultado, c.resultado);
    }
}

// The result is a code: 0 lost, 1 won, 2 drawn. A draw leaves both daily missions and the casino's
// win untouched, but still counts as a match played in the two counters at the end.
TEST_F(FinalScreenTest, AnEqualScoreIsADrawThatCountsNoMission) {
    Juega(500, 500);
    EXPECT_EQ(hecho.resultado, "2");
    EXPECT_TRUE(hecho.empatado);
    EXPECT_FALSE(hecho.ganado);
    EXPECT_EQ(pref::misionPartidasGanadasDiarias.Get(), 0);
    EXPECT_EQ(lm::Prefs::GetInt("misionPartidasPerdidasDiarias"), 0);
    EXPECT_EQ(pref::partidaGanada.Get(4), 0);
    EXPECT_EQ(pref::partidasCambioDeNombre.Get(), 1);
    EXPECT_EQ(lm::Prefs::GetInt("partidaJugadaPubli"), 1);
}

TEST_F(FinalScreenTest, TheScorePostIsSignedOverItsFields) {
    // A fixed clock keeps the time the services report the same on each run.
    services->SetClock([] { return int64_t{1766000000}; });
    services->StateForTests().match.seed = 4242;
    pref::numeroCartones.Set(3);
    Juega(2500, 900);
    ASSERT_EQ(http.enviadas.size(), 1u);
    const std::string& body = http.enviadas[0].body;
    EXPECT_EQ(http.enviadas[0].method, "POST");
    EXPECT_EQ(Campo(body, "result"), "1");
    EXPECT_EQ(Campo(body, "seed"), "4242");
    EXPECT_EQ(Campo(body, "casino_id"), "4");
    EXPECT_EQ(Campo(body, "cards"), "3");
    // Checks the form of the signature, 32 lowercase hexadecimal digits, and not its value.
    EXPECT_TRUE(std::regex_match(Campo(body, "signature"), std::regex("[0-9a-f]{32}")));
}

TEST_F(FinalScreenTest, TheNextScreenFollowsTheChallengeFlags) {
    struct Caso {
        bool desdeRanking, desdeHome, reto;
        const char* escena;
    };
    // The order of the checks matters: the first case has both the ranking and the challenge flag
    // set and must go to Ranking, while the challenge flag alone leads to Social.
    for (Caso c : {Caso{true, false, true, "Ranking"}, Caso{false, true, false, "Modalidad"},
                   Caso{false, false, true, "Social"}, Caso{false, false, false, "ResultadosNew"}}) {
        SCOPED_TRACE(c.escena);
        TearDown();
        SetUp();
        services->StateForTests().match.retoDesdeRanking = c.desdeRanking;
        services->StateForTests().match.retoDesdeHome = c.desdeHome;
        services->StateForTests().match.partidaReto = c.reto;
        Juega(300, 100);
        // The scene change asked for with the post takes effect on a following frame.
        Frame();
        EXPECT_EQ(lm::SceneManager::Get().ActiveName(), c.escena);
        // Both origin flags must be cleared, or they would also steer the summary of the next
        // match.
        EXPECT_FALSE(services->Match().retoDesdeRanking);
        EXPECT_FALSE(services->Match().retoDesdeHome);
    }
}

TEST_F(FinalScreenTest, ASecondInitOfTheSameMatchChangesNothing) {
    FinalScreen* f = Abre();
    f->Init(Resumen(300));
    f->Init(Resumen(9000));
    EXPECT_EQ(f->totalPuntos, 300);
    // Long enough for the rejected total as well: 9000 points would count up in about 1.3 s and be
    // posted near 7.3 s, so a second post would show in the count.
    Segundos(8);
    EXPECT_EQ(hecho.total, "300");
    EXPECT_EQ(http.enviadas.size(), 1u);
}

}  // namespace

TEST_F(FinalScreenTest, UnderTheChristmasThemeTheSnowyCityReplacesTheCity) {
    for (bool navidad : {false, true}) {
        SCOPED_TRACE(navidad);
        TearDown();
        SetUp();
        EventosTemporales eventos;
        // The flag is set before the scene opens, and the object lives until the end of the pass,
        // so the summary finds the theme in place. Exactly one of the two city pictures may be
        // active.
        eventos.esNavidad = navidad;
        FinalScreen* f = Abre();
        f->Init(Resumen(500));
        EXPECT_EQ(f->city->ActiveSelf(), !navidad);
        EXPECT_EQ(f->cityNavidad->ActiveSelf(), navidad);
    }
}
