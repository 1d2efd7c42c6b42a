// Loading the translation dictionary and its fallbacks, and the text component.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ServicesFixture.h"
#include "backend/PreferenceKeys.h"
#include "platform/Node.h"
#include "services/I18N.h"
#include "services/I18NDictionary.h"

namespace fs = std::filesystem;

namespace {

// Each test works against its own empty asset root, so the files it writes with Write are the only
// dictionaries the loader can find there.
class Localisation : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The process id in the folder name keeps two test processes running at once from deleting
        // each other's files. Leftovers under the same name are removed before the folder is made.
        root = fs::temp_directory_path() / ("lumora-i18n-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "XMLTranslations");
        lm::Paths::SetAssetRoots({root.string()});
        // dicTranslator is static and outlives a test. Without this reset, a dictionary loaded by
        // an earlier test would still answer Get before InitXML has run.
        I18NDictionary::dicTranslator.reset();
    }
    // Asset roots, dictionary and LC_ALL all belong to the process, so each is put back for the
    // tests that follow. The folder is deleted last, once the asset roots point elsewhere.
    void TearDown() override {
        ServicesTest::TearDown();
        lm::Paths::SetAssetRoots({LUMORA_TEST_ASSET_DIR});
        I18NDictionary::dicTranslator.reset();
        ::unsetenv("LC_ALL");
        fs::remove_all(root);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a later InitXML reads it.
    void Write(const std::string& language, const std::string& body) {
        std::ofstream(root / "XMLTranslations" / (language + ".xml")) << body;
    }
    // The entries go in unescaped and unchecked, which lets a test pass markup that repeats a key
    // or leaves an element open.
    static std::string Doc(const std::string& entries) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Translations>" + entries + "</Translations>";
    }
    fs::path root;
};

// The device locale ca_ES becomes Catalan, which has no file here, so English is loaded in its
// place. The second round starts with Catalan already stored and must take the same path. The
// preference has to stay Catalan, not turn into the language that was loaded.
TEST_F(Localisation, UnknownDeviceLanguageFallsBackToEnglishAtEveryStart) {
    Write("English", Doc("<total>Total</total><bingo>Bingo!</bingo>"));
    ::setenv("LC_ALL", "ca_ES.UTF-8", 1);
    for (int start = 0; start < 2; ++start) {
        lm::LogCapture log;
        I18NDictionary::InitXML();
        EXPECT_EQ(pref::language.Get(), "Catalan");
        EXPECT_TRUE(log.Contains("Trying to load: XMLTranslations/Catalan"));
        // The expected text spans a line break, which pins the order: the failure is followed
        // directly by the attempt at English.
        EXPECT_TRUE(log.Contains("Can't load file\nTrying to load: XMLTranslations/English"));
        EXPECT_TRUE(log.Contains("Load succeed"));
        // This has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(I18NDictionary::Get("total"), nullptr);
        EXPECT_EQ(*I18NDictionary::Get("total"), "Total");
    }
}

TEST_F(Localisation, WithoutAnyFileEveryTextShowsItsKey) {
    EXPECT_EQ(I18NDictionary::Get("total"), nullptr);  // nothing loaded yet
    pref::language.Set("Spanish");
    // The capture stays open to the end of the test, so it holds messages from both InitXML and
    // the later ChangeText.
    lm::LogCapture log;
    I18NDictionary::InitXML();
    EXPECT_TRUE(log.Contains("Can't load translation XML file"));
    EXPECT_EQ(I18NDictionary::Get("total"), nullptr);

    lm::Node node("total");
    // No key is passed, so the component looks up its node's name, total.
    I18N text(&node);
    text.ChangeText();
    EXPECT_EQ(node.GetText(), "TranslationKey: total");
    EXPECT_TRUE(log.Contains("Can't obtain translation: total"));
}

TEST_F(Localisation, TextComponentUsesItsKeyOrTheElementName) {
    Write("English", Doc("<total>Total</total><ganando>Winning</ganando>"));
    pref::language.Set("English");
    I18NDictionary::InitXML();

    // One component for each case: the key taken from the node name total, an explicit key that
    // wins over the name Label, and a node that is inactive when Start runs.
    lm::Node named("total"), keyed("Label"), hidden("ganando");
    hidden.SetActive(false);
    I18N byName(&named), byKey(&keyed, "ganando"), later(&hidden);
    for (I18N* c : {&byName, &byKey, &later})
        c->Start();
    EXPECT_EQ(named.GetText(), "Total");
    EXPECT_EQ(keyed.GetText(), "Winning");
    EXPECT_EQ(hidden.GetText(), "");  // filled when first shown
    hidden.SetActive(true);
    // These nodes belong to no scene, so no frame calls Update for them and the test has to do it.
    later.Update();
    EXPECT_EQ(hidden.GetText(), "Winning");
}

// Reading stops at the second a. The entries before it stay usable and a keeps its first value,
// eins, while c is never reached. No English file is written, so nothing here can come from the
// fallback.
TEST_F(Localisation, DuplicateKeyStopsTheLoadWhereItRepeats) {
    Write("German", Doc("<a>eins</a><b>zwei</b><a>wieder</a><c>drei</c>"));
    pref::language.Set("German");
    lm::LogCapture log;
    I18NDictionary::InitXML();
    ASSERT_NE(I18NDictionary::Get("a"), nullptr);
    EXPECT_EQ(*I18NDictionary::Get("a"), "eins");
    EXPECT_NE(I18NDictionary::Get("b"), nullptr);
    EXPECT_EQ(I18NDictionary::Get("c"), nullptr);
    EXPECT_FALSE(log.Contains("Load succeed"));
}

TEST_F(Localisation, DamagedFileFallsBackToEnglishWithAnError) {
    Write("English", Doc("<total>Total</total>"));
    // The closing Translations tag arrives while ups is still open, which makes the whole document
    // invalid.
    Write("French", Doc("<total>Total</total><ups>Oups"));  // unclosed element
    pref::language.Set("French");
    lm::LogCapture log;
    I18NDictionary::InitXML();
    EXPECT_TRUE(log.Contains("Translation file French is not valid XML"));
    EXPECT_TRUE(log.Contains("Load succeed"));
    EXPECT_EQ(*I18NDictionary::Get("total"), "Total");
    // The key total reads the same in both files, so it is the absence of ups that shows the
    // French entries were dropped.
    EXPECT_EQ(I18NDictionary::Get("ups"), nullptr);
    EXPECT_EQ(pref::language.Get(), "French");
}

TEST_F(Localisation, LanguageChoiceStoresTheNameAndReloadsAtOnce) {
    Write("English", Doc("<total>Total</total>"));
    Write("Portuguese", Doc("<total>Total PT</total><segundos>$$$ segundos e $$$</segundos>"));
    pref::language.Set("English");
    I18NDictionary::InitXML();
    // The first five codes have a language of their own. A code outside them, such as ja, and an
    // empty code both give English.
    const std::pair<const char*, const char*> codes[] = {
        {"es", "Spanish"},    {"fr", "French"},  {"de", "German"}, {"it", "Italian"},
        {"pt", "Portuguese"}, {"ja", "English"}, {"", "English"}};
    for (auto& [code, name] : codes)
        EXPECT_EQ(I18NDictionary::LanguageFromCode(code), name);

    // No InitXML follows, so the Portuguese texts read below must come from the reload inside
    // ChangeLanguage.
    I18NDictionary::ChangeLanguage(I18NDictionary::LanguageFromCode("pt"));
    EXPECT_EQ(pref::language.Get(), "Portuguese");
    EXPECT_EQ(*I18NDictionary::Get("total"), "Total PT");
    // Every $$$ in the entry is replaced by the number, not just the first one.
    EXPECT_EQ(I18NDictionary::GetText("segundos", 15), "15 segundos e 15");
}

TEST_F(Localisation, OurTranslationFilesLoadWhole) {
    // This replaces the temporary root from SetUp with the real asset folder, and TearDown sets
    // the same folder again.
    lm::Paths::SetAssetRoots({LUMORA_TEST_ASSET_DIR});
    for (const char* language : {"English", "Spanish", "French", "German", "Italian", "Portuguese"}) {
        if (!fs::exists(fs::path(LUMORA_TEST_ASSET_DIR) / "XMLTranslations" /
                        (std::string(language) + ".xml")))
            GTEST_SKIP() << language << " translation not present yet";
        // A new capture for each language keeps the success message of an earlier one from
        // satisfying the check.
        lm::LogCapture log;
        I18NDictionary::ChangeLanguage(language);
        EXPECT_TRUE(log.Contains("Load succeed")) << language;
        EXPECT_NE(I18NDictionary::Get("total"), nullptr) << language;
    }
}

}  // namespace
