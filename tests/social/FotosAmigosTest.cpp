// Friends' pictures: one download per person, kept in the data folder under a name no reply can steer,
// the placeholder kept while loading and after a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/SocialNetworkLocal.h"
#include "social/FotosAmigos.h"

namespace {

namespace fs = std::filesystem;

// Holds each request until the test answers it.
class HttpContestable : public lm::HttpClient {
public:
    // Installs itself as the process-wide client for as long as it exists, so code under test
    // reaches it without being handed a reference.
    HttpContestable() { lm::HttpClient::Set(this); }
    ~HttpContestable() override { lm::HttpClient::Set(nullptr); }
    uint64_t Send(lm::HttpRequest request, lm::HttpCallback done) override {
        pendientes.push_back({std::move(request), std::move(done)});
        // The size after the push serves as the id, so the first request gets 1 and sits at index
        // 0. Entries are never removed, which keeps ids unique and indexes stable.
        return pendientes.size();
    }
    // Only notes the id. The request stays in pendientes, so InFlight does not go down.
    void Cancel(uint64_t id) override { cancelados.push_back(id); }
    void Poll() override {}
    size_t InFlight() const override { return pendientes.size(); }
    // Takes the index, not the id, and does not check its range. The callback runs inside this
    // call, so its effects can be checked on the next line.
    void Responde(size_t i, long status, const std::string& body) {
        lm::HttpResponse r;
        r.status = status;
        r.body = body;
        if (status >= 400) r.error = "HTTP error";
        pendientes[i].second(r);
    }
    std::vector<std::pair<lm::HttpRequest, lm::HttpCallback>> pendientes;
    std::vector<uint64_t> cancelados;
};

// Points the data folder at a temporary path and restores the earlier one afterwards. The folder
// is removed but not created, so whatever stores a picture has to make it.
class FotosAmigosTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        carpeta = fs::temp_directory_path() / ("lumora-fotos-" + std::to_string(getpid()));
        fs::remove_all(carpeta);
        anterior = lm::Paths::DataFolder();
        lm::Paths::SetDataFolder(carpeta.string());
    }
    void TearDown() override {
        lm::Paths::SetDataFolder(anterior);
        fs::remove_all(carpeta);
    }
    fs::path carpeta;
    std::string anterior;
    HttpContestable http;
    // A real PNG is needed, because a reply that isn't a picture is refused even with status 200.
    const std::string png = lm::SocialNetworkLocal::AvatarPng("friend", 32);
};

TEST_F(FotosAmigosTest, FileNamesComeFromTheIdAloneAndStayInTheFolder) {
    const std::string hostiles[] = {"../../etc/passwd",  "/abs/path",   "a\\b", "😀", std::string(10000, '9'),
                                    "x'); DROP TABLE--", "<img src=x>", "",     "."};
    for (const std::string& id : hostiles) {
        const std::string nombre = FotosAmigos::NombreArchivo(id);
        // A name equal to its own last path component contains no folder part, so joining it to
        // the folder can't lead outside.
        EXPECT_EQ(fs::path(nombre).filename().string(), nombre) << id.substr(0, 20);
        // The limit comes to 61 characters and holds even for the id of 10000 digits.
        EXPECT_LE(nombre.size(), 40u + 1 + 16 + 4);
        for (char c : nombre)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') << nombre;
    }
    // Ids that read alike once cleaned still get their own files.
    EXPECT_NE(FotosAmigos::NombreArchivo("1/2"), FotosAmigos::NombreArchivo("12"));
    // The name must be the same on each call, or a stored picture would never be found again.
    EXPECT_EQ(FotosAmigos::NombreArchivo("123"), FotosAmigos::NombreArchivo("123"));
}

TEST_F(FotosAmigosTest, OneDownloadServesEveryAskerAndIsCachedForTheNextVisit) {
    std::vector<std::string> dados;
    {
        // Lives only in this block, so the second visit below can know the picture from the saved
        // file alone.
        FotosAmigos fotos;
        auto apunta = [&](const std::string& f) { dados.push_back(f); };
        EXPECT_EQ(fotos.Pide("77", "http://127.0.0.1:1/a.png", apunta), "");
        EXPECT_EQ(fotos.Pide("77", "http://127.0.0.1:1/a.png", apunta), "");
        ASSERT_EQ(http.pendientes.size(), 1u);
        EXPECT_TRUE(dados.empty()) << "the placeholder stays while loading";
        // One reply serves both askers, which is why two paths are expected for a single request.
        http.Responde(0, 200, png);
    }
    ASSERT_EQ(dados.size(), 2u);
    EXPECT_EQ(fs::path(dados[0]).parent_path(), carpeta / FotosAmigos::kCarpeta);
    std::ifstream guardada(dados[0], std::ios::binary);
    // The saved bytes must equal the reply exactly, so the file is opened in binary mode to avoid
    // any conversion.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(guardada), {}), png);

    FotosAmigos otraVisita;
    // No callback is needed for a cached picture, since its path is the return value.
    EXPECT_EQ(otraVisita.Pide("77", "http://127.0.0.1:1/a.png", nullptr), dados[0]);
    EXPECT_EQ(http.pendientes.size(), 1u) << "a fresh cached picture is not fetched again";
    // One a week old is shown and fetched again behind it.
    fs::last_write_time(dados[0], fs::file_time_type::clock::now() - std::chrono::hours(24 * 8));
    // At eight days the file is past its week. The old path still comes back at once, while the
    // request count goes from 1 to 2.
    EXPECT_EQ(otraVisita.Pide("77", "http://127.0.0.1:1/a.png", nullptr), dados[0]);
    EXPECT_EQ(http.pendientes.size(), 2u);
}

TEST_F(FotosAmigosTest, FailuresAndOtherSchemesLeaveThePlaceholder) {
    FotosAmigos fotos;
    int dados = 0;
    auto cuenta = [&](const std::string&) { ++dados; };
    fotos.Pide("1", "http://127.0.0.1:1/missing.png", cuenta);
    fotos.Pide("2", "http://127.0.0.1:1/not-a-picture", cuenta);
    fotos.Pide("3", "file:///etc/passwd", cuenta);
    fotos.Pide("4", "", cuenta);
    // The file address and the empty one send nothing, so indexes 0 and 1 below belong to ids 1
    // and 2.
    ASSERT_EQ(http.pendientes.size(), 2u);
    http.Responde(0, 404, "");
    // A successful status with a body that is no picture counts as a failure: nobody is called and
    // no file is left behind to be taken for a cached picture.
    http.Responde(1, 200, "<html>hello</html>");
    EXPECT_EQ(dados, 0);
    EXPECT_FALSE(fs::exists(carpeta / FotosAmigos::kCarpeta / FotosAmigos::NombreArchivo("2")));
    // After a failure the next visit tries again.
    fotos.Pide("1", "http://127.0.0.1:1/missing.png", cuenta);
    EXPECT_EQ(http.pendientes.size(), 3u);
}

TEST_F(FotosAmigosTest, LeavingTheScreenCancelsWhatIsStillLoading) {
    {
        // The block ends while the download is still open, so the destructor has to cancel it. The
        // client outlives the block and is still there to take the call.
        FotosAmigos fotos;
        fotos.Pide("9", "https://127.0.0.1:1/p.png", [](const std::string&) { FAIL() << "screen is gone"; });
        EXPECT_EQ(fotos.Descargando(), 1u);
    }
    // The cancelled id is the 1 that Send returned for the only request.
    EXPECT_EQ(http.cancelados, std::vector<uint64_t>{1});
}

}  // namespace
