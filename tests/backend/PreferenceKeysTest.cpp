// The preference catalogue: one definition per key, absent values, families, keys flushed at once.
#include <gtest/gtest.h>

#include <set>

#include "backend/PreferenceKeys.h"
#include "platform/Preferences.h"

class PreferenceKeysTest : public ::testing::Test {
protected:
    // The store is shared by the whole process, so it is reset on both sides of each test; the
    // fresh-install test depends on finding it empty.
    void SetUp() override { lm::Prefs::SetStore(nullptr); }
    void TearDown() override { lm::Prefs::SetStore(nullptr); }
};

TEST_F(PreferenceKeysTest, NoKeyIsDefinedTwice) {
    std::set<std::string> seen;
    for (const pref::PrefInfo& info : pref::kCatalogue) {
        // The star keeps a family apart from a single key with the same text, so the two do not
        // count as a duplicate.
        std::string id = std::string(info.key) + (info.family ? "*" : "");
        EXPECT_TRUE(seen.insert(id).second) << "defined twice: " << info.key;
    }
    // Keeps the test from passing on an empty or cut-down catalogue, where the loop would find no
    // duplicates.
    EXPECT_GT(seen.size(), 70u);
}

TEST_F(PreferenceKeysTest, AFreshInstallReadsEveryAbsentValue) {
    EXPECT_EQ(pref::numeroCartones.Get(), 0);
    EXPECT_EQ(pref::numeroCartones.GetOr(1), 1);  // where a screen gives its own default
    EXPECT_EQ(pref::misionDiasConsecutivos.Get(), 1);
    EXPECT_EQ(pref::volumenMusica.Get(), 1.0f);
    EXPECT_EQ(pref::volumenEfectos.Get(), 1.0f);
    EXPECT_EQ(pref::LastLoginDate.Get(), "");
    EXPECT_EQ(pref::TotalPlayTime.Get(), 0.0f);
    EXPECT_FALSE(pref::Tutorial1.Exists());
    EXPECT_EQ(pref::Booster.Get(3), 0);
    EXPECT_TRUE(lm::Prefs::Store().All().empty());  // reading writes nothing
}

TEST_F(PreferenceKeysTest, KeysAreTheStoredNames) {
    pref::casinoElegido.Set(7);
    // A family joins its name and the index, so index 3 is stored under "Booster3".
    pref::Booster.Set(3, 5);
    pref::partidaGanada.Set(12, 2);
    pref::misionVolverARecoger.Set(2, 2);
    pref::TutorialPaso.Set(1, 1);
    pref::TutorialSenalarBooster.Set(1);
    EXPECT_EQ(lm::Prefs::GetInt("casinoElegido"), 7);
    EXPECT_EQ(lm::Prefs::GetInt("Booster3"), 5);
    EXPECT_EQ(lm::Prefs::GetInt("partidaGanada12"), 2);
    // Written through the family with index 2 and read through a key of its own: both lead to the
    // same stored name. Tutorial1 and TutorialPaso are paired in the same way.
    EXPECT_EQ(pref::misionVolverARecoger2.Get(), 2);
    EXPECT_TRUE(pref::Tutorial1.Exists());
    // The literal is split because a hex escape takes in every hex digit that follows, so the "a"
    // would become part of \xB1. The two bytes are the UTF-8 form of ñ.
    EXPECT_TRUE(
        lm::Prefs::HasKey("TutorialSe\xC3\xB1"
                          "alarBooster"));
    EXPECT_EQ(pref::sesion.Add(2), 2);
}

TEST_F(PreferenceKeysTest, MilestonesAndPlayTimeAreSavedAtOnce) {
    // An ordinary write leaves the store dirty. The milestone write then flushes the whole store,
    // this value included.
    pref::casinoElegido.Set(1);
    EXPECT_TRUE(lm::Prefs::Store().Dirty());
    pref::milestone.Set("unlock_casino_3", 1);
    EXPECT_FALSE(lm::Prefs::Store().Dirty());
    EXPECT_TRUE(lm::Prefs::HasKey("unlock_casino_3"));
    pref::casinoElegido.Set(2);
    pref::TotalPlayTime.Set(12.5f);
    EXPECT_FALSE(lm::Prefs::Store().Dirty());
}
