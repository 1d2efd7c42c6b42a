// The local stand-ins of the share sheet and the platform game service, as the game sees them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RuntimeFixture.h"
#include "platform/Device.h"
#include "platform/GameServiceLocal.h"
#include "platform/Paths.h"
#include "platform/ShareSheet.h"
#include "platform/SocialNetworkLocal.h"

using namespace lm;
namespace fs = std::filesystem;

namespace {

// Gives the tests a data folder of their own under the temporary directory. The process id in its
// name keeps two runs at the same time out of each other's files.
class StandInsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        folder = fs::temp_directory_path() / ("lumora-standins-" + std::to_string(getpid()));
        // Process ids come round again, so a folder left by an interrupted run could still be
        // there. Removing a path that does not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Must be read before the next line replaces it, because TearDown hands this value back.
        previousData = Paths::DataFolder();
        Paths::SetDataFolder(folder.string());
        // The clipboard outlives a single test, so it is emptied here. Otherwise text left by an
        // earlier share could satisfy an expectation.
        Device::Headless().clipboard.clear();
    }
    void TearDown() override {
        // The old folder is put back before the temporary one is deleted, so Paths does not go on
        // naming a folder that is gone.
        Paths::SetDataFolder(previousData);
        fs::remove_all(folder);
        RuntimeTest::TearDown();
    }
    // Binary mode keeps line ends and image bytes as they were written. A file that cannot be
    // opened gives an empty string, so a comparison with real content fails instead of throwing.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder;
    std::string previousData;
};

TEST_F(StandInsTest, ShareCopiesTheTextAndWritesTheImageBesideItInTheDataFolder) {
    ShareSheetLocal sheet;
    sheet.Clear();
    sheet.SetSubject("Bingo Lumora");
    sheet.SetText("Use my friend code!: ANA123");
    // A name with folders in it stays inside the share folder.
    sheet.AddFile("../../Image.png", "PNGBYTES");
    sheet.Share();
    // Subject and text are joined by one blank line, and share.txt below must hold the same string
    // as the clipboard.
    EXPECT_EQ(Device::Headless().clipboard, "Bingo Lumora\n\nUse my friend code!: ANA123");
    EXPECT_EQ(sheet.LastFolder(), (folder / "share").string());
    EXPECT_EQ(Read(folder / "share" / "share.txt"), "Bingo Lumora\n\nUse my friend code!: ANA123");
    EXPECT_EQ(Read(folder / "share" / "Image.png"), "PNGBYTES");
    // Two levels up from the share folder is the parent of the data folder, which is where the
    // name would lead if its folders were followed.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "Image.png"));
    EXPECT_EQ(sheet.Shares(), 1);
}

TEST_F(StandInsTest, ShareThatCannotWriteItsFilesSaysNoFolderButKeepsTheClipboard) {
    // A file where the share folder should be: nothing can be written under it.
    std::ofstream(folder / "share") << "in the way";
    ShareSheetLocal sheet;
    // With no subject set, the clipboard is expected to hold the bare text, without a leading
    // blank line.
    sheet.SetText("code");
    sheet.AddFile("Image.png", "PNG");
    sheet.Share();
    EXPECT_EQ(Device::Headless().clipboard, "code");
    // The empty folder is how a caller learns that the files were not written, although the text
    // did reach the clipboard.
    EXPECT_TRUE(sheet.LastFolder().empty());
}

TEST_F(StandInsTest, ScoresNeedTheSignedInPlayerAndKeepEachBestAcrossRuns) {
    std::vector<bool> answers;
    // Captures the list by reference, so the answers of both services end up in it in the order
    // they arrive.
    auto record = [&](bool ok) { answers.push_back(ok); };
    {
        GameServiceLocal service;
        // Comes before the sign-in, so it is refused and its 900 must not count.
        service.ReportScore("cards1", 900, record);
        service.Authenticate(record);
        // Sent before the sign-in has given its answer, yet expected to be accepted: the order of
        // the calls counts, not the arrival of the answers.
        service.ReportScore("cards1", 700, record);
        service.ReportScore("cards1", 1200, record);
        service.ReportScore("cards1", 800, record);
        service.ReportScore("cards3", 50, record);
        EXPECT_TRUE(answers.empty()) << "answers come on a later frame";
        Frame();
        // In call order: the early 900 is refused, then the sign-in and the scores 700, 1200, 800
        // and 50 are accepted. The 800 gets true although it does not beat 1200.
        EXPECT_EQ(answers, (std::vector<bool>{false, true, true, true, true, true}));
    }
    // Built after the first service is destroyed and never signed in, so reading the tables needs
    // no authentication.
    GameServiceLocal again;
    // Three accepted scores leave one row, the best. It is an ASSERT because the next line indexes
    // that row.
    ASSERT_EQ(again.Table("cards1").size(), 1u);
    EXPECT_EQ(again.Table("cards1")[0].score, 1200);
    EXPECT_EQ(again.Table("cards3")[0].score, 50);
    EXPECT_TRUE(again.Table("cards2").empty());

    GameServiceLocal::Settings refused;
    refused.acceptAuthentication = false;
    GameServiceLocal other(refused);
    answers.clear();
    other.Authenticate(record);
    Frame();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(other.IsAuthenticated());
}

TEST_F(StandInsTest, LeaderboardScreenDrawsTheAskedTableFirstAndCloses) {
    GameServiceLocal service;
    service.Authenticate(nullptr);
    service.ReportScore("cards2", 300, nullptr);
    // Reported later and with a higher score than cards2, so neither recency nor score can explain
    // cards2 being drawn first.
    service.ReportScore("cards1", 999, nullptr);
    service.ShowLeaderboard("cards2");
    Node* screen = service.Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Find("panel/tabla0/nombre")->GetText(), "cards2");
    EXPECT_EQ(screen->Find("panel/tabla0/1/puntos")->GetText(), "300");
    EXPECT_EQ(screen->Find("panel/tabla0/1/jugador")->GetText(), "Me");
    EXPECT_EQ(screen->Find("panel/tabla1/nombre")->GetText(), "cards1");
    // Runs the close handler directly, without hit-testing. The screen is expected to be gone
    // after the following frame.
    screen->Find("panel/cerrar")->button->onClick();
    Frame();
    EXPECT_EQ(service.Screen(), nullptr);
}

}  // namespace

namespace {

TEST_F(StandInsTest, SocialPictureGivesItsAddressOnlyWhenAskedWithoutRedirect) {
    SocialNetworkLocal::Settings ajustes;
    ajustes.profilePath = (folder / "perfil.json").string();
    SocialNetworkLocal red(ajustes);
    red.Init(nullptr, nullptr);
    red.SetLoggedIn(true);
    // The callbacks write into these by reference during a later frame, so they have to outlive
    // the Frame calls below.
    SocialGraphResult bytes, direccion, sinServidor;
    red.GraphRequest("/me/picture?type=med", [&](const SocialGraphResult& r) { bytes = r; });
    red.SetPictureAddress("http://127.0.0.1:9/avatar/");
    red.GraphRequest("/me/picture?type=med&redirect=false",
                     [&](const SocialGraphResult& r) { direccion = r; });
    // Delivers both replies before the address is changed, so neither can pick up the later value.
    Frame();
    red.SetPictureAddress("");
    red.GraphRequest("/me/picture?type=med&redirect=false",
                     [&](const SocialGraphResult& r) { sinServidor = r; });
    Frame();
    // rfind with position 0 is a prefix test: it gives 0 when the text starts with the pattern.
    // Here the pattern is the start of the PNG signature.
    EXPECT_EQ(bytes.bytes.rfind("\x89PNG", 0), 0u);
    const nlohmann::json dato = nlohmann::json::parse(direccion.text);
    EXPECT_EQ(dato["data"]["url"].get<std::string>().rfind("http://127.0.0.1:9/avatar/", 0), 0u);
    EXPECT_TRUE(direccion.bytes.empty());
    EXPECT_FALSE(nlohmann::json::parse(sinServidor.text)["data"].contains("url"));
    red.LogOut();
    SocialGraphResult fuera;
    red.GraphRequest("/me/picture?type=med&redirect=false", [&](const SocialGraphResult& r) { fuera = r; });
    Frame();
    EXPECT_FALSE(fuera.Ok());
}

}  // namespace
