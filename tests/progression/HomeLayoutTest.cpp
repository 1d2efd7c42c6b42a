// The social home: its rules on their own (the daily game's draw, the daily picture's day, the challenge
// cards) and the screen on the real runtime (the daily picture kept for its day, the daily game's rival,
// the rows rebuilt from each summary, the daily prize opening at once).
#include <gtest/gtest.h>
#include "platform/Scene.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../match/FakeHttp.h"
#include "ProgressionFixture.h"
#include "backend/ScreenNames.h"
#include "platform/ImageSearch.h"
#include "platform/Paths.h"
#include "platform/SocialNetworkLocal.h"
#include "platform/Ui.h"
#include "progression/HomeIslandManager.h"
#include "progression/HomeLayoutManager.h"
#include "progression/HomeLayoutModel.h"
#include "progression/HomeLayoutScreen.h"
#include "social/VentanaRetar.h"

namespace {

using lm::Json;
using ranking::EstadoReto;
using ranking::FilaRanking;

// Builds a row from an id and a challenge state and leaves every other field at its default. The
// state defaults to Libre, so a test names one only where the row has to be out of the draw. An
// empty id is a legal argument and stands for a row without a user.
FilaRanking Fila(const std::string& id, EstadoReto estado = EstadoReto::Libre) {
    FilaRanking f;
    f.userID = id;
    f.nombre = "P" + id;
    f.reto.estado = estado;
    return f;
}

// A received challenge in the server's JSON form: `retador` challenges the player, who is "1". A
// null `challenged_match` means the player still has to play, and one with points means the
// challenge is finished. The id is "r" plus the challenger, so Reto("12", true) is "r12", the text
// a later test looks for in the request body. `result_seen` is the word "true" or "false", not a
// JSON boolean.
Json Reto(const std::string& retador, bool jugadoPorMi, bool visto = false) {
    Json partida = {{"points", 700}, {"seed", 42}};
    return {{"id", "r" + retador},
            {"challenger_user", {{"id", retador}}},
            {"challenged_user", {{"id", "1"}}},
            {"challenger_match", partida},
            {"challenged_match", jugadoPorMi ? Json{{"points", 900}} : Json()},
            {"result_seen", visto ? "true" : "false"}};
}

TEST(HomeLayoutModel, TheDailyGameDrawsOnlyAmongFreeRowsAndEndsWhenNoneIs) {
    // The fixed seed makes the draws the same on every run. All three parts of the test share this
    // generator, so adding a draw in one shifts the numbers of the parts after it.
    lm::Xoshiro128 azar(7);
    const std::vector<FilaRanking> filas = {Fila("1"),
                                            Fila("2", EstadoReto::Retado),
                                            Fila("3"),
                                            Fila("4", EstadoReto::QueTeReta),
                                            Fila("5", EstadoReto::ResultadosDisponibles),
                                            Fila("")};
    // Holds indexes into `filas`, not user ids: row "3" sits at index 2, which is why the expected
    // set is {2}.
    std::set<size_t> elegidas;
    for (int i = 0; i < 200; ++i) {
        auto f = home_layout::EligeRivalDiario(filas, "1", azar);
        // ASSERT and not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(f.has_value());
        elegidas.insert(*f);
    }
    // Only "3" is neither the player ("1"), in a challenge, nor without an id.
    EXPECT_EQ(elegidas, (std::set<size_t>{2}));

    // Lists without a free row. The draw has to return an empty optional for them, not an index,
    // and `que` names the failing case in the output.
    struct Caso {
        const char* que;
        std::vector<FilaRanking> filas;
    };
    const Caso vacias[] = {
        {"empty list", {}},
        {"only the player", {Fila("1")}},
        {"everyone in a challenge", {Fila("2", EstadoReto::Retado), Fila("3", EstadoReto::QueTeReta)}},
    };
    for (const Caso& c : vacias)
        EXPECT_FALSE(home_layout::EligeRivalDiario(c.filas, "1", azar).has_value()) << c.que;

    // Every free row of a short list can come up.
    std::set<size_t> todas;
    const std::vector<FilaRanking> tres = {Fila("7"), Fila("8"), Fila("9")};
    // With three rows, the chance that 200 fair draws miss a given one is (2/3)^200, so a missing
    // index points to the draw and not to bad luck.
    for (int i = 0; i < 200; ++i)
        todas.insert(*home_layout::EligeRivalDiario(tres, "1", azar));
    EXPECT_EQ(todas.size(), 3u);
}

TEST(HomeLayoutModel, DayRulesForTheDailyPictureAndTheDailyCard) {
    struct Caso {
        int diaImagen, hoy;
        bool existe, nueva;
    };
    // The stored day is compared for equality only. 12 against 12 keeps the picture unless its
    // file is gone, 0 is no day of a month and so asks for a picture, and 12 against 43 shows that
    // the values are not reduced modulo 31.
    for (const Caso& c : {Caso{12, 12, true, false}, Caso{11, 12, true, true}, Caso{12, 12, false, true},
                          Caso{0, 1, true, true}, Caso{12, 12 + 31, true, true}})
        EXPECT_EQ(home_layout::NecesitaFotoNueva(c.diaImagen, c.hoy, c.existe), c.nueva)
            << c.diaImagen << " " << c.hoy << " " << c.existe;
    // The card needs both conditions: a timer at or below zero and the game not yet done. A timer
    // of -5 counts as run out, just like 0.
    EXPECT_TRUE(home_layout::MuestraDailyGame(0, true));
    EXPECT_TRUE(home_layout::MuestraDailyGame(-5, true));
    EXPECT_FALSE(home_layout::MuestraDailyGame(30, true));
    EXPECT_FALSE(home_layout::MuestraDailyGame(0, false));
}

TEST(HomeLayoutModel, ChallengeCardsPreferResultsAndMatchIdsWhole) {
    // "123" stands before "12" on purpose: a comparison by prefix or substring would stop at index
    // 0 instead of reaching index 1.
    const std::vector<FilaRanking> filas = {Fila("123"), Fila("12"), Fila("50")};
    using home_layout::LeeTarjetas;

    auto t = LeeTarjetas(filas, Json::array({Reto("12", false)}));
    ASSERT_TRUE(t.fila.has_value());
    EXPECT_EQ(*t.fila, 1u);  // "12", not "123"
    EXPECT_TRUE(t.yourTurn && t.yourMatch);
    EXPECT_FALSE(t.yourResults);

    // A pending challenge first, then a finished unseen one: both cards speak of the finished one.
    t = LeeTarjetas(filas, Json::array({Reto("12", false), Reto("50", true)}));
    // Index 2 is row "50". `yourTurn` stays on because the result also needs it, while `yourMatch`
    // goes off, so the two cards never name different rivals.
    EXPECT_EQ(t.fila, std::optional<size_t>(2));
    EXPECT_TRUE(t.yourTurn && t.yourResults);
    EXPECT_FALSE(t.yourMatch);

    // Seen results and challengers without a row give no card; nor does a reply that is not a list.
    for (const Json& recibidos :
         {Json::array({Reto("50", true, true)}), Json::array({Reto("999", false)}), Json(), Json::object()}) {
        t = LeeTarjetas(filas, recibidos);
        EXPECT_FALSE(t.fila.has_value()) << recibidos.dump();
        EXPECT_FALSE(t.yourTurn || t.yourResults);
    }
}

// Runs the real screen with picture searches and downloads answered by a fake. The player is "1",
// last in a ranking of five, behind rivals 10 to 13 named "Rival 0" to "Rival 3".
class HomeLayoutScreen : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        // The process id and the test name keep tests that run at the same time out of each
        // other's saved pictures.
        carpeta = std::filesystem::temp_directory_path() /
                  ("lumora_homelayout_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left under the same name; an old RivalDiario.png
        // would count as an already saved picture.
        std::filesystem::remove_all(carpeta);
        std::filesystem::create_directories(carpeta);
        lm::Paths::SetDataFolder(carpeta.string());
        lm::ImageSearch::Configure({"http://img.test/image-search", "k", 5});
        fake = std::make_unique<FakeHttp>();
        fake->guion = [this](const lm::HttpRequest& r) {
            // This test has to come before the "img.test/" one: the search address contains that
            // text too, and would otherwise be counted and answered as a download.
            if (r.url.find("image-search") != std::string::npos) {
                ++busquedas;
                return FakeHttp::Respuesta(
                    200, Json{{"totalHits", 3},
                              {"hits", Json::array({{{"previewURL", "http://img.test/a"}},
                                                    {{"previewURL", "http://img.test/b"}},
                                                    {{"previewURL", "http://img.test/c"}}})}}
                             .dump());
            }
            // The running count is passed to the picture maker so that one download differs from
            // the next. The next-day check depends on that difference.
            if (r.url.find("img.test/") != std::string::npos)
                return FakeHttp::Respuesta(
                    200, lm::SocialNetworkLocal::AvatarPng(std::to_string(++descargas), 32));
            return FakeHttp::Respuesta(0, "");
        };
        services->StateForTests().profile.id = "1";
        // The lambda reads `ahora` at each call, so a test moves the day by changing the field,
        // without setting the clock again.
        services->ClientForTests().SetClock([this] { return ahora; });
        Json lista = Json::array();
        for (int i = 0; i < 4; ++i)
            lista.push_back(
                {{"user", {{"id", std::to_string(10 + i)}, {"name", "Rival " + std::to_string(i)}}},
                 {"points", 500 - i},
                 {"position", i + 1}});
        lista.push_back({{"user", {{"id", "1"}, {"name", "Ana"}}}, {"points", 10}, {"position", 5}});
        services->StateForTests().ranking.rankingParaSocial = lista;
    }
    // The fake goes first because its script holds `this`. The search settings are static and
    // would reach the next test if not emptied, and the folder is deleted last, after the base has
    // shut down.
    void TearDown() override {
        fake.reset();
        lm::ImageSearch::Configure({});
        ProgressionTest::TearDown();
        std::filesystem::remove_all(carpeta);
    }
    // Opens the screen and lets 0.2 s pass so that the pictures are in place before a test looks.
    // The manager belongs to the scene just opened, so a pointer from an earlier call must not be
    // used after a new one.
    HomeLayoutManager* Abre() {
        Open(screens::kHomeLayout.str());
        Seconds(0.2f);
        return lm::SceneManager::Get().Active()->GetController<HomeLayoutManager>();
    }
    // The saved picture's raw bytes, read in binary so that two versions can be compared exactly.
    // A missing file gives an empty string.
    std::string Diario() const {
        std::ifstream in(carpeta / "RivalDiario.png", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    VentanaRetar* Retar() const { return lm::SceneManager::Get().Active()->GetController<VentanaRetar>(); }

    std::filesystem::path carpeta;
    std::unique_ptr<FakeHttp> fake;
    int busquedas = 0, descargas = 0;
    // Midday leaves twelve hours to either midnight, so the seconds a test lets pass cannot change
    // the day.
    int64_t ahora = 1767225600 + 12 * 3600;  // midday, 1 January 2026 UTC
};

TEST_F(HomeLayoutScreen, TheDailyRivalPictureIsKeptForItsDayAndReplacedTheNext) {
    HomeLayoutManager* m = Abre();
    ASSERT_TRUE(m && m->imagenRivalPartidaDelDia && m->imagenRival);
    const std::string primera = Diario();
    ASSERT_TRUE(lm::ImageSearch::LooksLikePicture(primera));
    EXPECT_EQ(pref::diaImagen.Get(), home_layout::DiaDelMes(ahora));
    EXPECT_EQ(m->imagenRivalPartidaDelDia->image->picture, (carpeta / "RivalDiario.png").string());
    EXPECT_EQ(busquedas, 2);  // the rival card's picture and the daily one
    EXPECT_FALSE(std::filesystem::exists(carpeta / "RivalDiario.png.tmp"));

    m = Abre();  // the same day: the saved picture, and only the rival card searches
    EXPECT_EQ(busquedas, 3);
    EXPECT_EQ(Diario(), primera);
    EXPECT_EQ(m->imagenRivalPartidaDelDia->image->picture, (carpeta / "RivalDiario.png").string());

    // Both cards search again, so the count goes from 3 to 5. The clock moves exactly 24 hours and
    // stays at midday.
    ahora += 86400;  // the next day: a new picture, saved for that day
    Abre();
    EXPECT_EQ(busquedas, 5);
    EXPECT_NE(Diario(), primera);
    EXPECT_EQ(pref::diaImagen.Get(), home_layout::DiaDelMes(ahora));
}

TEST_F(HomeLayoutScreen, TheDailyGameChallengesAFreeRowOrSaysNobodyIsFree) {
    // The timer at 0 and the pending flag are both needed for the card to show, and they are set
    // before the screen opens.
    services->StateForTests().profile.dailyGameTimer = 0;
    services->StateForTests().profile.dailyNotDone = true;
    I18NDictionary::dicTranslator->emplace("sinRivalLibre", "Nobody is free");
    // Rivals 10, 11 and 12 are in challenges with the player; 13 is free.
    auto& social = services->StateForTests().social;
    social.retosHechos =
        Json::array({{{"challenged_user", {{"id", "10"}}}, {"challenger_match", {{"points", 1}}}}});
    social.retosRecibidos = Json::array({Reto("11", false), Reto("12", true)});
    HomeLayoutManager* m = Abre();
    ASSERT_TRUE(Shown("dailyGame"));
    EXPECT_TRUE(Shown("yourTurn"));
    EXPECT_TRUE(Shown("yourResults"));
    EXPECT_EQ(Node("yourResults/yourResultsName")->GetText(), "Rival 2");
    // The rival is drawn at random, so one right answer proves little; twenty in a row would
    // hardly happen if a busy row could be drawn. Hiding the window by hand each time makes the
    // next Shown check prove a new opening.
    for (int i = 0; i < 20; ++i) {
        m->DailyGame();
        ASSERT_TRUE(Shown("VentanaRetar"));
        EXPECT_EQ(Node("VentanaRetar/panel/nombreRival")->GetText(), "Rival 3");
        EXPECT_TRUE(Retar()->daily);
        Node("VentanaRetar")->SetActive(false);
    }

    // `social` is a reference to the services' state, so this push reaches the screen. CheckRetos
    // has to run before the draw to mark row 13 as taken; after that no row is free.
    social.retosRecibidos.push_back(Reto("13", false));
    m->CheckRetos();
    m->DailyGame();
    EXPECT_FALSE(Shown("VentanaRetar"));
    EXPECT_EQ(Node("dailyGame/texto")->GetText(), "Nobody is free");
}

TEST_F(HomeLayoutScreen, TheCardsOpenTheirChallengeAndAResultIsShownOnce) {
    auto& social = services->StateForTests().social;
    social.retosRecibidos = Json::array({Reto("11", false)});
    Abre();
    ASSERT_TRUE(Shown("yourTurn/yourMatch"));
    EXPECT_FALSE(Shown("yourResults"));
    EXPECT_EQ(Node("yourTurn/yourTurnName")->GetText(), "Rival 1");
    Node("yourTurn/yourMatch")->button->onClick();
    EXPECT_TRUE(Shown("VentanaAceptarReto"));

    social.retosRecibidos.push_back(Reto("12", true));
    lm::SceneManager::Get().Active()->GetController<HomeLayoutManager>()->CheckRetos();
    ASSERT_TRUE(Shown("yourResults"));
    EXPECT_FALSE(Shown("yourTurn/yourMatch"));
    // Opening the result hides the whole `yourTurn` card, although the challenge from 11 is still
    // in the list the test filled.
    Node("yourResults/ver")->button->onClick();
    EXPECT_TRUE(Shown("VentanaResultadosRetos"));
    EXPECT_FALSE(Shown("yourResults"));
    EXPECT_FALSE(Shown("yourTurn"));
    int vistos = 0;
    // Counts only requests that match both the address and challenge r12, so other traffic does
    // not disturb the expected single notice.
    for (const lm::HttpRequest& r : fake->enviadas)
        if (r.url.find("match/challenge/seen") != std::string::npos &&
            r.body.find("r12") != std::string::npos)
            ++vistos;
    EXPECT_EQ(vistos, 1);
}

TEST_F(HomeLayoutScreen, EachRankingSummaryRebuildsTheRowsAndTheOwnRowHasNoChallenge) {
    HomeLayoutManager* m = Abre();
    ASSERT_EQ(m->RankingGlobal().size(), 5u);
    // Two more passes over the same summary: rows that were appended instead of replaced would
    // give 15 and not 5.
    m->SetRankingData();
    m->SetRankingData();
    EXPECT_EQ(m->RankingGlobal().size(), 5u);
    // The pool can hold inactive rows, so only the visible ones are checked.
    for (const UsuarioRanking& fila : m->amigoParent.pool)
        if (fila.raiz->ActiveSelf() && fila.userID == "1") {
            EXPECT_FALSE(fila.retarButton->ActiveSelf());
        } else if (fila.raiz->ActiveSelf()) {
            EXPECT_TRUE(fila.retarButton->ActiveSelf()) << fila.userID;
        }
    EXPECT_FALSE(Shown("dailyGame"));  // the timer has not run out
}

TEST_F(HomeLayoutScreen, TheDailyPrizeWindowOpensAtOnceWithoutAVideo) {
    services->StateForTests().profile.dailyBonusActive = true;
    services->StateForTests().profile.dailyVecesMostrado = 0;
    pref::marcador.Set(1);
    pref::yaPuedesDaily.Set(1);
    // Registers the screen again with an empty, hidden `ventanaDaily` added after the normal
    // build, so the manager has a window to open and the test can tell that it was opened.
    screens::Register(screens::kHomeLayout, [](lm::Scene& s) {
        home_layout_screen::Construye(s);
        lm::ui::Empty(s.Root(), "ventanaDaily", {}, {400, 400})->SetActive(false);
    });
    // Loads directly instead of through Abre: a single frame has to be enough for the window to
    // show.
    lm::SceneManager::Get().Load(screens::kHomeLayout.str());
    Frame();
    EXPECT_TRUE(Shown("ventanaDaily"));
    EXPECT_EQ(Node("dailyButton/notifDaily/Text")->GetText(), "2");
    EXPECT_TRUE(Shown("dailyButton"));
}

TEST_F(HomeLayoutScreen, TheIslandsHomeButtonLeadsHereAndTheIslandButtonBack) {
    Open("Isla1_3D");
    ASSERT_NE(lm::SceneManager::Get().FindController<HomeIslandManager>(), nullptr);
    // The manager is looked up across the loaded scenes and not only in the active one. Each
    // change of screen gets a frame before Active() is checked.
    lm::SceneManager::Get().FindController<HomeIslandManager>()->GoBackHome();
    Frame();
    ASSERT_EQ(Active(), "HomeLayout");
    Node("barraInferior/islaButton")->button->onClick();
    Frame();
    EXPECT_EQ(Active(), "Isla1_3D");
}

}  // namespace
