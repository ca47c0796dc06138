/*
 * Hashes a pairing code together with a certificate, and turns random bytes into device tokens,
 * both as lower-case hex.
 */
#include "net/pairing_proof.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <span>

#include "db/company_files.hpp"
#include "util/random_bytes.hpp"
#include "util/sha256.hpp"

namespace qv::net {

std::string compute_pairing_proof(std::string_view code, std::span<const std::uint8_t> cert_der) {
    const std::string normalized = db::normalize_pairing_code(code);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int len = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    // The code goes in before the certificate with no separator; both ends must keep this order or
    // their proofs differ.
    EVP_DigestUpdate(ctx, normalized.data(), normalized.size());
    EVP_DigestUpdate(ctx, cert_der.data(), cert_der.size());
    EVP_DigestFinal_ex(ctx, digest, &len);
    EVP_MD_CTX_free(ctx);
    return util::lower_hex(std::span<const std::uint8_t>(digest, len));
}

std::string new_device_token() {
    unsigned char raw[32];
    // Encoding waits for success, so an unfilled buffer never becomes a token.
    if (!util::random_bytes(raw, sizeof raw)) return {};
    return util::lower_hex(std::span<const std::uint8_t>(raw, sizeof raw));
}

}  // namespace qv::net
