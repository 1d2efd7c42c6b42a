/*
 * Checks how settings are gathered from a JSON file and LUMORA_* variables, where the data folder
 * is placed, and how the server's secret file is kept. The variables under test live in a map,
 * which the loader reads through a lookup function and a list of names. The fixture points the
 * configuration lookup at a scratch folder on disk. A typical test writes the file, sets
 * variables, loads, and then looks at the values, the warnings or the error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/AppConfig.h"
#include "app/DataFolder.h"
#include "app/ServerSecret.h"

namespace lm::app {
namespace {

namespace fs = std::filesystem;

struct FakeEnv {
    std::map<std::string, std::string> vars;
    // The returned function keeps a pointer to this object, so it sees later changes to vars and
    // must not be called once the FakeEnv is gone. An unset name gives nullopt, which stays
    // distinct from a variable set to an empty string.
    EnvLookup Lookup() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    }
    // Lists the names that are set, since a lookup alone cannot reveal a misspelt one. Comparing
    // rfind(prefix, 0) with 0 matches only at the start, so XDG_CONFIG_HOME is left out.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [k, v] : vars)
            if (k.rfind("LUMORA_", 0) == 0) out.push_back(k);
        return out;
    }
};

class AppConfigTest : public ::testing::Test {
protected:
    // The folder name varies only with the process id, so tests in one process share a path and
    // rely on TearDown to clear it for the next one.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lumora-config-" + std::to_string(::getpid()));
        fs::create_directories(dir / "lumora");
        env.vars["XDG_CONFIG_HOME"] = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Opening the stream truncates, so each call replaces the whole file. The default mode is
    // private to the owner because a looser one adds a warning and would upset the tests that
    // count warnings.
    void WriteConfig(const std::string& text,
                     fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        fs::path file = dir / "lumora" / "config.json";
        std::ofstream(file) << text;
        fs::permissions(file, perms);
    }
    bool Load(AppConfig& config, std::string& error) {
        return AppConfigLoader::Load(config, env.Lookup(), env.Names(), error);
    }
    fs::path dir;
    FakeEnv env;
};

TEST_F(AppConfigTest, EnvironmentOverridesTheFileAndServerFollowsTheMode) {
    WriteConfig(R"({"urlDEV": "http://dev.example:8080", "urlRELEASE": "https://play.example",
                    "secretRELEASE": "fromfile", "httpTimeoutSeconds": 12,
                    "analytics": {"logFile": "", "rudderWriteKey": "rw-3"}, "keys": {"pixabay": "pk-1"}})");
    env.vars["LUMORA_RELEASE"] = "true";
    // With release on, this address replaces urlRELEASE alone, and urlDEV keeps its value from the
    // file. The signing secret likewise lands in secretRELEASE.
    env.vars["LUMORA_SERVER"] = "http://127.0.0.1:9000";
    env.vars["LUMORA_SIGNING_SECRET"] = "fromenv";
    // The part after LUMORA_KEY_ is lowercased to form the entry name, here rudderstack_write_key.
    // It joins the file's pixabay entry in one map and is separate from analytics.rudderWriteKey.
    env.vars["LUMORA_KEY_RUDDERSTACK_WRITE_KEY"] = "rk-2";
    env.vars["LUMORA_SERVR"] = "typo";
    env.vars["LUMORA_MAX_FRAMES"] = "600";  // read by the desktop front end
    AppConfig c;
    std::string error;
    ASSERT_TRUE(Load(c, error)) << error;
    EXPECT_TRUE(c.backend.release);
    EXPECT_EQ(c.backend.urlDEV, "http://dev.example:8080");
    EXPECT_EQ(c.backend.urlRELEASE, "http://127.0.0.1:9000");
    EXPECT_EQ(c.backend.secretRELEASE, "fromenv");
    EXPECT_DOUBLE_EQ(c.backend.httpTimeoutSeconds, 12);
    EXPECT_EQ(c.analytics.logFile, "");
    EXPECT_EQ(c.analytics.rudderWriteKey, "rw-3");
    EXPECT_EQ(c.keys["pixabay"], "pk-1");
    EXPECT_EQ(c.keys["rudderstack_write_key"], "rk-2");
    EXPECT_TRUE(c.ServerChosen());
    // A count of one proves that LUMORA_MAX_FRAMES passes as known while the misspelt LUMORA_SERVR
    // is reported.
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("LUMORA_SERVR"), std::string::npos);
    for (const char* secret : {"fromenv", "pk-1", "rk-2", "rw-3"})
        EXPECT_EQ(c.Describe().find(secret), std::string::npos) << c.Describe();
}

TEST_F(AppConfigTest, SeedScheduleDefaultsComeFromTheFileOrTheEnvironment) {
    AppConfig defaults;
    std::string error;
    ASSERT_TRUE(Load(defaults, error)) << error;
    EXPECT_EQ(defaults.backend.firstSeed, 73519);
    EXPECT_EQ(defaults.backend.modifiedSeeds, (std::vector<int>{40127, 88301, 12953, 67012, 25478}));

    // The list holds both ends of the 32-bit range, which must be accepted; one step further,
    // 2147483648, is refused in the bad-value test.
    WriteConfig(R"({"firstSeed": -5, "modifiedSeeds": [1, 2147483647, -2147483648]})");
    AppConfig fromFile;
    ASSERT_TRUE(Load(fromFile, error)) << error;
    EXPECT_EQ(fromFile.backend.firstSeed, -5);
    EXPECT_EQ(fromFile.backend.modifiedSeeds, (std::vector<int>{1, 2147483647, -2147483648}));
    // The streamed warnings[0] is evaluated only when the expectation fails, and then the list has
    // an element.
    EXPECT_TRUE(fromFile.warnings.empty()) << fromFile.warnings[0];
    EXPECT_NE(fromFile.Describe().find("firstSeed -5"), std::string::npos) << fromFile.Describe();

    // The file from the previous step is still in place, so 42 replacing -5 shows that the
    // environment wins. The list is replaced, not appended to, and a blank after a comma is
    // accepted.
    env.vars["LUMORA_FIRST_SEED"] = "42";
    env.vars["LUMORA_MODIFIED_SEEDS"] = "7, 8,9";
    AppConfig fromEnv;
    ASSERT_TRUE(Load(fromEnv, error)) << error;
    EXPECT_EQ(fromEnv.backend.firstSeed, 42);
    EXPECT_EQ(fromEnv.backend.modifiedSeeds, (std::vector<int>{7, 8, 9}));
    EXPECT_TRUE(fromEnv.warnings.empty()) << fromEnv.warnings[0];
}

TEST_F(AppConfigTest, VideoTokensNamedAfterNoPlacementAreWarnedAbout) {
    // Five tokens give one warning: Video_Reward_home is reported together with the longer
    // Video_Reward_home_free_coins, while the other four keys pass without remark.
    WriteConfig(R"({"analytics": {"adjustTokens": {"Video_Reward_home": "old111",
        "Video_Reward_home_free_coins": "new222", "Video_Reward_other_completed": "oth333",
        "Video_Reward_10": "ten444", "isla_1": "isl555"}}})");
    AppConfig c;
    std::string error;
    ASSERT_TRUE(Load(c, error)) << error;
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("\"analytics.adjustTokens.Video_Reward_home\" is not the token key"),
              std::string::npos)
        << c.warnings[0];
    EXPECT_NE(c.warnings[0].find("Video_Reward_home_free_coins"), std::string::npos);
    EXPECT_EQ(c.warnings[0].find("old111"), std::string::npos) << "a token is a secret";
}

TEST_F(AppConfigTest, WithoutAChosenAddressTheEmbeddedServerIsUsed) {
    // The fixture's folder holds no config.json here. A missing file is a normal start, not an
    // error, and configFile stays empty.
    AppConfig c;
    std::string error;
    ASSERT_TRUE(Load(c, error)) << error;
    EXPECT_TRUE(c.configFile.empty());
    EXPECT_FALSE(c.ServerChosen());
}

TEST_F(AppConfigTest, BadValuesAreNamedAndLooseSecretFilesWarned) {
    // A null var means the bad value is in the file; otherwise the file is an empty object and the
    // variable carries it. Messages quote a JSON key with its path, as in "keys.a", but give a
    // variable's name bare.
    struct Case {
        const char* file;
        const char* var;
        const char* value;
        const char* fragment;
    } cases[] = {
        {"{not json", nullptr, nullptr, "not a JSON object"},
        {R"({"release": "maybe"})", nullptr, nullptr, "\"release\" must be true or false"},
        {R"({"urlDEV": "ftp://x"})", nullptr, nullptr, "\"urlDEV\" must be an http:// or https:// address"},
        {R"({"keys": {"a": 1}})", nullptr, nullptr, "\"keys.a\" must be a string"},
        {R"({"ads": {"useDirectNetwork": 3}})", nullptr, nullptr,
         "\"ads.useDirectNetwork\" must be true or false"},
        {"{}", "LUMORA_HTTP_TIMEOUT", "-3", "LUMORA_HTTP_TIMEOUT must be"},
        {"{}", "LUMORA_SERVER", "localhost:80", "LUMORA_SERVER must be"},
        {"{}", "LUMORA_RUDDER_DATA_PLANE_URL", "plane", "LUMORA_RUDDER_DATA_PLANE_URL must be"},
        {R"({"firstSeed": 2147483648})", nullptr, nullptr, "\"firstSeed\" must be a 32-bit integer"},
        {R"({"firstSeed": "73519"})", nullptr, nullptr, "\"firstSeed\" must be a 32-bit integer"},
        {R"({"modifiedSeeds": [1, 2.5]})", nullptr, nullptr, "\"modifiedSeeds\" must be a list"},
        {R"({"modifiedSeeds": 7})", nullptr, nullptr, "\"modifiedSeeds\" must be a list"},
        {"{}", "LUMORA_FIRST_SEED", "12x", "LUMORA_FIRST_SEED must be a 32-bit integer"},
        {"{}", "LUMORA_MODIFIED_SEEDS", "1,,2", "LUMORA_MODIFIED_SEEDS must be a list"},
        {"{}", "LUMORA_MODIFIED_SEEDS", "1,99999999999", "LUMORA_MODIFIED_SEEDS must be a list"},
    };
    for (const auto& c : cases) {
        WriteConfig(c.file);
        // Each case must start from the fixture's variables. Without the restore, a bad
        // LUMORA_HTTP_TIMEOUT would still be set for the cases after it.
        FakeEnv saved = env;
        if (c.var) env.vars[c.var] = c.value;
        AppConfig config;
        std::string error;
        EXPECT_FALSE(Load(config, error)) << c.file;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        env = saved;
    }

    // A read bit for others (mode 604) only earns a warning; the load itself still succeeds.
    WriteConfig(R"({"secretDEV": "abc"})",
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    AppConfig config;
    std::string error;
    ASSERT_TRUE(Load(config, error)) << error;
    ASSERT_EQ(config.warnings.size(), 1u);
    EXPECT_NE(config.warnings[0].find("chmod 600"), std::string::npos);
}

TEST_F(AppConfigTest, DataFolderFollowsItsRulesAndRefusesWhatItCannotWrite) {
    // Variables are added from weakest to strongest: HOME, XDG_DATA_HOME, LUMORA_DATA, then the
    // explicit argument. A relative XDG_DATA_HOME is passed over. The first two get a lumora
    // subfolder, whereas LUMORA_DATA and the argument are taken exactly as given.
    FakeEnv e;
    std::string error;
    e.vars["HOME"] = "/home/ana";
    EXPECT_EQ(DataFolder::Resolve("", e.Lookup(), error), "/home/ana/.local/share/lumora");
    e.vars["XDG_DATA_HOME"] = "relative/ignored";
    EXPECT_EQ(DataFolder::Resolve("", e.Lookup(), error), "/home/ana/.local/share/lumora");
    e.vars["XDG_DATA_HOME"] = "/xdg";
    EXPECT_EQ(DataFolder::Resolve("", e.Lookup(), error), "/xdg/lumora");
    e.vars["LUMORA_DATA"] = "/data";
    EXPECT_EQ(DataFolder::Resolve("", e.Lookup(), error), "/data");
    EXPECT_EQ(DataFolder::Resolve("/cli", e.Lookup(), error), "/cli");

    // Neither a nor b exists, so Prepare has to create the parent too. The folder must end up
    // empty and closed to other accounts.
    fs::path made = dir / "a" / "b";
    ASSERT_TRUE(DataFolder::Prepare(made.string(), error)) << error;
    EXPECT_TRUE(fs::is_empty(made));
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::others_all, fs::perms::none);

    // Under a regular file nothing can be created, whoever runs the test; nothing is left behind.
    std::ofstream(dir / "plain") << "x";
    EXPECT_FALSE(DataFolder::Prepare((dir / "plain" / "x" / "y").string(), error));
    EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
    EXPECT_FALSE(DataFolder::Prepare((dir / "plain").string(), error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST_F(AppConfigTest, ServerSecretIsMadeOnceOwnerOnlyAndReplacedWhenBroken) {
    std::string path = (dir / "server-secret").string(), first, again, error;
    ASSERT_TRUE(ServerSecret::LoadOrCreate(path, first, error)) << error;
    EXPECT_TRUE(ServerSecret::IsWellFormed(first)) << first;
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    // The second call must read the stored value back instead of making a new one.
    ASSERT_TRUE(ServerSecret::LoadOrCreate(path, again, error)) << error;
    EXPECT_EQ(again, first);

    // Five characters are not a well-formed secret. The file is replaced without an error, and no
    // .tmp file may stay beside it.
    std::ofstream(path) << "short";
    ASSERT_TRUE(ServerSecret::LoadOrCreate(path, again, error)) << error;
    EXPECT_TRUE(ServerSecret::IsWellFormed(again));
    EXPECT_NE(again, first);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

}  // namespace
}  // namespace lm::app
