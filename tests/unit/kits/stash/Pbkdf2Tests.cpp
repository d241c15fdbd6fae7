// PBKDF2-HMAC-SHA256: the RFC 7914 vectors, and agreement with OpenSSL's own implementation across
// password lengths around the HMAC block size, round counts and output lengths; the derivation run
// a slice of rounds at a time gives the one-shot call's bytes, whatever the slices.
#include "kits/stash/Pbkdf2.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The size of `out` is what tells the derivation how many bytes to give, so the vector is sized
// before the call. A false return fails the test but does not stop it, and the bytes are handed
// back either way.
std::vector<std::uint8_t> Derive(std::string_view password, std::string_view salt, int iterations, size_t length) {
    std::vector<std::uint8_t> out(length);
    const std::vector<std::uint8_t> saltBytes(salt.begin(), salt.end());
    EXPECT_TRUE(kits::stash::Pbkdf2HmacSha256(password, saltBytes, iterations, out));
    return out;
}

// Takes two digits at a time. The i + 1 bound means a last digit without a partner is dropped, so
// "abc" gives the single byte 0xab.
std::vector<std::uint8_t> Hex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

TEST(Pbkdf2, MatchesTheRfcVectors) {
    EXPECT_EQ(Derive("passwd", "salt", 1, 64),
              Hex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                  "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_EQ(Derive("Password", "NaCl", 80000, 64),
              Hex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                  "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
}

TEST(Pbkdf2, AgreesWithOpenSsl) {
    const std::string salt = "0123456789abcdef";
    // HMAC-SHA256 pads a key of up to 64 bytes and hashes a longer one first, so 63, 64 and 65 sit
    // on both sides of that switch, and 0 is the empty password.
    for (size_t passwordLength : {0u, 1u, 63u, 64u, 65u, 200u}) {
        for (int iterations : {1, 2, 1000}) {
            // One SHA-256 block is 32 bytes: 1 cuts the first block short, 33 needs one byte of a
            // second, and 80 is two blocks and half a third.
            for (size_t length : {1u, 32u, 33u, 80u}) {
                const std::string password(passwordLength, static_cast<char>('a' + passwordLength % 26));
                std::vector<std::uint8_t> expected(length);
                // An assertion, because without OpenSSL's bytes the comparison below would mean
                // nothing.
                ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                            reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                            iterations, EVP_sha256(), static_cast<int>(length), expected.data()),
                          1);
                EXPECT_EQ(Derive(password, salt, iterations, length), expected)
                    << "password " << passwordLength << " bytes, " << iterations << " rounds, " << length << " bytes out";
            }
        }
    }
}

TEST(Pbkdf2, SlicesOfRoundsGiveTheOneShotBytes) {
    const std::string salt = "0123456789abcdef";
    const std::vector<std::uint8_t> saltBytes(salt.begin(), salt.end());
    struct Case {
        int iterations;
        size_t length;
        long long slice;
    };
    // Slices of one round, of sizes that do and do not divide the rounds, across a block's end,
    // and larger than the whole derivation.
    for (const Case c : {Case{1, 32, 1}, Case{2, 32, 1}, Case{1000, 32, 7}, Case{1000, 32, 250}, Case{1000, 80, 333},
                         Case{1000, 80, 1000}, Case{1000, 20, 5000}, Case{3, 64, 2}}) {
        kits::stash::Pbkdf2Slices slices("correct horse", saltBytes, c.iterations, c.length);
        // The loop counts the calls that return false; the one that finishes the work ends it
        // uncounted and is added after.
        long long calls = 0;
        while (!slices.Advance(c.slice)) ++calls;
        ++calls;
        ASSERT_FALSE(slices.failed());
        // Each 32-byte block costs the full number of iterations, even if only part of it is kept.
        // For 80 bytes at 1000 iterations that is (80 + 31) / 32 = 3 blocks and 3000 rounds;
        // slices of 333 then take 10 calls, the last running only 3 rounds.
        const long long rounds = static_cast<long long>(c.iterations) * static_cast<long long>((c.length + 31) / 32);
        EXPECT_EQ(calls, (rounds + c.slice - 1) / c.slice) << "each call runs the rounds it is given, no more";
        EXPECT_EQ(std::vector<std::uint8_t>(slices.bytes().begin(), slices.bytes().end()), Derive("correct horse", salt, c.iterations, c.length))
            << c.iterations << " rounds, " << c.length << " bytes, slices of " << c.slice;
        EXPECT_TRUE(slices.Advance(1)) << "done stays done";
    }
}

} // namespace
