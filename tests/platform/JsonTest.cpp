/*
 * Pins down how strictly the JSON readers convert a field: which types and spellings each accepts,
 * and that the rest throw JsonError instead of yielding a default. Each test parses one object and
 * reads its keys, good and bad.
 */
#include <gtest/gtest.h>

#include "platform/Json.h"

using namespace lm;

TEST(Json, StrictIntegersComeFromNumbersOrDigitStrings) {
    Json reply = Json::parse(R"({"coins": 120, "gems": "35", "neg": "-4", "whole": 7.0,
                                 "half": 2.5, "word": "12a", "empty": "", "big": 3000000000, "flag": true,
                                 "nothing": null, "spaced": " 5"})");
    EXPECT_EQ(JsonInt(reply, "coins"), 120);
    EXPECT_EQ(JsonInt(reply, "gems"), 35);
    EXPECT_EQ(JsonInt(reply, "neg"), -4);
    EXPECT_EQ(JsonInt(reply, "whole"), 7);
    EXPECT_EQ(JsonInt64(reply, "big"), 3000000000LL);
    // 3000000000 is above the int limit of 2147483647, so it fails here though JsonInt64 takes it.
    // Text must be digits throughout, which rules out "12a" and the leading space in " 5".
    for (const char* bad : {"half", "word", "empty", "big", "flag", "nothing", "spaced", "missing"})
        EXPECT_THROW(JsonInt(reply, bad), JsonError) << bad;
    try {
        JsonInt(reply, "word");
    } catch (const JsonError& e) {
        // The value is "12a", so finding "word" proves that the message names the key.
        EXPECT_NE(std::string(e.what()).find("word"), std::string::npos);
    }
}

TEST(Json, StrictBooleansComeFromBooleansOrTrueFalseInAnyCase) {
    Json reply = Json::parse(R"({"a": true, "b": "FALSE", "c": "True", "d": 1, "e": "yes", "f": "0"})");
    EXPECT_TRUE(JsonBool(reply, "a"));
    EXPECT_FALSE(JsonBool(reply, "b"));
    EXPECT_TRUE(JsonBool(reply, "c"));
    // Numbers don't stand in for booleans, not even 1 or "0"; "g" is absent.
    for (const char* bad : {"d", "e", "f", "g"})
        EXPECT_THROW(JsonBool(reply, bad), JsonError) << bad;
}

TEST(Json, FloatsStringsAndPresence) {
    Json reply = Json::parse(R"({"x": 1.5, "y": "2.25", "z": "abc", "n": 42, "o": {}, "nul": null})");
    EXPECT_FLOAT_EQ(JsonFloat(reply, "x"), 1.5f);
    EXPECT_FLOAT_EQ(JsonFloat(reply, "y"), 2.25f);
    EXPECT_THROW(JsonFloat(reply, "z"), JsonError);
    EXPECT_EQ(JsonString(reply, "n"), "42");
    EXPECT_EQ(JsonString(reply, "z"), "abc");
    EXPECT_THROW(JsonString(reply, "o"), JsonError);
    EXPECT_TRUE(JsonHas(reply, "x"));
    // A null field counts as absent.
    EXPECT_FALSE(JsonHas(reply, "nul"));
    EXPECT_FALSE(JsonHas(reply, "missing"));
    EXPECT_THROW(JsonField(Json::array(), "x"), JsonError);
    // Malformed text gives an empty optional, not an exception.
    EXPECT_FALSE(ParseJson("{oops").has_value());
    EXPECT_EQ(ParseJson(R"({"k":1})")->at("k"), 1);
}
