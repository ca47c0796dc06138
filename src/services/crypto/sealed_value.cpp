/*
 * Seals text with AES-256-GCM and opens it again. Both directions share one layout, Base64 over
 * nonce, cipher text and tag in that order: seal_with_key fills it as one buffer and open_with_key
 * cuts it apart with the same lengths, so a change to one must be matched in the other. The "ENC:"
 * prefix is neither added nor removed here; callers do that.
 */
#include "services/crypto/sealed_value.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <vector>

#include "services/crypto/field_key.hpp"
#include "util/base64.hpp"
#include "util/utf8.hpp"

namespace qv::crypto {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// The most recent OpenSSL error of this thread as text (the queue is cleared).
std::string openssl_reason(const char* fallback) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return buf;
}

std::unexpected<std::string> seal_error(const char* fallback) {
    return std::unexpected("Encryption failed: " + openssl_reason(fallback));
}

// Wipes a byte buffer that held plain text when it goes out of scope.
struct WipedBytes {
    std::vector<unsigned char> bytes;
    ~WipedBytes() { wipe(bytes.data(), bytes.size()); }
};

}  // namespace

bool has_sealed_prefix(std::string_view text) { return text.starts_with(kSealedPrefix); }

// Tests the shape only, without a key: plain text that happens to be long enough Base64 passes
// too, and only open_with_key can tell the difference.
bool looks_like_sealed_body(std::string_view body) {
    auto raw = util::base64_decode(body);
    return raw && raw->size() >= kNonceBytes + kTagBytes;
}

std::expected<std::string, std::string> seal_with_key(const FieldKey& key, std::string_view plain) {
    // The EVP calls take int lengths. The overhead is subtracted from INT_MAX and not added to the
    // size, so the test itself cannot overflow.
    if (plain.size() > static_cast<std::size_t>(INT_MAX) - kNonceBytes - kTagBytes) {
        return std::unexpected(std::string("Encryption failed: the text is too long"));
    }
    std::vector<unsigned char> out(kNonceBytes + plain.size() + kTagBytes);
    unsigned char* nonce = out.data();
    unsigned char* cipher = out.data() + kNonceBytes;
    unsigned char* tag = cipher + plain.size();
    // Each call draws a fresh nonce, because GCM loses its protection when one repeats under the
    // same key. The same text therefore seals to a different body each time.
    if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1) return seal_error("no random bytes");

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return seal_error("cannot create the cipher");
    // The nonce length must be set after the cipher is chosen and before the nonce is given, hence
    // the two init calls.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) != 1) {
        return seal_error("cannot set up the cipher");
    }
    int n = 0;
    if (!plain.empty() &&
        EVP_EncryptUpdate(ctx.get(), cipher, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1) {
        return seal_error("cipher failure");
    }
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + n, &tail) != 1) return seal_error("cipher failure");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) != 1) {
        return seal_error("cannot read the tag");
    }
    return util::base64_encode(out);
}

std::expected<std::string, std::string> open_with_key(const FieldKey& key, std::string_view body) {
    auto raw = util::base64_decode(body);
    if (!raw) return std::unexpected("Invalid ciphertext format: " + raw.error());
    if (raw->size() < kNonceBytes) return std::unexpected(std::string("Invalid ciphertext: too short"));

    const std::string failed = "Decryption failed - invalid password or corrupted data";
    if (raw->size() < kNonceBytes + kTagBytes) return std::unexpected(failed);
    const unsigned char* nonce = raw->data();
    const unsigned char* cipher = raw->data() + kNonceBytes;
    // The size test above keeps this from wrapping below zero. A body of just nonce and tag gives
    // 0, which is the sealed empty text.
    const std::size_t cipher_len = raw->size() - kNonceBytes - kTagBytes;
    const unsigned char* tag = cipher + cipher_len;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    WipedBytes plain{std::vector<unsigned char>(cipher_len)};
    int n = 0, tail = 0;
    // The chain stops at the first failure. The final call compares the tag, so the bytes written
    // by the update count as plain text only once it has returned 1; a wrong key or an altered
    // body fails there.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
        (cipher_len == 0 ||
         EVP_DecryptUpdate(ctx.get(), plain.bytes.data(), &n, cipher, static_cast<int>(cipher_len)) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                            const_cast<unsigned char*>(tag)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), plain.bytes.data() + n, &tail) == 1;
    // A failed opening can leave errors queued, which openssl_reason would otherwise report for a
    // later sealing.
    ERR_clear_error();
    if (!ok) return std::unexpected(failed);

    std::string_view text(reinterpret_cast<const char*>(plain.bytes.data()), plain.bytes.size());
    if (auto bad = util::utf8_error(text)) return std::unexpected("Invalid UTF-8 in decrypted data: " + *bad);
    // This copy is the caller's to wipe; the working buffer is wiped on return.
    return std::string(text);
}

}  // namespace qv::crypto
