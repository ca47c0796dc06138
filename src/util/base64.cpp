#include "util/base64.hpp"

#include <openssl/evp.h>

#include <string>

namespace qv::util {

namespace {

// 0..63 for an alphabet symbol, -1 otherwise.
int symbol_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string symbol_error(const char* what, unsigned char c, std::size_t offset) {
    return std::string(what) + " " + std::to_string(static_cast<unsigned>(c)) + ", offset " + std::to_string(offset) +
           ".";
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock writes a NUL after the text; the string's own terminator
    // slot takes it.
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
    const std::size_t len = text.size();
    std::size_t padding = 0;
    if (len >= 1 && text[len - 1] == '=') padding = (len >= 2 && text[len - 2] == '=') ? 2 : 1;
    // Symbols first, so that a stray character is named even when the length
    // is also wrong.
    for (std::size_t i = 0; i < len - padding; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (symbol_value(c) < 0) return std::unexpected(symbol_error("Invalid symbol", c, i));
    }
    if (len % 4 != 0) return std::unexpected(std::string("Invalid input length."));
    if (len == 0) return std::vector<std::uint8_t>{};
    // The unused low bits of the last symbol before the padding must be zero,
    // so that every byte string has exactly one encoding.
    if (padding > 0) {
        const std::size_t last = len - padding - 1;
        const int v = symbol_value(static_cast<unsigned char>(text[last]));
        const int unused_mask = padding == 2 ? 0x0f : 0x03;
        if ((v & unused_mask) != 0) {
            return std::unexpected(symbol_error("Invalid last symbol", static_cast<unsigned char>(text[last]), last));
        }
    }
    std::vector<std::uint8_t> out(len / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(len));
    if (n < 0) return std::unexpected(std::string("Invalid padding."));
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

}  // namespace qv::util
