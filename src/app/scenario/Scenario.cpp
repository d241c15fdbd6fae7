/*
 * Turns scenario text into a list of checked lines, or into one error for the first fault found.
 * ParseScenario admits and reads the file and hands its text to ParseScenarioText, which strips
 * comments, has SplitWords cut the line and CheckArguments judge it by command name. The number
 * checks use the limits declared in the header, so code that runs a parsed line can index and
 * convert those arguments without checking again. One bad line discards the whole script.
 */
#include "app/scenario/Scenario.h"

#include "rt/core/JsonFault.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace app {
namespace {

// A finite decimal number, read whole and without exceptions.
std::optional<double> ReadNumber(const std::string& s) {
    double v = 0.0;
    // from_chars takes "inf" and "nan" and stops quietly at trailing text, so "5s" yields 5 with
    // end short of the word; the isfinite and end tests refuse these.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool IsCoordinate(const std::string& s) {
    const std::optional<double> v = ReadNumber(s);
    return v && std::abs(*v) <= kMaxScenarioCoordinate;
}

// Seconds from 0 to kMaxScenarioSeconds.
bool IsSeconds(const std::string& s) {
    const std::optional<double> v = ReadNumber(s);
    return v && *v >= 0.0 && *v <= kMaxScenarioSeconds;
}

// Seconds above 0, up to kMaxScenarioSeconds.
bool IsPositiveSeconds(const std::string& s) {
    const std::optional<double> v = ReadNumber(s);
    return v && *v > 0.0 && *v <= kMaxScenarioSeconds;
}

// Zero passes, so a caller that needs at least one must test for it. An empty word fails in
// from_chars, and "3.5" fails because parsing stops at the dot.
bool IsCount(const std::string& s, long long max = kMaxScenarioFrames) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= 0 && v <= max;
}

// Built from the constants the checks use, so the usage messages follow a changed limit. The cast
// drops the decimals std::to_string prints for a double: 86400, not 86400.000000.
const std::string kSecondsRange = "0 to " + std::to_string(static_cast<long long>(kMaxScenarioSeconds));
const std::string kFramesRange = "up to " + std::to_string(kMaxScenarioFrames);
const std::string kCoordinateRange = "within " + std::to_string(static_cast<long long>(kMaxScenarioCoordinate)) + " px either way";

// A VALUE that reads as JSON must read completely: a number beyond a double (1e999) is refused
// rather than taken as a bare word.
std::string CheckValue(const std::string& value) {
    // parse_error derives from json::exception, so its handler must come first; otherwise a bare
    // word such as abc would be refused. 1e999 is well formed but throws out_of_range, which
    // reaches the second handler.
    try {
        const nlohmann::json parsed = nlohmann::json::parse(value);
        (void)parsed;
    } catch (const nlohmann::json::parse_error&) {
        // not JSON: a bare word
    } catch (const nlohmann::json::exception& e) {
        return "the value " + value + " cannot be read: " + rt::JsonFaultText(e);
    }
    return "";
}

// Every all-digit part of a PATH is an array index and must fit one.
std::string CheckPath(const std::string& path) {
    size_t start = 0;
    for (;;) {
        // Walks the parts between dots: items.12.name gives items, 12 and name, and only 12 is
        // tested. An empty part is passed over.
        const size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::uint32_t index = 0;
            const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
            if (ec != std::errc() || end != part.data() + part.size()) return "the index " + part + " in " + path + " is too large";
        }
        if (dot == std::string::npos) return "";
        start = dot + 1;
    }
}

// These spellings must stay in step with ScenarioRunner::Compare, which answers false for an
// operator it does not know.
bool IsOperator(const std::string& s) {
    static const std::set<std::string> ops{"==", "!=", "<", "<=", ">", ">=", "contains"};
    return ops.count(s) > 0;
}

// Checks one command's arguments; returns the reason when they are wrong.
std::string CheckArguments(const ScenarioLine& l) {
    const auto& a = l.args;
    const std::string& c = l.command;
    // Tested before an argument is read below: && stops at a wrong count, so a[i] stays within the
    // vector.
    auto count = [&](size_t n) { return a.size() == n; };
    if (c == "frames") return count(1) && IsCount(a[0]) ? "" : "usage: frames N (N a whole number, " + kFramesRange + ")";
    if (c == "seconds") return count(1) && IsSeconds(a[0]) ? "" : "usage: seconds S (S seconds, " + kSecondsRange + ")";
    if (c == "until") {
        // Either three arguments, or five with max as the fourth: until score >= 10, or until
        // score >= 10 max 5.
        const bool ok = (count(3) && IsOperator(a[1])) ||
                        (count(5) && IsOperator(a[1]) && a[3] == "max" && IsPositiveSeconds(a[4]));
        if (!ok) return "usage: until PATH OP VALUE [max SECONDS] (OP one of == != < <= > >= contains; SECONDS above 0, at most " +
                        std::to_string(static_cast<long long>(kMaxScenarioSeconds)) + ")";
        if (std::string fault = CheckPath(a[0]); !fault.empty()) return fault;
        return CheckValue(a[2]);
    }
    if (c == "expect") {
        if (!count(3) || !IsOperator(a[1])) return "usage: expect PATH OP VALUE (OP one of == != < <= > >= contains)";
        if (std::string fault = CheckPath(a[0]); !fault.empty()) return fault;
        return CheckValue(a[2]);
    }
    if (c == "press" || c == "move") return count(2) && IsCoordinate(a[0]) && IsCoordinate(a[1]) ? "" : "usage: " + c + " X Y (" + kCoordinateRange + ")";
    if (c == "release") return count(0) ? "" : "usage: release";
    if (c == "drag") {
        bool ok = count(5);
        for (size_t i = 0; ok && i < 4; ++i) ok = IsCoordinate(a[i]);
        // IsCount admits 0, so the lower bound of 1 needs its own test.
        return ok && IsCount(a[4]) && ScenarioCount(a[4]) > 0 ? "" : "usage: drag X0 Y0 X1 Y1 FRAMES (" + kCoordinateRange + ", FRAMES 1 " + kFramesRange + ")";
    }
    if (c == "hold") {
        return count(3) && IsCoordinate(a[0]) && IsCoordinate(a[1]) && IsSeconds(a[2]) ? ""
               : "usage: hold X Y SECONDS (" + kCoordinateRange + ", SECONDS " + kSecondsRange + ")";
    }
    if (c == "tap") {
        const bool ok = (count(1) && a[0].find('.') != std::string::npos) || (count(2) && IsCoordinate(a[0]) && IsCoordinate(a[1]));
        return ok ? "" : "usage: tap Class.field | tap X Y";
    }
    if (c == "type") return a.size() >= 2 ? "" : "usage: type TARGET TEXT";
    if (c == "menu") return !a.empty() ? "" : "usage: menu PATH [TEXT]";
    if (c == "key") {
        return count(1) && (a[0] == "escape" || a[0] == "r" || a[0] == "space" || a[0] == "f3") ? "" : "usage: key escape|r|space|f3";
    }
    if (c == "ad") {
        const bool outcome = !a.empty() && (a[0] == "watched" || a[0] == "closed" || a[0] == "unavailable");
        return outcome && (count(1) || (count(2) && IsCount(a[1], INT32_MAX))) ? "" : "usage: ad watched|closed|unavailable [COUNT]";
    }
    if (c == "focus") return count(1) && (a[0] == "lost" || a[0] == "gained") ? "" : "usage: focus lost | focus gained";
    if (c == "state" || c == "quit") return count(0) ? "" : "usage: " + c;
    if (c == "print") return count(1) ? CheckPath(a[0]) : "usage: print PATH";
    if (c == "screenshot") return count(1) ? "" : "usage: screenshot FILE";
    // ParseScenarioText refuses unknown names first, so from there this is reached only by a
    // command added to its list without a branch here.
    return "unknown command '" + c + "'";
}

} // namespace

double ScenarioNumber(const std::string& word) { return ReadNumber(word).value_or(0.0); }

// v keeps its 0 when the word does not start with a number or overflows. "12x" would give 12,
// because the end is not tested here; IsCount makes that test at parse time.
long long ScenarioCount(const std::string& word) {
    long long v = 0;
    std::from_chars(word.data(), word.data() + word.size(), v);
    return v;
}

std::string ScenarioError::Text() const {
    std::ostringstream out;
    out << file.string();
    if (line > 0) out << ":" << line;
    out << ": " << reason;
    return out.str();
}

// A quote opens a quoted word only where a word begins, and the closing quote ends it even without
// a blank after it: "a b"c gives "a b" and c. Blank text gives no words and true.
bool SplitWords(const std::string& text, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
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
    // A name added here also needs a branch in CheckArguments, or its lines are refused there.
    static const std::set<std::string> language{"frames", "seconds", "until", "press",  "move",   "release",
                                                "drag",   "hold",    "tap",   "type",   "menu",   "ad",     "key",    "focus",
                                                "state",  "print",   "expect", "screenshot", "quit"};
    ScenarioScript script;
    script.file = file;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // ParseScenario reads in binary mode, so CRLF line ends leave a '\r'. SplitWords would
        // skip it as white space, but it would stay in line.text, which is trimmed of blanks and
        // tabs only.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A '#' outside quotes starts a comment.
        bool quoted = false;
        size_t cut = raw.size();
        // A quote flips the state, so in: type A.b "x # y" # note, the first # is kept and the
        // second one cuts.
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
        // Past this point the body has a non-blank character, so words[0] exists and the searches
        // for first and last succeed.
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
        // A null available skips this test; ScenarioRunner::Execute then reports a command without
        // a handler when it gets to the line.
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
    // Only a regular file is read (a directory, a device or a pipe would give nothing or never
    // end), and at most kMaxScenarioBytes of it.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = {file, 0, "cannot read the scenario file"};
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = {file, 0, "a scenario must be a regular file"};
        return std::nullopt;
    }
    const std::string tooLarge = "the scenario file is larger than " + std::to_string(kMaxScenarioBytes / 1024) + " KiB";
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxScenarioBytes) {
        error = {file, 0, tooLarge};
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    // One byte beyond the limit: a file that grew after the size check fills the extra byte and is
    // refused below, while one of exactly 1048576 bytes passes.
    std::string text(kMaxScenarioBytes + 1, '\0');
    if (!in) {
        error = {file, 0, "cannot read the scenario file"};
        return std::nullopt;
    }
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit on the read, which is the normal
    // case, so only badbit counts as an error.
    if (in.bad()) {
        error = {file, 0, "cannot read the scenario file"};
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScenarioBytes) {
        error = {file, 0, tooLarge};
        return std::nullopt;
    }
    return ParseScenarioText(text, file, available, error);
}

} // namespace app
