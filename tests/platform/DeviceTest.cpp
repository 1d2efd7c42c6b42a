/*
 * Checks platform services: the language taken from the locale, the device id, clip lengths and
 * playback, form encoding, and requests made with no client set. The fixture points the global
 * Paths at a temporary folder, so the files a test writes are the ones Device and the audio
 * backend look up, and TearDown puts the old paths back. The environment and the audio backend are
 * shared by the whole process too, so the tests that change them reset them before they end.
 */
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RuntimeFixture.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Http.h"
#include "platform/Paths.h"

using namespace lm;
namespace fs = std::filesystem;

class DeviceTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The process id in the name keeps test processes running side by side out of each other's
        // files.
        folder = fs::temp_directory_path() / ("lumora-device-" + std::to_string(getpid()));
        // An earlier process with the same id may have left a device-id or sounds here, which
        // would change the results.
        fs::remove_all(folder);
        fs::create_directories(folder / "assets" / "Sounds");
        // The old paths must be read before the new ones are set, as TearDown restores them from
        // these copies.
        previousData = Paths::DataFolder();
        previousRoots = Paths::AssetRoots();
        Paths::SetDataFolder((folder / "data").string());
        Paths::SetAssetRoots({(folder / "assets").string()});
    }
    void TearDown() override {
        Paths::SetDataFolder(previousData);
        Paths::SetAssetRoots(previousRoots);
        Device::SetUniqueIdentifier("");
        fs::remove_all(folder);
        RuntimeTest::TearDown();
    }
    fs::path folder;
    std::string previousData;
    std::vector<std::string> previousRoots;
};

TEST_F(DeviceTest, TheSystemLanguageComesFromTheLocale) {
    const char* saved[] = {getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG")};
    // setenv and unsetenv may invalidate what getenv returned, so the values are copied. After
    // that, saved is only tested for null, which tells an unset variable from an empty one.
    std::string keep[3];
    for (int i = 0; i < 3; ++i)
        keep[i] = saved[i] ? saved[i] : "";
    // Both of these outrank LANG, so they must be absent for the table to exercise LANG alone.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    struct Case {
        const char* lang;
        const char* name;
    };
    for (Case c : {Case{"es_ES.UTF-8", "Spanish"}, Case{"en_GB.UTF-8", "English"}, Case{"fr_FR", "French"},
                   Case{"de_DE.UTF-8", "German"}, Case{"it_IT", "Italian"}, Case{"pt_BR.UTF-8", "Portuguese"},
                   Case{"ja_JP.UTF-8", "Japanese"}, Case{"ca_ES.UTF-8", "Catalan"}, Case{"C", "English"},
                   Case{"POSIX", "English"}, Case{"", "English"}}) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Device::SystemLanguage(), c.name) << c.lang;
    }
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "es_MX.UTF-8", 1);  // LC_ALL wins
    EXPECT_EQ(Device::SystemLanguage(), "Spanish");
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST_F(DeviceTest, TheUniqueIdentifierIsMadeOnceAndKeptInTheDataFolder) {
    Device::SetUniqueIdentifier("");
    std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::ifstream in(folder / "data" / "device-id");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
    Device::SetUniqueIdentifier("");  // a new run reads the same file
    EXPECT_EQ(Device::UniqueIdentifier(), id);
    EXPECT_EQ(Device::AppVersion(), LUMORA_VERSION);
}

namespace {
// Writes silent 16-bit mono PCM. A reader gets the length from the data size over the byte rate:
// 12000 samples at 8000 Hz are 24000 bytes at 16000 bytes a second, so 1.5 s.
void WriteWav(const fs::path& path, uint32_t sampleRate, uint32_t samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t dataSize = samples * 2;
    out << "RIFF";
    u32(36 + 8 + dataSize);
    out << "WAVE";
    out << "LIST";  // a chunk before "fmt " that must be skipped
    u32(4);
    out << "INFO";
    out << "fmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(sampleRate);
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataSize);
    out << std::string(dataSize, '\0');
}
}  // namespace

TEST_F(DeviceTest, SilentAudioKeepsTimeWithTheClipLength) {
    WriteWav(folder / "assets" / "Sounds" / "Ding.wav", 8000, 12000);  // 1.5 s
    std::ofstream(folder / "assets" / "Sounds" / "Odd.ogg") << "not really ogg";
    SilentAudioBackend audio;
    // Clips are named relative to an asset root and without their extension. A file whose length
    // can't be read gets the default length; a missing one gets 0.
    EXPECT_FLOAT_EQ(audio.ClipLength("Sounds/Ding"), 1.5f);
    EXPECT_FLOAT_EQ(audio.ClipLength("Sounds/Odd"), SilentAudioBackend::kDefaultLength);
    EXPECT_FLOAT_EQ(audio.ClipLength("Sounds/Missing"), 0);
    Audio::SetBackend(&audio);
    AudioChannel channel("effects");
    channel.clip = "Sounds/Ding";
    channel.Play();
    // The 1.5 s clip must outlast 60 frames but not 91, with playback driven by the frames alone.
    Frames(60);
    EXPECT_TRUE(channel.IsPlaying());
    Frames(31);
    EXPECT_FALSE(channel.IsPlaying());
    // Capturing from here on counts just the warnings of the two Play calls below.
    LogCapture capture;
    channel.clip = "Sounds/Missing";
    channel.Play();
    channel.Play();
    EXPECT_FALSE(channel.IsPlaying());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);  // reported once per clip
    // The backend is a local object, so it has to be detached before it goes out of scope.
    Audio::SetBackend(nullptr);
}

TEST(Http, FormEncodingAndStatusLines) {
    // Escaping works on UTF-8 bytes, so é takes two escapes. The * stays as it is, while ~ is
    // escaped.
    EXPECT_EQ(FormEncode("a b&c=d/é*~"), "a+b%26c%3Dd%2F%C3%A9*%7E");
    EXPECT_EQ(FormBody({{"uuid", "x y"}, {"name", "Ñ"}}), "uuid=x+y&name=%C3%91");
    EXPECT_EQ(HttpStatusLine(400), "HTTP/1.1 400 Bad Request");
    // A code without a known reason phrase ends right after the number, with no trailing space.
    EXPECT_EQ(HttpStatusLine(299), "HTTP/1.1 299");
}

TEST(Http, WithoutAClientEveryRequestFailsAtTheNextPoll) {
    HttpClient::Set(nullptr);
    HttpClient& client = HttpClient::Get();
    int calls = 0;
    HttpResponse got;
    HttpRequest request;
    request.url = "http://127.0.0.1/user/login";
    client.Send(request, [&](const HttpResponse& r) {
        ++calls;
        got = r;
    });
    // Both callbacks raise the same counter, so a final count of 1 shows that the cancelled one
    // stayed silent.
    uint64_t cancelled = client.Send(request, [&](const HttpResponse&) { ++calls; });
    client.Cancel(cancelled);
    // Send must not report the failure itself; callers can rely on the callback coming from Poll.
    EXPECT_EQ(calls, 0);
    client.Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.NetworkError());
    EXPECT_FALSE(got.Ok());
    EXPECT_NE(got.error.find("/user/login"), std::string::npos);
    EXPECT_EQ(client.InFlight(), 0u);
}
