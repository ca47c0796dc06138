/*
 * Checks SHA-256 digests and raw bytes written as lower-case hex, with text and byte input
 * agreeing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "util/sha256.hpp"

namespace qv::util {
namespace {

TEST(Sha256, KnownDigestsAsLowerHex) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::vector<std::uint8_t> bytes{0x00, 0xff, 0x10};
    EXPECT_EQ(lower_hex(bytes), "00ff10");
    // The length 3 is needed: the first byte is zero, and without a length the view would be
    // empty.
    EXPECT_EQ(sha256_hex(std::span<const std::uint8_t>(bytes)), sha256_hex(std::string_view("\x00\xff\x10", 3)));
}

}  // namespace
}  // namespace qv::util
