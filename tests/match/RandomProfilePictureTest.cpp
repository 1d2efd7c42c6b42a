// The invented rival: the search query, the name rule, the hit choice, and the bounded retries that
// always end with the continue button shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EntornoPartida.h"
#include "FakeHttp.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/RandomProfilePicture.h"
#include "platform/Engine.h"
#include "platform/ImageSearch.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SocialNetworkLocal.h"
#include "platform/Time.h"
#include "platform/Ui.h"

namespace {

// Runs the search screen against scripted HTTP replies, with a data folder of its own for each
// test. Tests that need several fresh starts call TearDown and SetUp again themselves, so both
// must work more than once within a test.
class RandomProfilePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        // The test's name in the path keeps the tests of this suite from finding each other's
        // pictures.
        carpeta = std::filesystem::temp_directory_path() /
                  ("lumora-rival-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(carpeta);
        lm::Paths::SetDataFolder(carpeta.string());
        services = std::make_unique<Services>();
        Services::instance = services.get();
        // The scripted replies recognise a search by this address and key, so the strings in the
        // tests must change along with these.
        lm::ImageSearch::Configure({"http://search.test/api/", "12345678-0123456789abcdef0123456789", 10});
        // A fixed seed makes the drawn keywords and hits the same on every run.
        lm::Random::Shared().Seed(99);
        // Marks the guided match as done, so the screen looks for a random rival. The test of the
        // fixed rival deletes this key again.
        pref::Tutorial1.Set(1);
    }
    void TearDown() override {
        Reset();
        services.reset();
        lm::ImageSearch::Configure({});
        std::error_code ec;
        // With an error code remove_all does not throw for a file it cannot delete, so cleaning up
        // cannot fail a test.
        std::filesystem::remove_all(carpeta, ec);
    }
    static void Reset() { entorno_partida::ReiniciaRuntime(); }
    // Registers a bare scene with only the three nodes the component fills in, and loads it. The
    // frame run here makes the scene active and also sends the first search, so on return a
    // request is already in flight and no reply has been handled.
    RandomProfilePicture* Abre() {
        lm::SceneManager::Get().Register("Busca", [](lm::Scene& s) {
            auto* p = s.AddController<RandomProfilePicture>();
            p->profilePicture = lm::ui::Circle(s.Root(), "foto", {}, 300, {});
            p->profileName = lm::ui::Label(s.Root(), "nombre", {}, {300, 60}, "", 40, {});
            p->continueButton = lm::ui::Button(s.Root(), "continuar", {0, 600}, {300, 100}, {}, "", {});
        });
        lm::SceneManager::Get().Load("Busca");
        lm::Engine::Get().Frame(1.0 / 60);
        return lm::SceneManager::Get().Active()->GetController<RandomProfilePicture>();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            lm::Engine::Get().Frame(1.0 / 60);
    }
    static lm::Node* Nodo(const char* n) { return lm::SceneManager::Get().Active()->Find(n); }
    // Builds a search reply with `hits` as the total, but lists at most 100 entries, as many as
    // the query asks for per page: 40 gives 40 entries, 250 would give 100. Every entry has the
    // same address, so the tests need not know which hit is drawn.
    static std::string Busqueda(int hits, const std::string& url) {
        std::string body = "{\"totalHits\": " + std::to_string(hits) + ", \"hits\": [";
        // The comma goes before every entry but the first, which keeps the JSON valid for any
        // count, zero included.
        for (int i = 0; i < std::min(hits, 100); ++i)
            body += (i ? "," : "") + std::string("{\"previewURL\": \"") + url + "\"}";
        return body + "]}";
    }

    std::filesystem::path carpeta;
    std::unique_ptr<Services> services;
    // Built with the fixture and not in SetUp, so a test that restarts by hand goes on with the
    // same object and sets its script again.
    FakeHttp http;
};

TEST_F(RandomProfilePictureTest, TheQueryIsBuiltExactlyWithTheEmptyKeywordLeavingItsSideEmpty) {
    EXPECT_EQ(lm::ImageSearch::Query("k-1a", "cats", "manga"),
              "?key=k-1a&q=cats+manga&image_type=all&safesearch=true&per_page=100&pretty=true");
    // The separator between the keywords stays even when the first one is empty, so the search
    // term begins with a plus sign.
    EXPECT_EQ(lm::ImageSearch::Query("k-1a", "", "fire"),
              "?key=k-1a&q=+fire&image_type=all&safesearch=true&per_page=100&pretty=true");
    // Nothing outside the expected characters can change the query.
    EXPECT_EQ(lm::ImageSearch::Query("a&q=x", "b c", "d"),
              "?key=a%26q%3Dx&q=b+c+d&image_type=all&safesearch=true&per_page=100&pretty=true");
}

TEST_F(RandomProfilePictureTest, NamesJoinTheFirstHalvesOfTwoKeywords) {
    // Halves are rounded down: 8 letters give 4 and 6 give 3, while "art" gives 1 and "manga"
    // gives 2. An empty keyword adds nothing, so the name is then just the other half.
    EXPECT_EQ(RandomProfilePicture::NombreDe("football", "guitar"), "footgui");
    EXPECT_EQ(RandomProfilePicture::NombreDe("art", "cats"), "aca");
    EXPECT_EQ(RandomProfilePicture::NombreDe("", "manga"), "ma");
    // The list's size and the places of two entries are pinned, the empty keyword among them, so
    // adding or moving keywords breaks this test.
    EXPECT_EQ(RandomProfilePicture::keywords.size(), 33u);
    EXPECT_EQ(RandomProfilePicture::keywords[32], "manga");
    EXPECT_EQ(RandomProfilePicture::keywords[21], "");
}

TEST_F(RandomProfilePictureTest, TheHitIsDrawnFromOneToTotalMinusTwo) {
    // For one or two hits the range from 1 to total minus 2 is empty, and the result is the last
    // hit there is: 0 for one, 1 for two. Three hits leave only 1, and a hundred leave 1 to 98.
    EXPECT_EQ(RandomProfilePicture::IndiceDeHit(1), 0);
    EXPECT_EQ(RandomProfilePicture::IndiceDeHit(2), 1);
    EXPECT_EQ(RandomProfilePicture::IndiceDeHit(3), 1);
    for (int i = 0; i < 500; ++i) {
        int k = RandomProfilePicture::IndiceDeHit(100);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 98);
    }
}

TEST_F(RandomProfilePictureTest, AFoundPictureIsDownloadedShownAndKeptForTheMatch) {
    std::string png = lm::SocialNetworkLocal::AvatarPng("rival", 32);
    // Searches are told apart by how the address begins: rfind from position 0 matches only at the
    // start. Anything that is neither a search nor the listed picture gets a 404, so a wrong
    // address could not pass as a success.
    http.guion = [&](const lm::HttpRequest& r) {
        if (r.url.rfind("http://search.test/api/?key=12345678-0123456789abcdef0123456789&q=", 0) == 0)
            return FakeHttp::Respuesta(200, Busqueda(40, "http://img.test/p.png"));
        if (r.url == "http://img.test/p.png") return FakeHttp::Respuesta(200, png);
        return FakeHttp::Respuesta(404, "");
    };
    RandomProfilePicture* p = Abre();
    EXPECT_FALSE(Nodo("continuar")->ActiveSelf());
    std::string primero = Nodo("nombre")->GetText();
    Frames(1);
    Frames(3);
    ASSERT_TRUE(p->Listo());
    EXPECT_FALSE(p->UsoImagenFija());
    EXPECT_TRUE(Nodo("continuar")->ActiveSelf());
    // One search and one download: a first try that works must not be repeated.
    EXPECT_EQ(http.enviadas.size(), 2u);
    EXPECT_NE(http.enviadas[0].url.find("&image_type=all&safesearch=true&per_page=100&pretty=true"),
              std::string::npos);
    ASSERT_FALSE(services->Match().rivalImage.empty());
    // The screen and the match state must name the same picture, and it has to be there as a file,
    // since the match uses it after this screen.
    EXPECT_EQ(Nodo("foto")->image->picture, services->Match().rivalImage);
    EXPECT_TRUE(std::filesystem::exists(services->Match().rivalImage));
    // The name stops changing once the button shows, and the rival carries it.
    std::string nombre = Nodo("nombre")->GetText();
    // Further frames after the button has appeared must leave the name alone, or the match would
    // show another rival than the one the player accepted.
    Frames(5);
    EXPECT_EQ(Nodo("nombre")->GetText(), nombre);
    EXPECT_EQ(services->Match().rival, nombre);
    (void)primero;
}

TEST_F(RandomProfilePictureTest,
       FailingSearchesAndDownloadsAreRetriedABoundedNumberOfTimesThenTheFixedPictureShows) {
    struct Caso {
        const char* que;
        std::function<lm::HttpResponse(const lm::HttpRequest&)> guion;
    };
    // Declared outside the loop because the script holds it by reference and is called during the
    // frames of that case.
    std::string corto = "{\"totalHits\":0,\"hits\":[]}";
    for (const Caso& c :
         {Caso{"no answer", [](const lm::HttpRequest&) { return FakeHttp::Respuesta(0, ""); }},
          Caso{"short replies", [&](const lm::HttpRequest&) { return FakeHttp::Respuesta(200, corto); }},
          Caso{"no hits",
               [](const lm::HttpRequest&) {
                   // The padding makes this reply much longer than the short one above, so this
                   // case tests a total of zero and not the length of the reply.
                   return FakeHttp::Respuesta(200, "{\"totalHits\": 0, \"hits\": [], \"padding\": \"" +
                                                       std::string(80, 'x') + "\"}");
               }},
          Caso{"pictures that do not download", [this](const lm::HttpRequest& r) {
                   // Here every search succeeds and every download answers 200, but the body is
                   // not an image. The status alone must not count as success.
                   if (r.url.find("search.test") != std::string::npos)
                       return FakeHttp::Respuesta(200, Busqueda(5, "http://img.test/x.png"));
                   return FakeHttp::Respuesta(200, "<html>not a picture</html>");
               }}}) {
        SCOPED_TRACE(c.que);
        TearDown();
        SetUp();
        http.guion = c.guion;
        RandomProfilePicture* p = Abre();
        // Thirty frames leave room for all the tries. The count must stop at exactly
        // `kMaxIntentos`, and then the fixed picture is used and the button shown, so the player
        // is never stuck on this screen.
        Frames(30);
        ASSERT_TRUE(p->Listo());
        EXPECT_TRUE(p->UsoImagenFija());
        EXPECT_EQ(p->Intentos(), RandomProfilePicture::kMaxIntentos);
        EXPECT_TRUE(Nodo("continuar")->ActiveSelf());
        EXPECT_EQ(services->Match().rivalImage, p->firstRivalPicture);
        EXPECT_TRUE(std::filesystem::exists(p->firstRivalPicture));
        // The name is the last one the keyword rule made.
        EXPECT_EQ(services->Match().rival, Nodo("nombre")->GetText());
        EXPECT_NE(services->Match().rival, "Jon Doe");
    }
}

TEST_F(RandomProfilePictureTest, BeforeTheGuidedMatchTheFixedRivalShowsOnceTheSearchAnswers) {
    // Without this key the rival's name is fixed as soon as the screen opens. The search is sent
    // all the same, and the button waits for its answer.
    pref::Tutorial1.Delete();
    http.guion = [this](const lm::HttpRequest&) {
        return FakeHttp::Respuesta(200, Busqueda(10, "http://img.test/p.png"));
    };
    RandomProfilePicture* p = Abre();
    EXPECT_EQ(services->Match().rival, "Bingo Vuzar");
    EXPECT_FALSE(Nodo("continuar")->ActiveSelf());  // still waiting for the reply
    Frames(2);
    EXPECT_TRUE(p->Listo());
    EXPECT_TRUE(p->UsoImagenFija());
    // The reply offers ten hits with an address, yet the search remains the only request, as the
    // picture shown is the fixed one.
    EXPECT_EQ(http.enviadas.size(), 1u);  // nothing is downloaded
    EXPECT_EQ(Nodo("nombre")->GetText(), "Bingo Vuzar");
    EXPECT_EQ(services->Match().rival, "Bingo Vuzar");
}

TEST_F(RandomProfilePictureTest, AReplyArrivingAfterTheScreenClosedIsDropped) {
    Abre();
    ASSERT_EQ(http.InFlight(), 1u);
    lm::SceneManager::Get().Register("Otra", [](lm::Scene&) {});
    lm::SceneManager::Get().Load("Otra");
    Frames(1);
    // The script is set only once the other scene is active, so the answer comes after the
    // component is gone. A short reply like this one would make a living component try again, so a
    // single request at the end shows that nobody acted on it.
    http.guion = [](const lm::HttpRequest&) { return FakeHttp::Respuesta(200, "{}"); };
    Frames(2);  // would crash on a dead component
    EXPECT_EQ(http.enviadas.size(), 1u);
}

}  // namespace
