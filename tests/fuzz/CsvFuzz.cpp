// The framework's CSV reader.
#include "FuzzSupport.h"

#include "M/Pool/MCSVReader.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const M::MCSVReader reader = M::MCSVReader::Parse(fuzz::Text(data, size));
        size_t fields = 0;
        for (const auto& row : reader.resultData) fields += row.size();
        if (fields > size + reader.resultData.size() + 1) std::abort(); // more fields than separators
    } catch (const std::invalid_argument&) {
        if (size != 0) std::abort(); // only empty text is refused
    }
    return 0;
}
