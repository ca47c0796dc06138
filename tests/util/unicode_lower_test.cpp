// Lower-casing: plain ASCII and the full mapping give the same letters, and
// text beyond ASCII keeps its Unicode rules.
#include <gtest/gtest.h>

#include <string>

#include "util/unicode_lower.hpp"

using qv::util::unicode_lower;

TEST(UnicodeLower, EveryAsciiCharacterLowersAsTheFullMappingDoes) {
    // A non-ASCII letter beside it sends the character through the full
    // mapping; alone it takes the ASCII way. Both must agree.
    const std::string accent = "\xC3\xA9";  // é
    for (int c = 0; c < 128; ++c) {
        const std::string alone(1, static_cast<char>(c));
        const std::string full = unicode_lower(alone + accent);
        ASSERT_EQ(unicode_lower(alone) + accent, full) << "character " << c;
    }
}

TEST(UnicodeLower, LowersTextAsTheRootLocaleDoes) {
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {"", ""},
        {"ACME Supply Co. #12", "acme supply co. #12"},
        {"already lower 0-9", "already lower 0-9"},
        {"\xC3\x89mile HARBOR", "\xC3\xA9mile harbor"},        // Émile
        {"\xE1\xBA\x9E", "\xC3\x9F"},                          // ẞ -> ß
        {"I\xCC\x87stanbul", "i\xCC\x87stanbul"},              // no Turkish rule
        {"Bad \xFF byte", "bad \xEF\xBF\xBD byte"},            // invalid -> U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.text), c.lowered) << "text '" << c.text << "'";
}
