/*
 * Splits the text into rows of fields in one forward pass. Parse copies the text into a reader,
 * and parse() pulls characters through read() while a single flag tells whether it is inside
 * quotes. Outside quotes a comma closes the field and a carriage return closes the row; the end of
 * the text closes whatever is still open.
 */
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

int MCSVReader::read() {
    // The index stops at the text's size, so reading again after the end keeps giving End.
    if (_index < static_cast<std::int64_t>(rawStr.size())) ++_index;
    // Going through unsigned char turns byte 0xFF into 255; as a signed char it would be -1 and
    // look like End.
    return _index < static_cast<std::int64_t>(rawStr.size()) ? static_cast<unsigned char>(rawStr[static_cast<std::size_t>(_index)])
                                                             : End;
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
        // The text a,b without a line break still gives the row {a, b}, while a text ending in a
        // line break adds no empty row.
        if (!field.empty()) row.push_back(std::move(field));
        if (!row.empty()) resultData.push_back(std::move(row));
    };

    for (;;) {
        const int c = read();
        if (c == End) {
            finish();
            return;
        }
        if (c == '\r') {
            // Taken to be the line feed of a CR LF pair, whatever it is.
            const int next = read();
            if (_isQuotation) {
                field += '\r';
                if (next != End) field += static_cast<char>(next);
            } else {
                endRow();
            }
        } else if (c == '"') {
            // A quote opens a quoted stretch wherever it stands in a field, so ab"c,d" reads as
            // abc,d.
            if (!_isQuotation) {
                _isQuotation = true;
                continue;
            }
            const int next = read();
            if (next == '\r') {
                _isQuotation = false;
                read();
                endRow();
            } else if (next == ',') {
                _isQuotation = false;
                endField();
            } else if (next == End) {
                _isQuotation = false;
                finish();
                return;
            } else if (next == '"') {
                field += '"'; // a doubled quote is one quote; still inside
            } else {
                // The closing quote came before the end of the field ("x"y): the rest is unquoted.
                _isQuotation = false;
                field += static_cast<char>(next);
            }
        } else if (c == ',') {
            if (_isQuotation) field += ',';
            else endField();
        } else {
            field += static_cast<char>(c);
        }
    }
}

} // namespace M
