#pragma once
// Scenario files: scripted play, one command a line ('#' starts a comment). Parsing checks every
// line before anything runs, so a malformed script fails before it plays.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ScenarioLine {
    int number = 0;            // 1-based line in the file
    std::string text;          // the line as written, without comment and outer blanks
    std::string command;
    std::vector<std::string> args;
};

struct ScenarioScript {
    std::filesystem::path file;
    std::vector<ScenarioLine> lines;
};

struct ScenarioError {
    std::filesystem::path file;
    int line = 0;              // 0 when the file itself could not be read
    std::string reason;
    std::string Text() const;  // "file:line: reason"
};

// Splits a line into words; "double quoted" words may hold blanks. False on an unclosed quote.
bool SplitWords(const std::string& text, std::vector<std::string>& words);

// Bounds of the numbers a scenario gives, checked when it is parsed, so that running a line can
// neither overflow nor outlast a stop: screen coordinates (px, either way), spans of time (s) and
// frame counts.
inline constexpr double kMaxScenarioCoordinate = 1e6;
inline constexpr double kMaxScenarioSeconds = 86400.0;
inline constexpr long long kMaxScenarioFrames = 100'000'000;

// The number or count in a word of a parsed line (the parser has checked it); never throws.
double ScenarioNumber(const std::string& word);
long long ScenarioCount(const std::string& word);

// The largest scenario file read, in bytes.
inline constexpr std::uintmax_t kMaxScenarioBytes = 1024 * 1024;

// Reads and checks a scenario: a regular file of at most kMaxScenarioBytes. `available` tells whether a command of the language has an
// implementation in this build; a known command without one is an error.
std::optional<ScenarioScript> ParseScenario(const std::filesystem::path& file, bool (*available)(const std::string&),
                                            ScenarioError& error);
std::optional<ScenarioScript> ParseScenarioText(const std::string& text, const std::filesystem::path& file,
                                                bool (*available)(const std::string&), ScenarioError& error);

} // namespace app
