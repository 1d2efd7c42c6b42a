// Runs the built `lumora` binary the way a player, a tool or CI would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A status of -1 means there was no normal exit, so it cannot be mistaken for one of the program's
// own exit codes.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error, so a missing output shows up
// as a failed content check in the caller. The bytes come through unchanged on POSIX systems,
// which lets the same helper read PNG files.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own folder, which holds the scripts it writes, the captured output, and the
// program's configuration and data. Tests call Write for a script, Run for the program, and Trace
// or ReadAll for what it left behind.
class LumoraCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lumora-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id and test name may have left if it
        // ended before TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs lumora with a clean LUMORA_* environment and a private config and data folder.
    Outcome Run(const std::string& arguments, const std::string& envOptions = "") {
        // The two variables are removed so that the caller's shell cannot redirect the run.
        // envOptions sits after those options and before the assignments, so it may hold further
        // -u options or a NAME=value pair. Paths are wrapped in single quotes for the shell and so
        // must not contain one themselves. LUMORA_BINARY is a string literal joined in by the
        // compiler.
        std::string cmd = "env -u LUMORA_SERVER -u LUMORA_DATA " + envOptions + " XDG_CONFIG_HOME='" +
                          (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() +
                          "' '" LUMORA_BINARY "' " + arguments + " > '" + (dir / "out").string() + "' 2> '" +
                          (dir / "err").string() + "'";
        Outcome o;
        // std::system returns a wait status, not the exit code: on Linux, exit code 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2. The next Run overwrites the out and err
        // files, so their text is copied into the Outcome.
        int raw = std::system(cmd.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = ReadAll(dir / "out");
        o.err = ReadAll(dir / "err");
        return o;
    }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Expects one JSON value on each line. A blank or broken line makes parse throw, which fails
    // the test, while a missing file simply gives an empty list.
    std::vector<nlohmann::json> Trace(const fs::path& file) {
        std::vector<nlohmann::json> events;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            events.push_back(nlohmann::json::parse(line));
        return events;
    }
    // SetUp does not create this folder. It appears only if the program makes it, which lets a
    // test prove that a refused run wrote nothing.
    std::string Data() const { return (dir / "data").string(); }

    fs::path dir;
};

// The matcher runs only on events whose "ev" equals the given kind. It receives a const object, on
// which operator[] requires the key to exist, so a matcher may index only keys that every event of
// that kind carries; use value() with a default for the others.
bool Has(const std::vector<nlohmann::json>& events, const std::string& ev,
         const std::function<bool(const nlohmann::json&)>& match) {
    for (const auto& e : events)
        if (e.value("ev", "") == ev && match(e)) return true;
    return false;
}

TEST_F(LumoraCommand, DemoScriptPassesAndTheTraceShowsSceneTapAndText) {
    fs::path trace = dir / "out.jsonl";
    Outcome o = Run("--headless --script '" LUMORA_TEST_SCRIPTS "/demo.script' --trace '" + trace.string() +
                    "' --data '" + Data() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    auto events = Trace(trace);
    ASSERT_FALSE(events.empty());
    // Starting at -1 lets frame 0 pass. Equal frame numbers are allowed because several events can
    // fall in one frame; only going backwards is an error.
    int64_t lastFrame = -1;
    for (const auto& e : events) {
        ASSERT_TRUE(e.contains("t") && e.contains("frame")) << e.dump();
        EXPECT_GE(e["frame"].get<int64_t>(), lastFrame);
        lastFrame = e["frame"].get<int64_t>();
    }
    EXPECT_TRUE(Has(events, "scene", [](auto& e) { return e.dump().find("\"Demo\"") != std::string::npos; }));
    EXPECT_TRUE(
        Has(events, "tap", [](auto& e) { return e["path"] == "Panel/Roll" && e["reached"] == true; }));
    EXPECT_TRUE(Has(events, "log",
                    [](auto& e) { return e["line"].dump().find("ball landed") != std::string::npos; }));
    // The value is the number 1, not a string, so the preference's type has to survive into the
    // trace.
    EXPECT_TRUE(Has(events, "pref", [](auto& e) { return e["key"] == "demoRolls" && e["value"] == 1; }));
    EXPECT_TRUE(Has(events, "tree",
                    [](auto& e) { return e.dump().find("Landed 2 for Ana Mari") != std::string::npos; }));
    EXPECT_TRUE(Has(events, "script", [](auto& e) { return e.value("end", false); }));
    // The run's preferences were saved into the data folder.
    EXPECT_NE(ReadAll(dir / "data" / "preferences.json").find("demoRolls"), std::string::npos);
    // The embedded server's secret stays in its owner-only file and out of the trace.
    std::string secret = ReadAll(dir / "data" / "server-secret").substr(0, 32);
    // Checking the length first keeps the search below meaningful: a missing or short file would
    // otherwise leave no full 32-character secret to look for.
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_EQ(fs::status(dir / "data" / "server-secret").permissions() & fs::perms::others_all,
              fs::perms::none);
    EXPECT_EQ(ReadAll(trace).find(secret), std::string::npos);
    EXPECT_TRUE(Has(events, "run", [](auto& e) { return e["embeddedServer"] == true; }));
}

TEST_F(LumoraCommand, TheGameSignsInAgainstTheEmbeddedServer) {
    // The script allows up to 5 seconds for the Loading scene and then waits 1 more, which gives
    // the sign-in request time to be answered before the run ends.
    fs::path script = Write("start.script", "until-scene Loading 5\nwait 1\n");
    fs::path trace = dir / "start.jsonl";
    Outcome o = Run("--headless --script '" + script.string() + "' --trace '" + trace.string() +
                    "' --data '" + Data() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    auto events = Trace(trace);
    // Either login or register counts as signing in. The prefix stops at the colon because the
    // embedded server's port is not fixed by this test. Defaults in value() let events without
    // these keys fail the match quietly.
    auto signedIn = [](const nlohmann::json& e) {
        std::string url = e.value("url", "");
        return e.value("dir", "") == "reply" && e.value("status", 0) == 200 &&
               url.rfind("http://127.0.0.1:", 0) == 0 &&
               (url.find("/user/login") != std::string::npos ||
                url.find("/user/register") != std::string::npos);
    };
    EXPECT_TRUE(Has(events, "http", signedIn)) << ReadAll(trace);
    EXPECT_TRUE(fs::exists(dir / "data" / "lumora-server.db"));
}

TEST_F(LumoraCommand, WithoutADisplayABotPlaysOneMatchAndTheSummaryIsPrinted) {
    // There is no --headless here: removing the display variables is what leads the program to the
    // bot match.
    Outcome o = Run("--data '" + Data() + "'", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
    // Every line of the summary says what it is, in words.
    EXPECT_NE(o.out.find("\n  Rival ("), std::string::npos) << o.out;
    // Who wins is left open, so any of the three results will do, but the line must read exactly
    // that and end there.
    const bool labelled = o.out.find("Result: won\n") != std::string::npos ||
                          o.out.find("Result: lost\n") != std::string::npos ||
                          o.out.find("Result: draw\n") != std::string::npos;
    EXPECT_TRUE(labelled) << o.out;
    EXPECT_EQ(o.out.find("(\""), std::string::npos) << o.out;
    EXPECT_TRUE(fs::exists(dir / "data" / "preferences.json"));  // a folder given with --data is used
}

TEST_F(LumoraCommand, TheNoDisplayDemoLeavesThePlayersOwnDataAlone) {
    Outcome o = Run("", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Result: "), std::string::npos) << o.out;
    // The player's folder ($XDG_DATA_HOME/lumora) is not made, so their guided first match is still due.
    EXPECT_FALSE(fs::exists(dir / "xdg" / "lumora"));
    const std::string marker = "temporary data folder ";
    // Cuts the folder's path out of the message, from the end of the marker to the next space:
    // "temporary data folder /tmp/x in use" would give "/tmp/x". This needs a temporary path
    // without spaces. The folder must lie under the system's temporary directory and be gone once
    // the program has ended.
    size_t at = o.err.find(marker);
    ASSERT_NE(at, std::string::npos) << o.err;
    std::string scratch = o.err.substr(at + marker.size());
    scratch = scratch.substr(0, scratch.find(' '));
    EXPECT_EQ(scratch.rfind(fs::temp_directory_path().string(), 0), 0u) << scratch;
    EXPECT_FALSE(fs::exists(scratch)) << scratch << " was left behind";
}

TEST_F(LumoraCommand, AServerWithoutASigningSecretIsWarnedAboutAtStart) {
    fs::path script = Write("one.script", "frames 1\n");
    const std::string args =
        "--headless --script '" + script.string() + "' --data '" + Data() + "' --server http://127.0.0.1:9";
    // The trailing underscores are needed because unsigned and signed are keywords. Both runs must
    // exit with 0, so the missing secret is a warning and not a failure.
    Outcome unsigned_ = Run(args, "-u LUMORA_SIGNING_SECRET");
    EXPECT_EQ(unsigned_.status, 0) << unsigned_.err;
    EXPECT_NE(unsigned_.err.find("no signing secret"), std::string::npos) << unsigned_.err;
    EXPECT_NE(unsigned_.err.find("servers that check signatures but give no such secret will refuse"),
              std::string::npos)
        << unsigned_.err;

    Outcome signed_ = Run(args, "LUMORA_SIGNING_SECRET=s3cr3t-for-the-test");
    EXPECT_EQ(signed_.status, 0) << signed_.err;
    EXPECT_EQ(signed_.err.find("no signing secret"), std::string::npos) << signed_.err;
    // The secret must not be echoed to the error output either.
    EXPECT_EQ(signed_.err.find("s3cr3t-for-the-test"), std::string::npos);
}

TEST_F(LumoraCommand, FailedExpectationExitsOneNamingTheLine) {
    fs::path script = Write("fail.script",
                            "load-scene Demo\n"
                            "# the label reads Ready until tapped\n"
                            "expect-text Panel/Status Ready\n"
                            "expect-text Panel/Status \"Landed 9\"\n"
                            "frames 1\n");
    Outcome o = Run("--headless --script '" + script.string() + "' --data '" + Data() + "'");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("fail.script:4:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("\"Landed 9\""), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("\"Ready\""), std::string::npos) << o.err;
}

TEST_F(LumoraCommand, ScreenshotIsAPngOfTheScreen) {
    fs::path script = Write("shot.script", "load-scene Demo\nscreenshot demo-1\n");
    Outcome missingFolder = Run("--headless --script '" + script.string() + "' --data '" + Data() + "'");
    EXPECT_EQ(missingFolder.status, 2);
    EXPECT_NE(missingFolder.err.find("shot.script:2: screenshot needs a folder"), std::string::npos)
        << missingFolder.err;

    Outcome o = Run("--headless --script '" + script.string() + "' --data '" + Data() + "' --screenshots '" +
                    (dir / "shots").string() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    std::string png = ReadAll(dir / "shots" / "demo-1.png");
    // ASSERT stops the test here if the file is missing or tiny, before the signature is read. A
    // PNG begins with one non-text byte, so the letters start at index 1.
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // A landscape size letter-boxes the portrait canvas; the PNG header carries the size asked for.
    Outcome wide = Run("--headless --script '" + script.string() + "' --data '" + Data() +
                       "' --screenshot-size 1280x720 --screenshots '" + (dir / "wide").string() + "'");
    ASSERT_EQ(wide.status, 0) << wide.err;
    // In a PNG the width starts at byte 16, after the 8-byte signature and the 4-byte length and
    // 4-byte type of the first chunk; the height follows it.
    std::string header = ReadAll(dir / "wide" / "demo-1.png").substr(16, 8);
    ASSERT_EQ(header.size(), 8u);
    // Joins four bytes, highest first. 1280 is stored as 00 00 05 00, and 5 << 8 gives 1280; 720
    // is 00 00 02 D0, or 512 + 208. The uint8_t cast matters where char is signed: D0 would
    // otherwise widen as -48 and spoil the upper bits.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(header[at])) << 24) | (uint32_t(uint8_t(header[at + 1])) << 16) |
               (uint32_t(uint8_t(header[at + 2])) << 8) | uint32_t(uint8_t(header[at + 3]));
    };
    EXPECT_EQ(be32(0), 1280u);
    EXPECT_EQ(be32(4), 720u);
}

TEST_F(LumoraCommand, MalformedScriptExitsTwoBeforeAnythingRuns) {
    // The first two lines are valid, so the missing data folder shows that the whole script is
    // parsed before its first command runs.
    fs::path script = Write("bad.script", "load-scene Demo\nframes 10\nwait later\n");
    Outcome o = Run("--headless --script '" + script.string() + "' --data '" + Data() + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("bad.script:3:"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(Data())) << "nothing may run or be written for a malformed script";
}

TEST_F(LumoraCommand, BadArgumentsAndUnusableFoldersGetClearErrors) {
    // A regular file in the place of a parent folder makes creation fail for any account, root
    // included. The last two cases rely on it.
    Write("file", "x");
    fs::path script = Write("ok.script", "frames 1\n");
    // Status 2 covers bad arguments and scripts that cannot be used, 3 a data folder that cannot
    // be used, and 4 a trace file that cannot be written.
    struct Case {
        std::string args;
        int status;
        std::string fragment;
    } cases[] = {
        {"--frobnicate", 2, "--frobnicate"},
        {"--headless --dt 0", 2, "--dt"},
        {"--headless --screenshot-size 1280", 2, "--screenshot-size"},
        {"--script '" + script.string() + "'", 2, "--headless"},
        {"--headless --server localhost:8080", 2, "http://"},
        {"--headless --script '" + (dir / "missing.script").string() + "'", 2, "missing.script"},
        {"deal --seed 7 --casino 16 --cards 1", 2, "--casino"},
        {"deal --seed 7 --casino 1", 2, "--cards"},
        {"--headless --script '" + script.string() + "' --data '" + (dir / "file" / "sub").string() + "'", 3,
         "data folder"},
        {"--headless --script '" + script.string() + "' --data '" + Data() + "' --trace '" +
             (dir / "file" / "t.jsonl").string() + "'",
         4, "trace"},
    };
    for (const auto& c : cases) {
        Outcome o = Run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.fragment), std::string::npos) << c.args << "\n" << o.err;
    }
    EXPECT_FALSE(fs::exists(dir / "file" / "sub"));

    Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag :
         {"--headless", "--script", "--trace", "--screenshots", "--data", "--server", "--dt", "deal"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    Outcome version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("lumora "), std::string::npos);
}

TEST_F(LumoraCommand, DealPrintsOneDeterministicMatchSetUp) {
    // Repeating the same arguments must give the same text byte for byte, and moving the seed by
    // one must change it. Standard output has to be pure JSON, since it is parsed whole.
    Outcome first = Run("deal --seed 12345 --casino 3 --cards 2 --games-played 4");
    ASSERT_EQ(first.status, 0) << first.err;
    auto deal = nlohmann::json::parse(first.out);
    EXPECT_EQ(deal["seed"], 12345);
    EXPECT_EQ(deal["casino"], 3);
    EXPECT_EQ(deal["cards"], 2);
    EXPECT_EQ(deal["screen"], "GameMulticarton");
    EXPECT_EQ(deal["balls"].size(), 75u);
    EXPECT_EQ(Run("deal --seed 12345 --casino 3 --cards 2 --games-played 4").out, first.out);
    EXPECT_NE(Run("deal --seed 12346 --casino 3 --cards 2 --games-played 4").out, first.out);
}

}  // namespace
