// Base64: the RFC 4648 test vectors, and strict refusal of anything the encoder would not write.
#include "kits/stash/Base64.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(kits::stash::Base64Encode(Bytes(plain)), encoded);
        EXPECT_EQ(kits::stash::Base64Decode(encoded), Bytes(plain)) << encoded;
    }
    // Covers every byte value; 256 = 85 * 3 + 1, so the padded ending is used too.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(kits::stash::Base64Decode(kits::stash::Base64Encode(all)), all);
}

TEST(Base64, RefusesTextTheEncoderWouldNotWrite) {
    // "Zh==" and "Zm9=" have correct length and padding but set bits that belong to no byte: `h`
    // is 33, binary 100001, and its low four bits must be zero. "Zm-v" uses a character of the URL
    // alphabet.
    for (const char* text : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zh==", "Zm9=", "Zm-v"}) {
        EXPECT_FALSE(kits::stash::Base64Decode(text)) << text;
    }
}

} // namespace
