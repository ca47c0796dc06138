// SHA-256 digests as lower-case hex text, for every layer that needs one
// (device tokens, pairing proofs, file checks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::util {

// 64 lower-case hex digits of SHA-256(bytes), high nibble first.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view text);

// Two lower-case hex digits per byte, high nibble first ("" for none).
std::string lower_hex(std::span<const std::uint8_t> bytes);

}  // namespace qv::util
