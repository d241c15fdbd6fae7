/*
 * Wraps OpenSSL's EVP interface for AES-256-GCM in one-shot calls. Seal and Open run the same
 * sequence: key and nonce into a fresh context, then the additional data, then the message, then
 * the tag, which Seal reads out after the final step and Open hands in before it. No state
 * survives a call, so the caller must supply a nonce not yet used with that key.
 */
#include "kits/stash/Aead.h"

#include "rt/core/Assert.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace kits::stash {
namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// EVP takes lengths as int; the bound of 2^30 bytes keeps the cast from turning negative.
int Length(size_t size) {
    WRK_ASSERT(size < (1u << 30), "a sealed message stays below 1 GB");
    return static_cast<int>(size);
}

// Zeroing has to come before clear(), which drops the size to 0 and leaves nothing to overwrite.
// OPENSSL_cleanse is not optimised away as a plain memset might be.
void Wipe(std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace

bool Seal(const Key& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> additional,
          std::span<const std::uint8_t> plaintext, std::vector<std::uint8_t>& out) {
    WRK_ASSERT(nonce.size() == NonceSize, "an AES-GCM nonce here is 12 bytes");
    Context context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) != 1) return false;
    int length = 0;
    // A null output pointer tells EVP that these bytes are authenticated but not encrypted.
    if (!additional.empty() &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, additional.data(), Length(additional.size())) != 1) {
        return false;
    }
    // With a 33-byte header in `out` and 10 bytes of plaintext, `out` grows to 33 + 10 + 16 = 59
    // bytes. The resize may reallocate, so no input span may point into `out`.
    const size_t start = out.size();
    out.resize(start + plaintext.size() + TagSize);
    std::uint8_t* cipher = out.data() + start;
    int written = 0;
    if (!plaintext.empty() &&
        EVP_EncryptUpdate(context.get(), cipher, &written, plaintext.data(), Length(plaintext.size())) != 1) {
        return false;
    }
    int tail = 0;
    if (EVP_EncryptFinal_ex(context.get(), cipher + written, &tail) != 1) return false;
    if (static_cast<size_t>(written + tail) != plaintext.size()) return false;
    return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize),
                               cipher + plaintext.size()) == 1;
}

OpenOutcome Open(const Key& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> additional,
                 std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plaintext) {
    WRK_ASSERT(nonce.size() == NonceSize, "an AES-GCM nonce here is 12 bytes");
    WRK_ASSERT(sealed.size() >= TagSize, "a sealed message ends with its tag");
    Wipe(plaintext);
    Context context(EVP_CIPHER_CTX_new());
    if (!context) return OpenOutcome::CryptoFault;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) != 1) {
        return OpenOutcome::CryptoFault;
    }
    int length = 0;
    if (!additional.empty() &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, additional.data(), Length(additional.size())) != 1) {
        return OpenOutcome::CryptoFault;
    }
    const std::span<const std::uint8_t> cipher = sealed.first(sealed.size() - TagSize);
    // Copied because the control call takes a non-const pointer while `sealed` is read-only.
    std::uint8_t tag[TagSize];
    std::copy(sealed.end() - TagSize, sealed.end(), tag);
    plaintext.resize(cipher.size());
    int written = 0;
    if (!cipher.empty() &&
        EVP_DecryptUpdate(context.get(), plaintext.data(), &written, cipher.data(), Length(cipher.size())) != 1) {
        Wipe(plaintext);
        return OpenOutcome::CryptoFault;
    }
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize), tag) != 1) {
        Wipe(plaintext);
        return OpenOutcome::CryptoFault;
    }
    int tail = 0;
    // The final step compares the tags. The bytes decrypted before it are still unauthenticated,
    // so a mismatch wipes them.
    if (EVP_DecryptFinal_ex(context.get(), plaintext.data() + written, &tail) != 1) {
        Wipe(plaintext);
        return OpenOutcome::AuthenticationFailed;
    }
    plaintext.resize(static_cast<size_t>(written + tail));
    return OpenOutcome::Ok;
}

bool RandomBytes(std::span<std::uint8_t> out) {
    return out.empty() || RAND_bytes(out.data(), Length(out.size())) == 1;
}

} // namespace kits::stash
