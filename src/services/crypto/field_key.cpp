/*
 * Derives the key for stored values from a password and a salt with Argon2id, and overwrites
 * secret memory through OPENSSL_cleanse, also when a FieldKey is destroyed.
 */
#include "services/crypto/field_key.hpp"

#include <argon2.h>
#include <openssl/crypto.h>

namespace qv::crypto {

namespace {

// These three costs go into the result: with any of them changed, the same password and salt give
// another key, and values already sealed no longer open.
constexpr std::uint32_t kMemoryKiB = 19456;
constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kLanes = 1;

}  // namespace

FieldKey::~FieldKey() { wipe(bytes.data(), bytes.size()); }

void wipe(void* p, std::size_t n) {
    if (p && n) OPENSSL_cleanse(p, n);
}

// The string keeps its length and holds zero bytes afterwards.
void wipe(std::string& s) { wipe(s.data(), s.size()); }

std::expected<FieldKey, std::string> derive_field_key(std::string_view password, std::string_view salt) {
    // Argon2 takes 32-bit lengths. Without this test the casts below would wrap: 2^32 + 8 bytes
    // would be read as 8.
    if (password.size() > UINT32_MAX || salt.size() > UINT32_MAX) {
        return std::unexpected(std::string("Failed to derive key: ") + argon2_error_message(ARGON2_PWD_TOO_LONG));
    }
    FieldKey key;
    // Argon2's context wants mutable pointers but only reads the password and
    // salt (the clear flags below are off).
    argon2_context ctx{};
    ctx.out = key.bytes.data();
    ctx.outlen = static_cast<std::uint32_t>(key.bytes.size());
    ctx.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    ctx.pwdlen = static_cast<std::uint32_t>(password.size());
    ctx.salt = reinterpret_cast<std::uint8_t*>(const_cast<char*>(salt.data()));
    ctx.saltlen = static_cast<std::uint32_t>(salt.size());
    ctx.t_cost = kPasses;
    ctx.m_cost = kMemoryKiB;
    ctx.lanes = kLanes;
    ctx.threads = kLanes;
    ctx.version = ARGON2_VERSION_13;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    const int rc = argon2_ctx(&ctx, Argon2_id);
    if (rc != ARGON2_OK) return std::unexpected(std::string("Failed to derive key: ") + argon2_error_message(rc));
    return key;
}

}  // namespace qv::crypto
