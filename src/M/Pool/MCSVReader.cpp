#include "M/Pool/MCSVReader.h"

#include <stdexcept>
#include <utility>

namespace M {

MCSVReader MCSVReader::Parse(std::string_view csvStr) {
    if (csvStr.empty()) throw std::invalid_argument("csvStr is null or empty");
    MCSVReader reader(csvStr);
    reader.parse();
    return reader;
}

char MCSVReader::read() {
    if (_index < static_cast<std::int64_t>(rawStr.size())) ++_index;
    return _index < static_cast<std::int64_t>(rawStr.size()) ? rawStr[static_cast<std::size_t>(_index)] : '\0';
}

void MCSVReader::parse() {
    std::string field;
    std::vector<std::string> row;
    const auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        resultData.push_back(std::move(row));
        row.clear();
    };
    const auto finish = [&] {
        if (!field.empty()) row.push_back(std::move(field));
        if (!row.empty()) resultData.push_back(std::move(row));
    };

    for (;;) {
        const char c = read();
        if (c == '\0') {
            finish();
            return;
        }
        if (c == '\r') {
            // Taken to be the line feed of a CR LF pair, whatever it is.
            const char next = read();
            if (_isQuotation) {
                field += c;
                if (next != '\0') field += next;
            } else {
                endRow();
            }
        } else if (c == '"') {
            if (!_isQuotation) {
                _isQuotation = true;
                continue;
            }
            const char next = read();
            if (next == '\r') {
                _isQuotation = false;
                read();
                endRow();
            } else if (next == ',') {
                _isQuotation = false;
                endField();
            } else if (next == '\0') {
                _isQuotation = false;
                finish();
                return;
            } else {
                field += next;
            }
        } else if (c == ',') {
            if (_isQuotation) field += c;
            else endField();
        } else {
            field += c;
        }
    }
}

} // namespace M
