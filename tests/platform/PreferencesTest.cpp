/*
 * Exercises the preference stores, from the in-memory one to the file-backed one that the engine
 * saves during its frames. The fixture gives each test an empty folder, and several tests judge a
 * save by opening a second store on the same path, so what counts is what reached the disk. The
 * kill test forks a child that saves in a loop and synchronises with it over a pipe. The last test
 * goes through the global Prefs, which holds a pointer to a store that the test itself owns.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "RuntimeFixture.h"
#include "platform/Preferences.h"

using namespace lm;
namespace fs = std::filesystem;

class PreferencesTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The process id and the test's name go into the path, so tests running at the same time
        // in separate processes do not clear each other's folders.
        folder =
            fs::temp_directory_path() / ("lumora-prefs-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = (folder / "prefs.json").string();
    }
    void TearDown() override {
        // The base class goes first: its reset shuts the engine down, which can still save, so the
        // folder must exist until that is over.
        RuntimeTest::TearDown();
        fs::remove_all(folder);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        // Stream-buffer iterators copy the bytes as they are, whitespace included. A file that
        // cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder;
    std::string file;
};

TEST_F(PreferencesTest, TypedValuesDefaultsPresenceAndDeletion) {
    MemoryPreferenceStore store;
    EXPECT_EQ(store.GetInt("casinoElegido", 1), 1);
    EXPECT_FALSE(store.HasKey("casinoElegido"));
    store.SetInt("casinoElegido", 4);
    store.SetFloat("volumenEfectos", 0.5f);
    store.SetString("language", "Spanish");
    EXPECT_EQ(store.GetInt("casinoElegido"), 4);
    EXPECT_FLOAT_EQ(store.GetFloat("volumenEfectos"), 0.5f);
    EXPECT_EQ(store.GetString("language"), "Spanish");
    EXPECT_EQ(store.GetInt("language", -1), -1);  // another type reads as absent
    EXPECT_TRUE(store.Dirty());
    store.DeleteKey("casinoElegido");
    EXPECT_FALSE(store.HasKey("casinoElegido"));
    store.DeleteAll();
    EXPECT_TRUE(store.All().empty());
}

TEST_F(PreferencesTest, AFileRoundTripKeepsTypesAndLeavesNoTemporaries) {
    {
        // The inner scope ends the first store before the second one loads, so the values below
        // can only come from the file.
        FilePreferenceStore store(file);
        EXPECT_EQ(store.Load(), FilePreferenceStore::LoadResult::Absent);
        store.SetInt("Booster1", 3);
        store.SetFloat("volumenMusica", 1.0f);  // a whole float stays a float
        store.SetString("nombre", "Ana \"la\" Ñ");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.Dirty());
    }
    FilePreferenceStore again(file);
    ASSERT_EQ(again.Load(), FilePreferenceStore::LoadResult::Loaded);
    EXPECT_EQ(again.GetInt("Booster1"), 3);
    EXPECT_FLOAT_EQ(again.GetFloat("volumenMusica", -1), 1.0f);
    // Asking for the float as an int must give the default, which shows that 1.0 was not written
    // in a form that reads back as the int 1.
    EXPECT_EQ(again.GetInt("volumenMusica", -1), -1);
    EXPECT_EQ(again.GetString("nombre"), "Ana \"la\" Ñ");
    // The one regular file allowed is prefs.json; a temporary file left by the save would make the
    // count 2.
    int entries = 0;
    for (auto& e : fs::directory_iterator(folder))
        entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST_F(PreferencesTest, ACorruptFileIsReportedAndKeptAside) {
    // In order: JSON cut off midway, an empty file, a top level that is not an object, a key
    // outside the typed sections, a value of the wrong type inside "ints", and a section that is
    // an array instead of an object.
    for (std::string damaged : {"{\"ints\":{\"Booster1\":", "", "[1,2]", "{\"casinoElegido\":3}",
                                "{\"ints\":{\"a\":\"x\"}}", "{\"strings\":[]}"}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(file) << damaged;
        LogCapture capture;
        FilePreferenceStore store(file);
        EXPECT_EQ(store.Load(), FilePreferenceStore::LoadResult::CorruptKeptAside) << damaged;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "damaged")) << damaged;
        ASSERT_FALSE(store.KeptAsidePath().empty());
        EXPECT_EQ(Read(store.KeptAsidePath()), damaged);
        // Load has moved the damaged file away, so the Save below writes a new prefs.json and must
        // not touch the copy.
        EXPECT_FALSE(fs::exists(file));
        store.SetInt("k", 1);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(Read(store.KeptAsidePath()), damaged);  // the damaged copy stays
    }
}

TEST_F(PreferencesTest, AFloatThatIsNotANumberDoesNotSpoilTheFile) {
    FilePreferenceStore store(file);
    // JSON has no notation for NaN. The save still has to succeed, dropping this one key and
    // keeping the others, so the reread finds casinoElegido but not volumenMusica.
    store.SetFloat("volumenMusica", std::nanf(""));
    store.SetInt("casinoElegido", 5);
    ASSERT_TRUE(store.Save());
    FilePreferenceStore reread(file);
    ASSERT_EQ(reread.Load(), FilePreferenceStore::LoadResult::Loaded);
    EXPECT_EQ(reread.GetInt("casinoElegido"), 5);
    EXPECT_FALSE(reread.HasKey("volumenMusica"));
}

TEST_F(PreferencesTest, AnUnwritableFolderFailsTheSaveAndSaysSo) {
    // A data folder path that runs through a plain file cannot be written, whoever the user is.
    std::ofstream(folder / "blocker") << "x";
    FilePreferenceStore store((folder / "blocker" / "prefs.json").string());
    store.SetInt("k", 2);
    LogCapture capture;
    EXPECT_FALSE(store.Save());
    // A failed save leaves the store dirty, so the change still counts as unsaved.
    EXPECT_TRUE(store.Dirty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Preferences not saved"));
    EXPECT_EQ(Read((folder / "blocker").string()), "x");
}

// A child saves over and over while the parent kills it at random moments: whatever instant the kill
// lands on, the file reads back whole, with the old values or the new ones.
TEST_F(PreferencesTest, AKillDuringASaveNeverLeavesATornFile) {
    {
        // Two hundred values of 50 characters come to at least 10,000 bytes, which gives each
        // write some length for a kill to land in.
        FilePreferenceStore seed(file);
        for (int i = 0; i < 200; ++i)
            seed.SetString("key" + std::to_string(i), std::string(50, 'a'));
        seed.SetInt("generation", 0);
        ASSERT_TRUE(seed.Save());
    }
    int killsMidSave = 0;
    for (int round = 0; round < 40; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With the child's read end closed, its writes fail once the parent is gone, so the
            // child cannot go on looping by itself.
            close(ready[0]);
            FilePreferenceStore store(file);
            store.Load();
            // The child leaves this loop only through _exit or the kill. It therefore never
            // returns into the test framework, where it would run the remaining checks a second
            // time.
            for (int g = 1;; ++g) {
                // All 200 values of one generation share a letter derived from g, so values from
                // two neighbouring generations in one file would show up as different letters.
                for (int i = 0; i < 200; ++i)
                    store.SetString("key" + std::to_string(i), std::string(50, 'a' + g % 26));
                store.SetInt("generation", g);
                if (write(ready[1], "b", 1) != 1) _exit(1);  // a save begins
                store.Save();
                if (write(ready[1], "s", 1) != 1) _exit(1);  // and went through
            }
        }
        // The parent has to drop its own write end: while it stays open, read would block forever
        // after a child that died early instead of reporting the end of the stream.
        close(ready[1]);
        // Once a first save went through, strike at a varying moment after the next one begins.
        bool saved = false;
        char byte = 0;
        // The bytes arrive as b, s, b, s and so on. The first s sets saved and the b after it ends
        // the loop, so at least one save of this round is complete and another has been announced.
        while (read(ready[0], &byte, 1) == 1) {
            if (byte == 's') saved = true;
            if (saved && byte == 'b') break;
        }
        ASSERT_TRUE(saved);
        // Most kills wait for the temporary file to appear, then strike at once or a little later.
        for (int spin = 0; spin < 20000 && round % 5 != 0; ++spin) {
            bool writing = false;
            for (auto& e : fs::directory_iterator(folder))
                writing = writing || e.path().filename().string().rfind("prefs.json.tmp-", 0) == 0;
            if (writing) break;
        }
        // The delay cycles through 0, 150 and 300 microseconds: round 4 gives 4 % 3 = 1 and so
        // waits 150.
        usleep(static_cast<useconds_t>((round % 3) * 150));
        kill(child, SIGKILL);
        int status = 0;
        // Once waitpid returns, the child is gone and nothing writes to the folder any more; only
        // then are the checks below stable.
        waitpid(child, &status, 0);
        close(ready[0]);
        // A temporary file still present is the trace of a save that was cut short. Only a total
        // above zero matters at the end.
        for (auto& e : fs::directory_iterator(folder))
            killsMidSave += e.path().filename().string().rfind("prefs.json.tmp-", 0) == 0 ? 1 : 0;
        FilePreferenceStore check(file);
        ASSERT_EQ(check.Load(), FilePreferenceStore::LoadResult::Loaded) << "round " << round;
        // The stored generation tells which letter every key must hold: for g = 27, 27 % 26 = 1
        // gives 'b'. A file mixing two saves would fail on some key.
        int g = check.GetInt("generation", -1);
        ASSERT_GE(g, 1);
        std::string expected(50, static_cast<char>('a' + g % 26));
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(check.GetString("key" + std::to_string(i)), expected) << "round " << round;
    }
    // Guards the test itself: if every kill fell between saves, the rounds above would pass
    // without proving anything.
    EXPECT_GT(killsMidSave, 0) << "no kill landed inside a save";
}

TEST_F(PreferencesTest, TheFrameLoopSavesChangesWithinHalfASecond) {
    FilePreferenceStore store(file);
    store.Load();
    Prefs::SetStore(&store);
    Prefs::SetInt("sesiones", 7);
    // Twenty frames of 1/60 s are about 0.33 s, too early for the save; the 15 after them bring
    // the total to about 0.58 s, past the half second.
    Frames(20);
    EXPECT_FALSE(fs::exists(file));
    Frames(15);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(store.Dirty());
    Prefs::SetInt("sesiones", 8);
    Engine::Get().Shutdown();  // saves at once
    FilePreferenceStore reread(file);
    reread.Load();
    EXPECT_EQ(reread.GetInt("sesiones"), 8);
    // The store is a local variable and TearDown runs after it is gone. The fixture's reset shuts
    // the engine down before clearing the pointer, so it has to be cleared here.
    Prefs::SetStore(nullptr);
}
