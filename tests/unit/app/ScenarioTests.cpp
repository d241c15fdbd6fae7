/*
 * Checks the scenario language in two halves: how a single comparison is judged, and how script
 * text or a script file becomes numbered lines or one error. The parser is handed a callback that
 * says which commands the build has, and it reports a failure through an error object the caller
 * passes in. The tests share no state, and only the last one touches the disk.
 */
#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using nlohmann::ordered_json;

struct CompareCase {
    // The JSON type follows the initializer, so 60 is an integer and 2.0 a floating-point number,
    // while the expected side is always script text that Compare has to interpret.
    ordered_json actual;
    const char* op;
    const char* expected;
    bool holds;
};

TEST(ScenarioCompare, FollowsTheOperatorsOfTheLanguage) {
    // The sum 0.1f + 0.2f widens to about 0.300000012, some 1.2e-8 away from the double 0.3, so an
    // exact comparison would fail that row.
    const CompareCase cases[] = {
        {60, "==", "60", true},
        {2.0, "==", "2", true},
        {0.1f + 0.2f, "==", "0.3", true},   // floats from the state compare with a tolerance
        {59, ">=", "60", false},
        {61, ">", "60", true},
        {60, "<", "60", false},
        {60, "<=", "60", true},
        {"PLAYING", "==", "PLAYING", true},  // a bare word is a string
        {"PLAYING", "==", "\"PLAYING\"", true},
        {"PLAYING", "!=", "READY", true},
        {true, "==", "true", true},
        {nullptr, "==", "null", true},
        {ordered_json::array({"MainUI", "GameUI"}), "contains", "GameUI", true},
        {ordered_json::array({"MainUI"}), "contains", "StoreUI", false},
        {ordered_json::array({1, 2}), "contains", "2", true},
        {"Level 3 cleared", "contains", "\"Level 3\"", true},
        {"abc", "<", "abd", true},
        {"abc", ">", "5", false},            // no order between a text and a number
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(app::ScenarioRunner::Compare(c.actual, c.op, c.expected), c.holds)
            << c.actual.dump() << " " << c.op << " " << c.expected;
    }
}

// Accepts any command name, so a failure in the tests using it comes from the script or the file,
// not from the build.
bool AllAvailable(const std::string&) { return true; }

TEST(ScenarioParse, KeepsQuotedWordsAndDropsCommentsAndBlankLines) {
    app::ScenarioError error;
    auto script = app::ParseScenarioText("# header\n\nexpect user.name == \"Ann # B\"  # trailing\r\nframes 3\n", "t.scn",
                                         &AllAvailable, error);
    ASSERT_TRUE(script) << error.Text();
    ASSERT_EQ(script->lines.size(), 2u);
    // The header and the blank line yield no entry but still count, so the first kept line is
    // number 3 and error messages match what an editor shows.
    EXPECT_EQ(script->lines[0].number, 3);
    // The command word is not among the arguments. The quotes stay on, and the # between them does
    // not start a comment.
    EXPECT_EQ(script->lines[0].args, (std::vector<std::string>{"user.name", "==", "\"Ann # B\""}));
    EXPECT_EQ(script->lines[1].number, 4);
}

TEST(ScenarioParse, ReportsTheFirstBadLineWithItsNumber) {
    // Several values sit just past a limit: 86401 against 86400, -1000001 against 1000000, and
    // 18446744073709551616, which is 2^64 and one more than 64 bits hold. 1e39 fits a double but
    // not a float, and 1e999 fits neither.
    const std::pair<const char*, const char*> cases[] = {
        {"frames 1\nuntil frame > 3 max\n", "t.scn:2: usage: until"},
        {"expect frame ~ 3\n", "t.scn:1: usage: expect"},
        {"drag 0 0 10 10 0\n", "t.scn:1: usage: drag"},
        {"focus away\n", "t.scn:1: usage: focus"},
        {"print \"open\n", "t.scn:1: unclosed quote"},
        {"ad watched many\n", "t.scn:1: usage: ad"},
        {"frames 1\nmenu\n", "t.scn:2: usage: menu PATH [TEXT]"},
        {"frames 1\nexpect frame == 1e999\n", "t.scn:2: the value 1e999 cannot be read: number overflow"},
        {"until model.hp < -1e999 max 2\n", "t.scn:1: the value -1e999 cannot be read"},
        {"print user.weapons.99999999999999999999999\n", "t.scn:1: the index 99999999999999999999999 in user.weapons."},
        {"expect user.weapons.18446744073709551616 == 1\n", "t.scn:1: the index 18446744073709551616"},
        // Numbers are bounded by what they mean: a point on a screen, a span a run can wait, a count of frames.
        {"press 1e39 10\n", "t.scn:1: usage: press X Y (within 1000000 px either way)"},
        {"move 10 -1000001\n", "t.scn:1: usage: move X Y"},
        {"tap 5e38 1\n", "t.scn:1: usage: tap"},
        {"drag 0 0 4e38 0 5\n", "t.scn:1: usage: drag"},
        {"drag 0 0 1 1 100000001\n", "t.scn:1: usage: drag"},
        {"hold 10 10 1e9\n", "t.scn:1: usage: hold X Y SECONDS"},
        {"seconds 86401\n", "t.scn:1: usage: seconds S (S seconds, 0 to 86400)"},
        {"until frame > 3 max 1e40\n", "t.scn:1: usage: until"},
        {"frames 99999999999\n", "t.scn:1: usage: frames N"},
        {"ad watched 99999999999\n", "t.scn:1: usage: ad"},
        {"seconds +1\n", "t.scn:1: usage: seconds"},
    };
    for (const auto& [text, expected] : cases) {
        app::ScenarioError error;
        EXPECT_FALSE(app::ParseScenarioText(text, "t.scn", &AllAvailable, error));
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // table may leave out the tail of a message.
        EXPECT_EQ(error.Text().rfind(expected, 0), 0u) << error.Text();
    }
}

TEST(ScenarioParse, ACommandOfASubsystemTheBuildLacksIsReportedNotIgnored) {
    app::ScenarioError error;
    auto lacksAds = [](const std::string& c) { return c != "ad"; };
    EXPECT_FALSE(app::ParseScenarioText("frames 1\nad watched\n", "t.scn", lacksAds, error));
    EXPECT_EQ(error.Text(), "t.scn:2: command 'ad' is not available in this build yet");
}

TEST(ScenarioParse, OnlyARegularFileOfSaneSizeIsRead) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("wreckoning-scn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path large = folder / "large.scn";
    // One byte over the limit, and all of it a comment, so only the size can be the reason for
    // refusal. The temporary stream closes at the end of the statement, which puts the bytes on
    // disk before the parser looks.
    std::ofstream(large) << std::string(app::kMaxScenarioBytes + 1, '#');
    const std::filesystem::path fine = folder / "fine.scn";
    std::ofstream(fine) << "frames 1\n";
    // /dev/zero never reaches an end, so it has to be refused by its kind and not by reading it.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder, "a scenario must be a regular file"},
        {"/dev/zero", "a scenario must be a regular file"},
        {large, "the scenario file is larger than 1024 KiB"},
        {folder / "missing.scn", "cannot read the scenario file"},
    };
    for (const auto& [file, expected] : cases) {
        app::ScenarioError error;
        EXPECT_FALSE(app::ParseScenario(file, &AllAvailable, error)) << file;
        // A fault of the file as a whole carries the path and no line number.
        EXPECT_EQ(error.Text(), file.string() + ": " + expected);
    }
    app::ScenarioError error;
    const auto script = app::ParseScenario(fine, &AllAvailable, error);
    ASSERT_TRUE(script) << error.Text();
    EXPECT_EQ(script->lines.size(), 1u);
    std::filesystem::remove_all(folder);
}

} // namespace
