#pragma once
// A reader of comma-separated text. Lines end with carriage return plus line feed; a field in
// double quotes may hold commas, line breaks and doubled quotes (read as one quote); text after
// its closing quote and before the next comma or line end is read unquoted ("x"y is xy). A lone
// line feed and a zero byte are ordinary characters; only the end of the text ends it. A line ending in a comma yields a trailing empty field, except
// on a last line without a line break. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace M {

class MCSVReader {
public:
    // A reader over `csvStr`, already parsed into resultData. Throws std::invalid_argument
    // ("csvStr is null or empty") for an empty input.
    static MCSVReader Parse(std::string_view csvStr);

    std::vector<std::vector<std::string>> resultData;
    std::string rawStr;

private:
    explicit MCSVReader(std::string_view csvStr) : rawStr(csvStr) {}
    void parse();
    static constexpr int End = -1;
    // The next character as 0 to 255, or End past the end.
    int read();

    bool _isQuotation = false;
    std::int64_t _index = -1; // position of the last character read; stops one past the end
};

} // namespace M
