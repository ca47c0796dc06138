// Standard Base64 (RFC 4648 alphabet with "+" and "/", padded with "=").
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::util {

// The padded Base64 text of `bytes`.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Decodes padded standard Base64, strictly: no white space, a length that is a
// multiple of 4, "=" only as the last one or two characters, and zero bits in
// the unused part of the last symbol. The error text says what is wrong and
// where (for example "Invalid symbol 33, offset 4.").
std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text);

}  // namespace qv::util
