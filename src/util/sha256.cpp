#include "util/sha256.hpp"

#include <openssl/sha.h>

namespace qv::util {

std::string lower_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kLowerHexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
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

}  // namespace qv::util
