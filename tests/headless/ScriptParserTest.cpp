/*
 * Checks that script text becomes a list of commands, or a list of errors that carry line numbers.
 * Parsing is tested alone: the commands are inspected and never run. Each command keeps its source
 * line, and its arguments land in shared fields such as path, value, seconds and frames, depending
 * on its kind.
 */
#include <gtest/gtest.h>

#include "backends/headless/Script.h"

namespace lm::headless {
namespace {

using K = ScriptCommand::Kind;

TEST(ScriptParser, ReadsEveryCommandWithItsArguments) {
    Script s = ScriptParser::Parse(
        "# a comment line\n"
        "\n"
        "wait 1.5\n"
        "frames 3   # trailing comment\n"
        "until-scene Isla1_3D\n"
        "until-scene Modalidad 4\n"
        "tap Game1Carton/Carton1/B/2\n"
        "type Panel/Name Ana Maria\n"
        "expect-text Panel/Score \"  #1 \\\"best\\\" \"\n"
        "expect-text Panel/Tag Nivel#3\n"
        "expect-scene Loading\n"
        "expect-pref casinoElegido 3\n"
        "set-pref float volumen 0.5\n"
        "set-pref string nombre \"\"\n"
        "dump-tree\n"
        "dump-tree Panel\n"
        "dump-prefs\n"
        "screenshot results-1\n"
        "key Escape\n"
        "load-scene Demo\n");
    ASSERT_TRUE(s.Ok()) << s.errors[0].line << ": " << s.errors[0].message;
    ASSERT_EQ(s.commands.size(), 18u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, K::Wait);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].frames, 3);
    // The stored text drops the trailing comment and the spaces before it.
    EXPECT_EQ(c[1].text, "frames 3");
    EXPECT_DOUBLE_EQ(c[2].seconds, ScriptParser::kDefaultUntilSeconds);
    EXPECT_EQ(c[3].path, "Modalidad");
    EXPECT_DOUBLE_EQ(c[3].seconds, 4);
    EXPECT_EQ(c[4].path, "Game1Carton/Carton1/B/2");
    // Unquoted text runs to the end of the line, inner spaces included. Quotes are needed to keep
    // outer spaces or a # that follows a space; inside a word, as in Nivel#3, the # is ordinary
    // text.
    EXPECT_EQ(c[5].value, "Ana Maria");
    EXPECT_EQ(c[6].value, "  #1 \"best\" ");
    EXPECT_EQ(c[7].value, "Nivel#3");
    EXPECT_EQ(c[9].path, "casinoElegido");
    EXPECT_EQ(c[9].value, "3");
    EXPECT_EQ(c[10].prefKind, PrefKind::Float);
    EXPECT_EQ(c[11].value, "");
    EXPECT_TRUE(c[12].path.empty());
    EXPECT_EQ(c[13].path, "Panel");
    EXPECT_EQ(c[15].kind, K::Screenshot);
    EXPECT_EQ(c[16].path, "Escape");
    EXPECT_EQ(c[17].kind, K::LoadScene);
}

TEST(ScriptParser, MalformedLinesAreReportedWithTheirNumbers) {
    // Several rows sit on a limit: until-scene refuses 0 seconds, and 99999999999 looks like a
    // whole number but does not fit in 32 bits.
    struct Case {
        const char* line;
        const char* fragment;
    } cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"wait", "wait needs SECONDS"},
        {"wait soon", "number of seconds"},
        {"wait -1", "number of seconds"},
        {"wait 1 2", "too many arguments"},
        {"frames 2.5", "whole number"},
        {"until-scene Loading 0", "above 0"},
        {"tap", "tap needs PATH"},
        {"expect-text Panel/Label", "needs TEXT"},
        {"expect-text Panel/Label \"open", "not closed"},
        {"expect-text Panel/Label \"a\" b", "after the closing quote"},
        {"set-pref bool k 1", "int, float or string"},
        {"set-pref int k 1.5", "whole number"},
        {"set-pref int k 99999999999", "whole number"},
        {"set-pref float k x", "needs a number"},
        {"screenshot ../../etc/passwd", "letters, digits"},
        {"dump-prefs now", "too many arguments"},
    };
    for (const auto& c : cases) {
        Script s = ScriptParser::Parse(std::string("frames 1\n# fine\n") + c.line + "\nframes 2\n");
        ASSERT_EQ(s.errors.size(), 1u) << c.line;
        EXPECT_EQ(s.errors[0].line, 3) << c.line;
        EXPECT_NE(s.errors[0].message.find(c.fragment), std::string::npos)
            << c.line << " -> " << s.errors[0].message;
    }
}

TEST(ScriptParser, EveryMalformedLineIsFoundBeforeAnythingRuns) {
    Script s = ScriptParser::Parse("frames 1\nwat 2\nframes 1\nframes x\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 2);
    EXPECT_EQ(s.errors[1].line, 4);
    EXPECT_FALSE(s.Ok());
}

}  // namespace
}  // namespace lm::headless
