/*
 * Pins digests and signature input texts to literal values, so a change in hashing, byte
 * replacement, segment order or separator fails a comparison.
 */
#include <gtest/gtest.h>

#include "common/Md5.h"
#include "common/Signatures.h"

namespace lm {

TEST(CommonSignatures, Md5IsLowerCaseHexOfTheBytes) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CommonSignatures, CharactersOutsideAsciiBecomeOneQuestionMarkEach) {
    // C3 B1 and E2 82 AC are whole UTF-8 characters, FF a stray byte; each yields one '?'. The
    // literal is split because "\xB1b" would read b as another hex digit.
    EXPECT_EQ(AsciiForDigest("a\xC3\xB1"
                             "b\xE2\x82\xAC"
                             "c\xFF"),
              "a?b?c?");
    EXPECT_EQ(SignatureOf("Mu\xC3\xB1oz"), Md5Hex("Mu?oz"));
}

TEST(CommonSignatures, InputTextsJoinTheirSegmentsInOrder) {
    ScoreSignatureFields plain;
    plain.accountId = "42";
    plain.timestamp = 1700000000;
    plain.points = 5150;
    plain.seed = -12;
    plain.result = "2";
    plain.casino = 3;
    plain.cards = 1;
    EXPECT_EQ(ScoreSignatureInput(plain, "S"), "42:1700000000:5150:-12:2:3:1:S");

    // The three extra segments follow the secret "S"; left unset, as in plain, they add not even a
    // colon.
    ScoreSignatureFields challenge = plain;
    challenge.boostersUsed = "0,2";
    challenge.challengeId = "77";
    challenge.videosWatched = 2;
    EXPECT_EQ(ScoreSignatureInput(challenge, "S"), "42:1700000000:5150:-12:2:3:1:S:0,2:77:2");

    EXPECT_EQ(AdCollectSignatureInput("42", 10, "home_free_coins", "S"), "42:10:home_free_coins:S");
    EXPECT_EQ(DailyVideoSignatureInput("42", 10, 3, "S"), "42:10:3:S");
    EXPECT_EQ(DailyMissionSignatureInput("42", 10, 2, 15, "S"), "42:10:2:15:S");
    EXPECT_EQ(RouletteSignatureInput("42", 10, 1, 2, 300, 400, "S"), "42:10:1:2:300:400:S");
}

}  // namespace lm
