/*
 * Turns the text of a scenario into a list of checked commands, without running any of them.
 * ParseScenario reads the file and hands its text to ParseScenarioText, which cuts each line into
 * words with SplitWords and tests them with CheckArguments. The first bad line ends the parse: the
 * caller gets nullopt, and the ScenarioError holds the file, line number and reason. A script that
 * is returned has therefore passed every check, down to its last line.
 */
#include "app/Scenario.h"

#include "rt/core/Resources.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace app {
namespace {

// The whole word has to be used up, so "3x" is refused although stod reads the 3. stod throws on
// words without a number and on values out of range, which the catch turns into false; "inf" and
// "nan" do parse and are refused by isfinite.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    try {
        size_t used = 0;
        const double v = std::stod(s, &used);
        return used == s.size() && std::isfinite(v);
    } catch (...) {
        return false;
    }
}

// from_chars stops at the first character that is no digit, so "1.5" fails the end test. A value
// too big for long long sets ec, and so does an empty word.
bool IsCount(const std::string& s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= 0;
}

bool IsOperator(const std::string& s) {
    static const std::set<std::string> ops{"==", "!=", "<", "<=", ">", ">=", "contains"};
    return ops.count(s) > 0;
}

// Checks one command's arguments; returns the reason when they are wrong.
std::string CheckArguments(const ScenarioLine& l) {
    const auto& a = l.args;
    const std::string& c = l.command;
    // The count test stands first in the conditions below, so that an argument is read only when
    // it exists.
    auto count = [&](size_t n) { return a.size() == n; };
    if (c == "frames") return count(1) && IsCount(a[0]) ? "" : "usage: frames N (N a whole number)";
    if (c == "seconds") return count(1) && IsNumber(a[0]) && std::stod(a[0]) >= 0 ? "" : "usage: seconds S (S seconds, 0 or more)";
    if (c == "until") {
        // Both `until A.b >= 3` and `until A.b >= 3 max 10` pass; the limit has to be above 0.
        const bool ok = (count(3) && IsOperator(a[1])) ||
                        (count(5) && IsOperator(a[1]) && a[3] == "max" && IsNumber(a[4]) && std::stod(a[4]) > 0);
        return ok ? "" : "usage: until PATH OP VALUE [max SECONDS] (OP one of == != < <= > >= contains)";
    }
    if (c == "expect") return count(3) && IsOperator(a[1]) ? "" : "usage: expect PATH OP VALUE (OP one of == != < <= > >= contains)";
    if (c == "press" || c == "move") return count(2) && IsNumber(a[0]) && IsNumber(a[1]) ? "" : "usage: " + c + " X Y";
    if (c == "release") return count(0) ? "" : "usage: release";
    if (c == "drag") {
        // With a wrong number of words `ok` is false from the start, so the loop reads nothing.
        // FRAMES has to be at least 1.
        bool ok = count(5);
        for (size_t i = 0; ok && i < 4; ++i) ok = IsNumber(a[i]);
        return ok && IsCount(a[4]) && std::stoll(a[4]) > 0 ? "" : "usage: drag X0 Y0 X1 Y1 FRAMES";
    }
    if (c == "hold") return count(3) && IsNumber(a[0]) && IsNumber(a[1]) && IsNumber(a[2]) ? "" : "usage: hold X Y SECONDS";
    if (c == "tap") {
        // A single word needs a dot to count as Class.field, so `tap 100` is refused while `tap
        // 100 200` is a position.
        const bool ok = (count(1) && a[0].find('.') != std::string::npos) || (count(2) && IsNumber(a[0]) && IsNumber(a[1]));
        return ok ? "" : "usage: tap Class.field | tap X Y";
    }
    // More than two words are accepted, so the text may be written without quotes.
    if (c == "type") return a.size() >= 2 ? "" : "usage: type TARGET TEXT";
    if (c == "menu") return !a.empty() ? "" : "usage: menu PATH [TEXT]";
    if (c == "ad") {
        // The empty test guards a[0], and `outcome` in turn guards the count test below.
        const bool outcome = !a.empty() && (a[0] == "watched" || a[0] == "closed" || a[0] == "unavailable");
        return outcome && (count(1) || (count(2) && IsCount(a[1]))) ? "" : "usage: ad watched|closed|unavailable [COUNT]";
    }
    if (c == "focus") return count(1) && (a[0] == "lost" || a[0] == "gained") ? "" : "usage: focus lost | focus gained";
    if (c == "state" || c == "quit") return count(0) ? "" : "usage: " + c;
    if (c == "print") return count(1) ? "" : "usage: print PATH";
    if (c == "screenshot") return count(1) ? "" : "usage: screenshot FILE";
    // A new command needs a branch above as well as its name in the `language` set of
    // ParseScenarioText; with the name alone it ends here.
    return "unknown command '" + c + "'";
}

} // namespace

std::string ScenarioError::Text() const {
    std::ostringstream out;
    out << file.string();
    if (line > 0) out << ":" << line;
    out << ": " << reason;
    return out.str();
}

// Returns false when a quote is not closed; `words` then holds just the words before it. For `type
// A.b "x y"` the result is three words, the last with its quotes and its blank.
bool SplitWords(const std::string& text, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Trailing blanks bring `i` to the end here; going on would add an empty word.
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return false;
            word = text.substr(i, close - i + 1); // quotes kept: the value parser reads them as a string
            i = close + 1;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::optional<ScenarioScript> ParseScenarioText(const std::string& text, const std::filesystem::path& file,
                                                bool (*available)(const std::string&), ScenarioError& error) {
    // Separates a misspelt command from a real one that `available` turns down, so that each gets
    // its own message.
    static const std::set<std::string> language{"frames", "seconds", "until", "press",  "move",   "release",
                                                "drag",   "hold",    "tap",   "type",   "menu",   "ad",     "focus",
                                                "state",  "print",   "expect", "screenshot", "quit"};
    ScenarioScript script;
    script.file = file;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline removes only the line feed, so files with Windows line ends still carry a
        // carriage return here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A '#' outside quotes starts a comment.
        bool quoted = false;
        // In `type A.b "x # y" # note` the first '#' is inside quotes and stays, and the cut falls
        // at the second. The quote state starts anew on each line, so a quoted text cannot run
        // over a line end.
        size_t cut = raw.size();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') quoted = !quoted;
            if (raw[i] == '#' && !quoted) {
                cut = i;
                break;
            }
        }
        std::string body = raw.substr(0, cut);
        ScenarioLine line;
        line.number = number;
        std::vector<std::string> words;
        if (!SplitWords(body, words)) {
            error = {file, number, "unclosed quote"};
            return std::nullopt;
        }
        // Blank and comment lines are dropped after they were counted, so line numbers match the
        // file. It also ensures that the searches below find a character.
        if (words.empty()) continue;
        const size_t first = body.find_first_not_of(" \t");
        const size_t last = body.find_last_not_of(" \t");
        line.text = body.substr(first, last - first + 1);
        line.command = words[0];
        line.args.assign(words.begin() + 1, words.end());
        if (!language.count(line.command)) {
            error = {file, number, "unknown command '" + line.command + "'"};
            return std::nullopt;
        }
        if (std::string reason = CheckArguments(line); !reason.empty()) {
            error = {file, number, reason};
            return std::nullopt;
        }
        // Asked last, so a line with wrong arguments is reported as such even when its command is
        // unavailable. A null `available` accepts every command in the set.
        if (available && !available(line.command)) {
            error = {file, number, "command '" + line.command + "' is not available in this build yet"};
            return std::nullopt;
        }
        script.lines.push_back(std::move(line));
    }
    return script;
}

std::optional<ScenarioScript> ParseScenario(const std::filesystem::path& file, bool (*available)(const std::string&),
                                            ScenarioError& error) {
    std::string text;
    if (!rt::ReadFileText(file, text)) {
        error = {file, 0, "cannot read the scenario file"};
        return std::nullopt;
    }
    return ParseScenarioText(text, file, available, error);
}

} // namespace app
