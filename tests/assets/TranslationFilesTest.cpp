// Guards the shipped translation files: a malformed file or a duplicated key would cut a language short
// at load time, and a missing key shows "TranslationKey: ..." on screen.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

// The text files of all the tests sit in this folder: Load reads "<language>.xml" from it and
// ReadKeyList reads keys.txt. The test cases hold the two against each other, with keys.txt as the
// reference list.
const std::string kTranslationDir = std::string(LUMORA_TEST_ASSET_DIR) + "/XMLTranslations/";
const char* const kLanguages[] = {"English", "Spanish", "French", "German", "Italian", "Portuguese"};

// A file that can't be opened gives an empty list and no error, so a loop over the result would
// pass without checking anything. Only '\n' is stripped: a '\r' left by other line endings stays
// on the key and fails the name check.
std::vector<std::string> ReadKeyList() {
    std::vector<std::string> keys;
    std::ifstream in(kTranslationDir + "keys.txt");
    std::string line;
    while (std::getline(in, line))
        keys.push_back(line);
    return keys;
}

// The search resumes after the whole match, so matches never overlap: "$$$$" holds "$$$" once and
// "$" four times. The part must not be empty, or the position would stop advancing.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size()))
        ++count;
    return count;
}

struct LoadedFile {
    bool parsed = false;
    std::string parseError;
    std::vector<std::string> order;            // keys in document order, duplicates included
    std::map<std::string, std::string> texts;  // first text of each key
    std::vector<std::string> strayNodes;       // anything under the root that is not a key element
};

LoadedFile Load(const std::string& language) {
    LoadedFile file;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file((kTranslationDir + language + ".xml").c_str());
    file.parsed = static_cast<bool>(result);
    file.parseError = result.description();
    // The lists stay empty for a file that did not parse, so callers check parsed before they read
    // anything else.
    if (!file.parsed) return file;
    for (pugi::xml_node node : doc.document_element().children()) {
        if (node.type() != pugi::node_element) {
            file.strayNodes.push_back(node.value());
            continue;
        }
        file.order.push_back(node.name());
        // A repeated key keeps its first text here, while order holds both entries; duplicates can
        // only be found through order. An element without text is stored as an empty string.
        file.texts.emplace(node.name(), node.child_value());
    }
    return file;
}

TEST(TranslationKeyList, HoldsEachKeyOnceAsAValidElementName) {
    const std::vector<std::string> keys = ReadKeyList();
    ASSERT_GT(keys.size(), 100u) << "keys.txt missing or truncated";
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        ASSERT_FALSE(key.empty()) << "empty line in keys.txt";
        EXPECT_TRUE(seen.insert(key).second) << "duplicate key in keys.txt: " << key;
        // The cast matters because isalpha is undefined for negative char values, which bytes
        // outside ASCII can be. A key such as "1st" fails here, as an XML name can't begin with a
        // digit.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_') << key;
        for (char c : key)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << key;
    }
}

class TranslationFile : public testing::TestWithParam<const char*> {};

TEST_P(TranslationFile, IsWellFormedWithEveryListedKeyOnce) {
    const LoadedFile file = Load(GetParam());
    ASSERT_TRUE(file.parsed) << GetParam() << ".xml: " << file.parseError;
    // Comments or stray text under the root would reach a loader that walks every child.
    EXPECT_TRUE(file.strayNodes.empty()) << "non-element content under the root: " << file.strayNodes.front();

    // Built from the document order, then used again below for the reverse check, which finds keys
    // the file has but the list lacks.
    std::set<std::string> seen;
    for (const std::string& key : file.order)
        EXPECT_TRUE(seen.insert(key).second) << "duplicate key: " << key;

    const std::vector<std::string> keys = ReadKeyList();
    const std::set<std::string> listed(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        auto it = file.texts.find(key);
        if (it == file.texts.end()) {
            // This records a failure without leaving the loop, so one run names every missing key
            // of the language.
            ADD_FAILURE() << GetParam() << " lacks key " << key;
        } else {
            EXPECT_FALSE(it->second.empty()) << GetParam() << " has an empty text for " << key;
        }
    }
    for (const std::string& key : seen)
        EXPECT_TRUE(listed.count(key)) << key << " is not in keys.txt";
}

TEST_P(TranslationFile, KeepsThePlaceholdersOfEnglish) {
    const LoadedFile english = Load("English");
    const LoadedFile file = Load(GetParam());
    ASSERT_TRUE(english.parsed && file.parsed);
    for (const auto& [key, text] : english.texts) {
        auto it = file.texts.find(key);
        if (it == file.texts.end()) continue;  // reported by the key check
        // Both counts are needed. "$$$" and "$ $ $" hold three single signs each, and only the
        // triple count, 1 against 0, tells them apart.
        EXPECT_EQ(CountOf(it->second, "$$$"), CountOf(text, "$$$"))
            << GetParam() << " " << key << ": " << it->second;
        // Single "$" placeholders (every one is replaced) must match as well.
        EXPECT_EQ(CountOf(it->second, "$"), CountOf(text, "$"))
            << GetParam() << " " << key << ": " << it->second;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationFile, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
