#include "net/pairing_proof.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "db/company_files.hpp"
#include "util/random_bytes.hpp"

namespace qv::net {

namespace {

std::string hex_of_digest(const unsigned char* d, std::size_t n) {
    static constexpr char kProofHexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(kProofHexDigits[d[i] >> 4]);
        out.push_back(kProofHexDigits[d[i] & 0x0F]);
    }
    return out;
}

}  // namespace

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), digest);
    return hex_of_digest(digest, sizeof digest);
}

std::string sha256_hex(std::string_view text) {
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string compute_pairing_proof(std::string_view code, std::span<const std::uint8_t> cert_der) {
    const std::string normalized = db::normalize_pairing_code(code);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int len = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, normalized.data(), normalized.size());
    EVP_DigestUpdate(ctx, cert_der.data(), cert_der.size());
    EVP_DigestFinal_ex(ctx, digest, &len);
    EVP_MD_CTX_free(ctx);
    return hex_of_digest(digest, len);
}

std::string new_device_token() {
    unsigned char raw[32];
    if (!util::random_bytes(raw, sizeof raw)) return {};
    return hex_of_digest(raw, sizeof raw);
}

}  // namespace qv::net
