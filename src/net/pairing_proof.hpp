// Digests shared by both ends of the LAN link: the pairing proof and new
// device tokens (their SHA-256 is util::sha256_hex).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::net {

// The pairing proof: SHA-256 over the normalised code (ASCII letters and
// digits only, letters upper-cased) followed at once by the certificate's
// DER bytes, as 64 lower-case hex digits. "123 456 789", "123-456-789" and
// "123456789" give the same proof.
std::string compute_pairing_proof(std::string_view code, std::span<const std::uint8_t> cert_der);

// A new device token: 32 bytes from the secure random source as 64
// lower-case hex digits; empty when the source fails.
std::string new_device_token();

}  // namespace qv::net
