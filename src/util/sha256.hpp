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

// SHA-256 of bytes given in pieces (a file read in blocks). `finish_hex`
// answers the 64 hex digits once; pieces added after it are not counted.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void add(std::span<const char> piece);
    std::string finish_hex();

private:
    void* ctx_;  // the library's digest context
};

// Two lower-case hex digits per byte, high nibble first ("" for none).
std::string lower_hex(std::span<const std::uint8_t> bytes);

}  // namespace qv::util
