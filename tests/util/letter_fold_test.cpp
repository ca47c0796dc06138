#include <gtest/gtest.h>

#include "util/letter_fold.hpp"

using qv::util::unaccented_capital;

// Both cases of each accented Latin-1 letter fold onto one capital; letters
// without a one-letter base, signs, digits and other blocks give 0.
TEST(LetterFold, LatinLettersFoldOntoUnaccentedCapitals) {
    const std::pair<char32_t, char> cases[] = {
        {U'a', 'A'}, {U'z', 'Z'}, {U'Q', 'Q'},  {U'\u00C0', 'A'}, {U'\u00E5', 'A'}, {U'\u00C7', 'C'},
        {U'\u00E7', 'C'}, {U'\u00C9', 'E'}, {U'\u00EB', 'E'}, {U'\u00CD', 'I'}, {U'\u00EF', 'I'}, {U'\u00D1', 'N'},
        {U'\u00F1', 'N'}, {U'\u00D2', 'O'}, {U'\u00F6', 'O'}, {U'\u00DA', 'U'}, {U'\u00FC', 'U'},
        // no one-letter base: Æ æ Ð ð Ø ø Ý ý Þ þ ß ÿ; the signs × ÷; digits, punctuation, other blocks
        {U'\u00C6', 0}, {U'\u00E6', 0}, {U'\u00D0', 0}, {U'\u00F0', 0}, {U'\u00D8', 0}, {U'\u00F8', 0},
        {U'\u00DD', 0}, {U'\u00FD', 0}, {U'\u00DE', 0}, {U'\u00FE', 0}, {U'\u00DF', 0}, {U'\u00FF', 0},
        {U'\u00D7', 0}, {U'\u00F7', 0}, {U'\u00BF', 0}, {U'1', 0}, {U'-', 0}, {U' ', 0}, {U'\u0141', 0},
        {U'\u0100', 0}, {U'\u03A9', 0}, {U'\uFFFD', 0},
    };
    for (const auto& [c, want] : cases) EXPECT_EQ(unaccented_capital(c), want) << static_cast<unsigned>(c);
}
