/*
 * Hashes bytes with OpenSSL, in one call or piece by piece, and both ways write the digest through
 * lower_hex. A stream is fed with add and closed by finish_hex, which gives up the context; ctx_
 * being null is the one sign that a stream can no longer hash.
 */
#include "util/sha256.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace qv::util {

std::string lower_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kLowerHexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // The high four bits pick the first digit: 0xAF gives "a", then "f".
        out.push_back(kLowerHexDigits[b >> 4]);
        out.push_back(kLowerHexDigits[b & 0x0F]);
    }
    return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), digest);
    return lower_hex(std::span<const std::uint8_t>(digest, sizeof digest));
}

std::string sha256_hex(std::string_view text) {
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Sha256Stream::Sha256Stream() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ != nullptr) EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Sha256Stream::add(std::span<const char> piece) {
    if (ctx_ != nullptr && !piece.empty()) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), piece.data(), piece.size());
}

std::string Sha256Stream::finish_hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // On failure the context stays in ctx_ and the destructor frees it.
    if (ctx_ == nullptr || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), digest, &length) != 1) return "";
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
    // Null makes a later add do nothing and a second finish_hex answer "", and keeps the
    // destructor from freeing the context twice.
    ctx_ = nullptr;
    return lower_hex(std::span<const std::uint8_t>(digest, length));
}

}  // namespace qv::util
