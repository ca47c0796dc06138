#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/base64.hpp"
#include "util/utf8.hpp"

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesAndDecodesRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (auto [plain, text] : cases) {
        EXPECT_EQ(qv::util::base64_encode(bytes(plain)), text);
        auto back = qv::util::base64_decode(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, bytes(plain)) << text;
    }
}

TEST(Base64, RejectsAnythingButCanonicalPaddedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v!A==", "Invalid symbol 33, offset 4."},
        {"Zm 9v", "Invalid symbol 32, offset 2."},
        {"Zm9", "Invalid input length."},
        {"Zm9vY", "Invalid input length."},
        {"Zm=v", "Invalid symbol 61, offset 2."},
        {"====", "Invalid symbol 61, offset 0."},
        {"Zh==", "Invalid last symbol 104, offset 1."},  // non-zero unused bits
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zm9v-_==", "Invalid symbol 45, offset 4."},  // URL-safe alphabet is not accepted
    };
    for (auto [text, message] : cases) {
        auto r = qv::util::base64_decode(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), message) << text;
    }
}

TEST(Utf8, ReportsTheFirstBadSequence) {
    EXPECT_FALSE(qv::util::utf8_error("plain, caf\xC3\xA9, \xE2\x82\xAC, \xF0\x9F\x98\x80"));
    const std::pair<std::string, const char*> cases[] = {
        {"\xff", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"ab\xC3(", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {"\xE2\x82(", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"x\xE2\x82", "incomplete utf-8 byte sequence from index 1"},
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
    };
    for (const auto& [text, message] : cases) {
        auto e = qv::util::utf8_error(text);
        ASSERT_TRUE(e) << message;
        EXPECT_EQ(*e, message);
    }
}

}  // namespace
