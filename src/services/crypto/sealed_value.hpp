// Sealing and opening one stored value with a derived key.
//
// The sealed body is the standard Base64 of
//   12-byte nonce | AES-256-GCM ciphertext (as long as the plain text) | 16-byte tag
// with no associated data. A stored sealed value is "ENC:" followed by the body.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace qv::crypto {

struct FieldKey;

inline constexpr std::string_view kSealedPrefix = "ENC:";
inline constexpr std::size_t kNonceBytes = 12;
inline constexpr std::size_t kTagBytes = 16;

// True when `text` begins with "ENC:".
bool has_sealed_prefix(std::string_view text);

// True when `body` has the shape of a sealed body: strict Base64 of at least
// nonce and tag. Says nothing about whether it opens.
bool looks_like_sealed_body(std::string_view body);

// Seals the UTF-8 bytes of `plain` under a fresh random nonce; returns the
// Base64 body (without "ENC:"). Failure: "Encryption failed: {reason}".
std::expected<std::string, std::string> seal_with_key(const FieldKey& key, std::string_view plain);

// Opens a Base64 body. Failures, in the order they are checked:
//   "Invalid ciphertext format: {decoder's reason}"
//   "Invalid ciphertext: too short"                  (fewer than 12 bytes)
//   "Decryption failed - invalid password or corrupted data"
//   "Invalid UTF-8 in decrypted data: {reason}"
std::expected<std::string, std::string> open_with_key(const FieldKey& key, std::string_view body);

}  // namespace qv::crypto
